// SPDX-License-Identifier: MIT
// The port-access library's three exports, answered by a simulated board of the default
// model on the printer port at 0x378, inside the library. The board is made at the first
// port access (nothing runs in DllMain) and goes with the library when it is unloaded,
// like a board that is switched off.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "sim/sim.h"

namespace {

sim::RealClock Clock;
std::unique_ptr<sim::Board> Board;

sim::Board& TheBoard() {
    if (!Board) Board = sim::MakeBoard(sim::DefaultModel, Clock, 0x378);
    return *Board;
}

}  // namespace

extern "C" {

// 0: ready for port access. The environment variable LAMERO_PCIDEBUG_STATUS, when set,
// gives the status instead, to play a library that refuses.
DWORD WINAPI getdllstatus() {
    char text[16];
    const DWORD length = GetEnvironmentVariableA("LAMERO_PCIDEBUG_STATUS", text, sizeof text);
    if (length == 0 || length >= sizeof text) return 0;
    return static_cast<DWORD>(std::strtoul(text, nullptr, 0));
}

// The port zero-extended to 32 bits; the byte read in the low 8 bits of the result.
DWORD WINAPI _IoReadChar(DWORD port) {
    return TheBoard().Read(static_cast<std::uint16_t>(port));
}

// The byte in the low 8 bits of value.
DWORD WINAPI _IoWriteChar(DWORD port, DWORD value) {
    TheBoard().Write(static_cast<std::uint16_t>(port), static_cast<std::uint8_t>(value));
    return 0;
}

}  // extern "C"
