// SPDX-License-Identifier: MIT
#include <chrono>

#include "sim/port_board.h"
#include "sim/sim.h"

namespace sim {

// Counts from steady_clock, so readings never step back when the system clock is set. Its epoch is
// unspecified, so only differences between two readings mean anything.
std::int64_t RealClock::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
Board* AttachedBoard = nullptr;
}

void SetAttachedBoard(Board* board) {
    AttachedBoard = board;
}

// With no board attached, reads return kEmptySocket and writes are dropped.
std::uint8_t AttachedRead(std::uint16_t port) {
    return AttachedBoard != nullptr ? AttachedBoard->Read(port) : kEmptySocket;
}

void AttachedWrite(std::uint16_t port, std::uint8_t value) {
    if (AttachedBoard != nullptr) AttachedBoard->Write(port, value);
}

}  // namespace sim
