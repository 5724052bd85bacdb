// SPDX-License-Identifier: MIT
// InpOut32 / InpOutx64's entry points, answered by a simulated board on the printer
// port, inside the library: the fourth Windows back-end loads a real library and drives
// a board through it (under Wine, or on Windows without port hardware). The board is made
// at the first port access (nothing runs in DllMain) and goes with the library.
//
// LAMERO_INPOUT_BOARD names the model (default xcf), LAMERO_INPOUT_BASE the port base in
// hexadecimal (default 378, as a PCI or PCIe card has its own, such as D010), and
// LAMERO_INPOUT_DRIVER=closed plays a library whose driver did not open.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "sim/sim.h"

namespace {

sim::RealClock Clock;
std::unique_ptr<sim::Board> Board;

std::string Env(const char* name) {
    char text[64];
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    if (length == 0 || length >= sizeof text) return "";
    return text;
}

sim::Board* TheBoard() {
    if (!Board) {
        const std::string model = Env("LAMERO_INPOUT_BOARD");
        const std::string base = Env("LAMERO_INPOUT_BASE");
        const unsigned long at = base.empty() ? 0x378 : std::strtoul(base.c_str(), nullptr, 16);
        Board = sim::MakeBoard(model.empty() ? sim::DefaultModel : model, Clock,
                               static_cast<std::uint16_t>(at));
    }
    return Board.get();
}

}  // namespace

extern "C" {

BOOL WINAPI IsInpOutDriverOpen() {
    return Env("LAMERO_INPOUT_DRIVER") == "closed" ? FALSE : TRUE;
}

// The port and the byte travel in shorts; an unknown model is an empty socket.
short WINAPI Inp32(short PortAddress) {
    sim::Board* board = TheBoard();
    return board != nullptr ? board->Read(static_cast<std::uint16_t>(PortAddress)) : 0xFF;
}

void WINAPI Out32(short PortAddress, short data) {
    if (sim::Board* board = TheBoard()) {
        board->Write(static_cast<std::uint16_t>(PortAddress), static_cast<std::uint8_t>(data));
    }
}

}  // extern "C"
