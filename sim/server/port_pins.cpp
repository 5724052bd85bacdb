// SPDX-License-Identifier: MIT
#include "sim/server/port_pins.h"

namespace simboard {
namespace {

// Data register: TDI bit 0, TCK bit 1, TMS bit 2; bit 3 held at 0 and bit 4 at 1 (they
// power and enable the cable's buffer); bits 5 to 7 drive nothing and keep their level.
constexpr std::uint8_t TdiBit = 0x01;
constexpr std::uint8_t TckBit = 0x02;
constexpr std::uint8_t TmsBit = 0x04;
constexpr std::uint8_t HeldHigh = 0x10;
constexpr std::uint8_t UnusedBits = 0xE0;
// Status register bit 4: TDO on the select line, which the register shows uninverted.
constexpr std::uint8_t TdoBit = 0x10;

}  // namespace

PortPins::PortPins(sim::Board& board, std::uint16_t base)
    : board_(board), base_(base), heldBits_((board.Read(base) & UnusedBits) | HeldHigh) {}

std::uint8_t PortPins::DataByte(int tck, int tms, int tdi) const {
    return heldBits_ | (tck ? TckBit : 0) | (tms ? TmsBit : 0) | (tdi ? TdiBit : 0);
}

void PortPins::Drive(int tck, int tms, int tdi) {
    board_.Write(base_, DataByte(tck, tms, tdi));
}

bool PortPins::Tdo() {
    return (board_.Read(static_cast<std::uint16_t>(base_ + 1)) & TdoBit) != 0;
}

bool PortPins::Cycle(bool tms, bool tdi) {
    // The board changes TDO after the falling edge, so with TCK low it shows the bit
    // that the coming rising edge shifts out.
    Drive(0, tms, tdi);
    const bool tdo = Tdo();
    Drive(1, tms, tdi);
    Drive(0, tms, tdi);
    return tdo;
}

}  // namespace simboard
