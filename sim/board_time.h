// SPDX-License-Identifier: MIT
// The time the configuration logic and the flash measure their waits on: the tests'
// stepped clock where one steps, else TCK periods counted at the cable's rate. Never
// wall time, so a host that skips a wait fails the same way on any machine.
#pragma once

#include <cstdint>

namespace sim {

// One TCK period at 6 MHz, the rate of the network cable: the shortest a host's clock
// may be taken to last.
inline constexpr std::int64_t kTckPeriodNs = 166;

class BoardTime {
  public:
    virtual ~BoardTime() = default;
    virtual std::int64_t Ns() const = 0;
};

}  // namespace sim
