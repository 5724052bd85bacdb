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
    Simulated,  // a read/write pair attached by the program (the simulated board)
    Ppdev,      // Linux: the kernel's parallel-port device /dev/parportN
    DirectIo,   // Linux x86: ioperm and the processor's port instructions
};

using PortReadRoutine = std::uint8_t (*)(std::uint16_t port);
using PortWriteRoutine = void (*)(std::uint16_t port, std::uint8_t value);

// Chooses and installs a back-end. True when one other than the dummy is installed.
bool OpenPortDriver();
// Releases what OpenPortDriver acquired and installs the dummy again.
void ClosePortDriver();
// Which back-end is installed now.
PortDriverKind GetPortDriverKind();
const char* PortDriverKindName(PortDriverKind kind);

std::uint8_t PortRead(std::uint16_t port);
void PortWrite(std::uint16_t port, std::uint8_t value);

// The program attaches a pair (the simulated board) that OpenPortDriver then
// prefers to every other back-end, as kind Simulated. A null pair detaches it.
void AttachSimulatedPort(PortReadRoutine read, PortWriteRoutine write);

// Echo every access of every back-end on standard output:
// "trace input addr %x data %x" / "trace output addr %x data %x".
void SetPortTrace(bool on);
