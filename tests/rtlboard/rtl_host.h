// SPDX-License-Identifier: MIT
// A small TAP driver over the Verilated board's pins, and the USER1 register protocol on
// it, for these tests and the benchmarks. Every TCK cycle goes through RtlBoard::Cycle,
// which samples TDO with TCK low, before the rising edge.
#pragma once

#include <cstdint>
#include <vector>

#include "fpga/rtlboard/rtl_board.h"
#include "tests/sim/cable.h"

namespace rtltest {

class RtlCable {
  public:
    explicit RtlCable(rtlboard::RtlBoard& board) : board_(board) {}

    // Test-Logic-Reset, then Run-Test/Idle.
    void Reset() {
        for (int i = 0; i < 5; ++i) board_.Cycle(true, false);
        board_.Cycle(false, false);
    }

    // Complete scans from Run-Test/Idle back to Run-Test/Idle; bit 0 first.
    std::uint64_t Ir(std::uint64_t bits, int count) { return Scan(true, bits, count); }
    std::uint64_t Dr(std::uint64_t bits, int count) { return Scan(false, bits, count); }

    // A complete data scan of any length; bit 0 first, one byte a bit.
    std::vector<std::uint8_t> DrBits(const std::vector<std::uint8_t>& bits) {
        board_.Cycle(true, false);   // Select-DR-Scan
        board_.Cycle(false, false);  // Capture
        board_.Cycle(false, false);  // Shift
        std::vector<std::uint8_t> captured(bits.size());
        for (std::size_t i = 0; i < bits.size(); ++i) {
            captured[i] = board_.Cycle(i + 1 == bits.size(), bits[i] != 0) ? 1 : 0;
        }
        board_.Cycle(true, false);   // Update
        board_.Cycle(false, false);  // Run-Test/Idle
        return captured;
    }

  private:
    std::uint64_t Scan(bool ir, std::uint64_t bits, int count) {
        board_.Cycle(true, false);          // Select-DR-Scan
        if (ir) board_.Cycle(true, false);  // Select-IR-Scan
        board_.Cycle(false, false);         // Capture
        board_.Cycle(false, false);         // Shift
        std::uint64_t captured = 0;
        for (int i = 0; i < count; ++i) {
            if (board_.Cycle(i == count - 1, ((bits >> i) & 1) != 0)) {
                captured |= std::uint64_t{1} << i;
            }
        }
        board_.Cycle(true, false);   // Update
        board_.Cycle(false, false);  // Run-Test/Idle
        return captured;
    }

    rtlboard::RtlBoard& board_;
};

// The cable and the protocol over it, for a board's chain.
class RtlHost : public RtlCable, public simtest::BasicUser1Host<RtlCable> {
  public:
    explicit RtlHost(rtlboard::RtlBoard& board)
        : RtlCable(board), BasicUser1Host<RtlCable>(*this, board.WithXcf()) {}
};

}  // namespace rtltest
