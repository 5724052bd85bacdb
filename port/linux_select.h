// SPDX-License-Identifier: MIT
// The back-end choice on Linux: the kernel's ppdev device for the chosen port, then
// direct port I/O.
// The system calls go through a small interface so tests can script every failure.
#pragma once

#include <string>
#include <vector>

#include "port/port.h"

class LinuxPortOs {
  public:
    virtual ~LinuxPortOs() = default;

    // Each returns its result, or minus the errno value on failure.
    virtual int Open(const char* path, int flags) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    // PPCLAIM that gives up after the bound: 0, -ETIMEDOUT while another driver still
    // holds the port, or minus errno.
    virtual int ClaimWithin(int fd, int milliseconds) = 0;
    virtual void Close(int fd) = 0;
    // The names in a folder (without "." and ".."), or minus errno.
    virtual int ListFolder(const char* path, std::vector<std::string>& names) = 0;
    virtual int ReadTextFile(const char* path, std::string& text) = 0;

    // Whether this processor has I/O port instructions at all (x86 only).
    virtual bool HasPortInstructions() = 0;
    virtual int Ioperm(unsigned long from, unsigned long count, int on) = 0;
    // The processor's port instructions as a back-end pair (inb/outb).
    virtual PortReadRoutine DirectRead() = 0;
    virtual PortWriteRoutine DirectWrite() = 0;
};

// Claims the ppdev device at base, or the named device whatever base; else, where the
// kernel offers no ppdev port at all, direct port I/O at base. Each step that fails says
// why in one line on standard error. Releases what an earlier open still holds first.
// Without routines when nothing is usable; the release is ReleaseLinuxBackend.
PortBackend SelectLinuxBackend(LinuxPortOs& os, std::uint16_t base, const std::string& device);
// Releases and closes the claimed device, or gives the port permissions back.
void ReleaseLinuxBackend();
// Drops what is held without calling the system (the scripted one may be gone).
void ForgetLinuxBackendForTest();

LinuxPortOs& RealLinuxPortOs();
