// SPDX-License-Identifier: MIT
// The back-end choice on Windows, written once against a small interface to the system
// so that the same steps run on Win32 and, in tests, on a scripted system.
#pragma once

#include <cstdint>

#include "port/port.h"

class WinPortOs {
  public:
    using Handle = void*;     // device handle or module handle; null = none
    using Proc = void (*)();  // an export's address, called through the Call* below

    virtual ~WinPortOs() = default;

    // GetVersionExA: true for the NT line (VER_PLATFORM_WIN32_NT), false for the 9x line.
    virtual bool IsNtPlatform() = 0;
    // CreateFileA("\\.\giveio"); null when the device is absent or refused.
    virtual Handle OpenGiveIo() = 0;
    virtual void CloseDevice(Handle device) = 0;
    // A port-access library (PCIDEBUG.DLL, InpOut's) by bare name in the system's search
    // order, with the current directory taken out of it; null when not loaded.
    virtual Handle LoadPortLibrary(const char* name) = 0;
    virtual void FreePortLibrary(Handle library) = 0;
    // GetProcAddress; null when the library lacks the export.
    virtual Proc FindExport(Handle library, const char* name) = 0;
    // The exports use the Windows API calling convention.
    virtual std::int32_t CallGetDllStatus(Proc getdllstatus) = 0;
    virtual std::uint32_t CallIoReadChar(Proc ioReadChar, std::uint32_t port) = 0;
    virtual void CallIoWriteChar(Proc ioWriteChar, std::uint32_t port, std::uint32_t value) = 0;
    // InpOut's: the port and the byte travel as 16-bit shorts.
    virtual bool CallIsInpOutDriverOpen(Proc isInpOutDriverOpen) = 0;
    virtual std::uint16_t CallInp32(Proc inp32, std::uint16_t port) = 0;
    virtual void CallOut32(Proc out32, std::uint16_t port, std::uint16_t value) = 0;
    // The processor's port instructions, as a back-end pair.
    virtual PortReadRoutine DirectRead() = 0;
    virtual PortWriteRoutine DirectWrite() = 0;
};

// InpOut's library for this build: a process loads only libraries of its own width, and
// a 32-bit program reaches the port on 64-bit Windows through inpout32.dll's driver. Only
// this build's name is in the program.
#if UINTPTR_MAX == 0xFFFFFFFFu
inline constexpr const char* InpOutLibraryName = "inpout32.dll";
#else
inline constexpr const char* InpOutLibraryName = "inpoutx64.dll";
#endif

// The first of: 9x direct, giveio, PCIDEBUG.DLL, InpOut; without routines when none is
// usable, with a line on standard error saying why InpOut was not.
// Keeps the device and library handles; the descriptor's release is ReleaseWindowsBackend.
PortBackend SelectWindowsBackend(WinPortOs& os);
// Unloads the library and closes the device if held, through the system that opened them.
void ReleaseWindowsBackend();
// Drops the handles without calling the system (the scripted one may be gone).
void ForgetWindowsBackendForTest();

// What the handles are now, for tests.
struct WinBackendState {
    WinPortOs::Handle device;
    WinPortOs::Handle library;
    WinPortOs::Proc getdllstatus;
    WinPortOs::Proc ioReadChar;
    WinPortOs::Proc ioWriteChar;
    WinPortOs::Handle inpout;
    WinPortOs::Proc isInpOutDriverOpen;
    WinPortOs::Proc inp32;
    WinPortOs::Proc out32;
};
WinBackendState GetWindowsBackendStateForTest();

#if defined(_WIN32)
WinPortOs& RealWinPortOs();
#endif
