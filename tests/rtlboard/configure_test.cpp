// SPDX-License-Identifier: MIT
// lamero-rtlboard's board started blank: a valid bitstream loaded over JTAG brings the
// Verilog design up with its memories cleared; a bad one leaves the FPGA blank.
#include <gtest/gtest.h>

#include <vector>

#include "fpga/rtlboard/rtl_board.h"
#include "testbit/bit_file.h"
#include "tests/rtlboard/rtl_host.h"

namespace {

using rtlboard::RtlBoard;
using rtltest::RtlHost;

constexpr std::uint32_t kCfgIn = 0x05, kJprogram = 0x0B, kJstart = 0x0C, kBypass = 0x3F;

// The FPGA's instruction with the flash in BYPASS; the FPGA's IR capture.
std::uint32_t FpgaIr(RtlHost& host, std::uint32_t ir) {
    return static_cast<std::uint32_t>(host.Ir((0xFFu << 6) | ir, 14) & 0x3F);
}

// JPROGRAM, the clearing, the data through CFG_IN (most significant bit of each byte first), JSTART
// and 16 clocks in Run-Test/Idle, BYPASS.
void Load(RtlBoard& board, RtlHost& host, const std::vector<std::uint8_t>& data) {
    FpgaIr(host, kJprogram);
    // The configuration memory clears (INIT low) for its time, counted in TCK periods.
    for (std::int64_t i = 0; i <= sim::kClearNs / sim::kTckPeriodNs; ++i) board.Cycle(false, false);
    FpgaIr(host, kCfgIn);
    board.Cycle(true, false);
    board.Cycle(false, false);
    board.Cycle(false, false);  // Shift-DR
    for (std::size_t i = 0; i < data.size() * 8; ++i) {
        board.Cycle(i + 1 == data.size() * 8, ((data[i / 8] >> (7 - i % 8)) & 1) != 0);
    }
    board.Cycle(true, false);   // Update-DR
    board.Cycle(false, false);  // Run-Test/Idle
    FpgaIr(host, kJstart);
    for (int i = 0; i < 16; ++i) board.Cycle(false, false);
    FpgaIr(host, kBypass);
}

TEST(RtlConfigureTest, TheVerilogDesignComesAliveAfterAValidLoadOnly) {
    RtlBoard board(true, rtlboard::kMinClocksPerTck, true);
    RtlHost host(board);
    host.Reset();
    EXPECT_EQ(FpgaIr(host, kBypass), 0x11u) << "blank: DONE low, INIT high";
    host.SelectUser1();
    EXPECT_EQ(host.Word(0), 0u) << "USER1 acts as BYPASS";

    testbit::BitOptions bad;
    bad.flaw = testbit::Flaw::BadCrc;
    Load(board, host, testbit::MakeBitstream(bad));
    EXPECT_EQ(FpgaIr(host, kBypass), 0x01u) << "CRC error: INIT low";
    host.SelectUser1();
    EXPECT_EQ(host.Word(0), 0u);

    Load(board, host, testbit::MakeBitstream({}));
    EXPECT_EQ(FpgaIr(host, kBypass), 0x31u);
    const std::uint16_t words[2] = {0x1234, 0xBEEF};
    host.WriteBlock(3, 0, words, 2);
    std::uint16_t back[2] = {};
    host.ReadBlock(3, 0, back, 2);
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_EQ(back[1], 0xBEEF);
    // The Verilog answers: its transform keeps busy for thousands of design clocks, where
    // the C++ chain's design (on a clock that stands still) would be done at once.
    host.Start(-1);
    host.SelectUser1();
    EXPECT_NE(host.Word(0) & 0x800000u, 0u);
    EXPECT_TRUE(board.Busy());
    EXPECT_GT(host.WaitDone(), 0);

    // Loaded again: the design starts anew, its memories cleared.
    Load(board, host, testbit::MakeBitstream({}));
    host.ReadBlock(3, 0, back, 2);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 0);

    // Some other design: configured, but not the FFT design.
    testbit::BitOptions other;
    other.design = "blinky";
    Load(board, host, testbit::MakeBitstream(other));
    EXPECT_EQ(FpgaIr(host, kBypass), 0x31u);
    host.SelectUser1();
    EXPECT_NE(host.Word(0) & 0x70000u, 0x50000u);
}

}  // namespace
