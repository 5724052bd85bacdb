// SPDX-License-Identifier: MIT
// The simulated board's stepped clock as a plain function, for the clocks the host side
// takes as a function pointer (BoardWaitDone's bound, the configuration's waits): one
// time for the board and the PC, as a real board and the PC share wall time.
#pragma once

#include <cstdint>

#include "sim/sim.h"

namespace simclock {

inline sim::SteppedClock* Stepped = nullptr;
inline std::int64_t SteppedNow() {
    return Stepped->NowNs();
}

}  // namespace simclock
