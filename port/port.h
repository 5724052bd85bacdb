// SPDX-License-Identifier: MIT
// Byte access to printer-port I/O addresses through one installed back-end.
//
// A back-end is a pair of routines (read, write) installed together. Before the
// first OpenPortDriver, after ClosePortDriver and whenever no back-end can be
// opened, the logging dummy is installed: it prints one line per access on
// standard output and reads every port as 0.
#pragma once

#include <cstdint>

enum class PortDriverKind {
    None,       // logging dummy
    Direct9x,   // Windows 9x line: the processor's port instructions
    GiveIo,     // Windows NT line with the giveio device open
    PciDebug,   // Windows NT line with PCIDEBUG.DLL loaded and ready
    InpOut,     // Windows NT line with the InpOut library loaded and its driver open
    Simulated,  // a read/write pair attached by the program (the simulated board)
    Ppdev,      // Linux: the kernel's parallel-port device /dev/parportN
    DirectIo,   // Linux x86: ioperm and the processor's port instructions
};

using PortReadRoutine = std::uint8_t (*)(std::uint16_t port);
using PortWriteRoutine = void (*)(std::uint16_t port, std::uint8_t value);

// One back-end as a selection hands it to OpenPortDriver, which alone installs it.
struct PortBackend {
    PortDriverKind kind = PortDriverKind::None;
    const char* name = "dummy";
    // Null when the selection found nothing usable: the dummy stays installed.
    PortReadRoutine read = nullptr;
    PortWriteRoutine write = nullptr;
    // Gives back what the selection holds (also after a refusal); null when nothing.
    void (*release)() = nullptr;
};

// Chooses and installs a back-end for the printer port at base (0x378, 0x278 or 0x3BC).
// True when one other than the dummy is installed. Never waits much more than a second
// for a port that another driver holds.
bool OpenPortDriver(std::uint16_t base);
// Releases what OpenPortDriver acquired and installs the dummy again.
void ClosePortDriver();
// Which back-end is installed now, and its name for people.
PortDriverKind GetPortDriverKind();
const char* GetPortDriverName();

// Linux: every later OpenPortDriver claims this ppdev device (e.g. "/dev/parport2", a card
// at any address) for whatever base it is given. Empty: the device at that base.
void SetPortDevice(const char* path);

std::uint8_t PortRead(std::uint16_t port);
void PortWrite(std::uint16_t port, std::uint8_t value);

// The program attaches a pair (the simulated board) that OpenPortDriver then
// prefers to every other back-end, as kind Simulated. A null pair detaches it.
void AttachSimulatedPort(PortReadRoutine read, PortWriteRoutine write);

// Echo every access of every back-end on standard output:
// "trace input addr %x data %x" / "trace output addr %x data %x".
void SetPortTrace(bool on);
