// SPDX-License-Identifier: MIT
// The simulated board as the port, with the recording back-end's log kept beside it, and
// the board's stepped clock as the bound of BoardWaitDone.
#pragma once

#include <cstdint>

#include "sim/sim.h"
#include "tests/board/stepped_now.h"
#include "tests/jtag/recording_port.h"

namespace simtee {

// Forwards to the attached board and keeps the log of the recording back-end.
inline std::uint8_t TeeRead(std::uint16_t port) {
    const std::uint8_t v = sim::AttachedRead(port);
    recording::Log.push_back({'r', port, v});
    return v;
}
inline void TeeWrite(std::uint16_t port, std::uint8_t value) {
    recording::Log.push_back({'w', port, value});
    sim::AttachedWrite(port, value);
}

}  // namespace simtee
