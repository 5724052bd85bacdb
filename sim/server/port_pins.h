// SPDX-License-Identifier: MIT
// The JTAG lines of the printer-port cable, driven on a simulated board's registers.
#pragma once

#include <cstdint>

#include "sim/server/jtag_target.h"
#include "sim/sim.h"

namespace simboard {

class PortPins final : public JtagTarget {
  public:
    // The board must outlive the pins. The data-register bits that carry no JTAG line
    // keep the levels read back here, as the program's own cable driver keeps them.
    PortPins(sim::Board& board, std::uint16_t base);

    // The data-register byte for the given line levels.
    std::uint8_t DataByte(int tck, int tms, int tdi) const;
    // Writes the data register with the given line levels.
    void Drive(int tck, int tms, int tdi);
    // TDO as the status register shows it.
    bool Tdo();

    bool Cycle(bool tms, bool tdi) override;

  private:
    sim::Board& board_;
    std::uint16_t base_;
    std::uint8_t heldBits_;
};

}  // namespace simboard
