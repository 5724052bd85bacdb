// SPDX-License-Identifier: MIT
// OpenOCD's remote_bitbang requests, played onto the printer-port pins of a board.
//
// Each request is one byte: '0'..'7' set TCK, TMS and TDI at once ('0' + tck*4 + tms*2
// + tdi), 'R' samples TDO and answers '0' or '1', 'Q' ends the session. The blink and
// reset requests are accepted and change nothing, as the cable has no LED and no TRST
// or SRST line; the sleep requests of newer clients ('Z' 1 ms, 'z' 1 us) wait here and
// pass that time for the board's configuration logic.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sim/server/port_pins.h"
#include "sim/server/protocol.h"
#include "sim/sim.h"

namespace simboard {

enum class Request { Handled, Quit, Malformed };

class BitbangCable {
  public:
    // The board must outlive the cable. The data-register bits that carry no JTAG line
    // keep the levels read back here, as the program's own cable driver keeps them.
    BitbangCable(sim::Board& board, std::uint16_t base);

    // Handles one request byte; a TDO sample appends its answer to reply.
    Request Handle(unsigned char request, std::string& reply);
    // Requests arrived after a pause. remote_bitbang carries no TCK rate, and clients
    // make their waits (OpenOCD's millisecond after JPROGRAM) between requests: the
    // pause since the last requests passes for the board's configuration logic.
    void Arrived();

    // The data-register byte the cable writes for a write request, given its pin levels.
    std::uint8_t DataByte(int tck, int tms, int tdi) const { return pins_.DataByte(tck, tms, tdi); }

  private:
    sim::Board& board_;
    PortPins pins_;
    std::chrono::steady_clock::time_point last_{};
};

// A line for the log about a byte that is no request of this cable.
std::string DescribeMalformed(unsigned char request);

// The remote_bitbang requests of one client, byte after byte.
class BitbangProtocol final : public ClientProtocol {
  public:
    explicit BitbangProtocol(BitbangCable& cable) : cable_(cable) {}
    Session Take(const unsigned char* bytes, std::size_t count, std::string& reply,
                 std::string& why) override;

  private:
    BitbangCable& cable_;
};

}  // namespace simboard
