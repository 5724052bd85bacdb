// SPDX-License-Identifier: MIT
// What a network cable server clocks: one JTAG target, bit by bit.
#pragma once

namespace simboard {

class JtagTarget {
  public:
    virtual ~JtagTarget() = default;
    // One TCK cycle: TMS and TDI set with TCK low, TDO sampled before the rising edge and
    // returned, then the rising and the falling edge. TCK is low again afterwards.
    virtual bool Cycle(bool tms, bool tdi) = 0;
};

}  // namespace simboard
