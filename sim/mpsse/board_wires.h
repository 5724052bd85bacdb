// SPDX-License-Identifier: MIT
// The MPSSE channel's JTAG pins wired to a simulated board's cable: TDI, TCK and TMS on
// data-register bits 0, 1 and 2, TDO on status bit 4.
#pragma once

#include <cstdint>

#include "sim/mpsse/engine.h"
#include "sim/sim.h"

namespace sim::mpsse {

class BoardWires final : public Wires {
  public:
    // The board must outlive the wires.
    BoardWires(Board& board, std::uint16_t base) : board_(board), base_(base) {}

    void Drive(bool tck, bool tdi, bool tms) override {
        const std::uint8_t data =
            static_cast<std::uint8_t>((tdi ? 0x01 : 0) | (tck ? 0x02 : 0) | (tms ? 0x04 : 0));
        if (data == last_) return;  // the board acts on changes only
        last_ = data;
        board_.Write(base_, data);
    }
    bool Tdo() override { return (board_.Read(static_cast<std::uint16_t>(base_ + 1)) & 0x10) != 0; }

  private:
    Board& board_;
    std::uint16_t base_;
    int last_ = -1;
};

}  // namespace sim::mpsse
