// SPDX-License-Identifier: MIT
// The simulated board's JTAG chain around the design: IR lengths and captures, IDCODEs,
// BYPASS, with and without the flash.
#include <gtest/gtest.h>

#include "fpga/rtlboard/rtl_board.h"
#include "tests/rtlboard/rtl_host.h"

namespace {

using rtlboard::RtlBoard;
using rtltest::RtlHost;

TEST(RtlChainTest, AllOnesInstructionScanCapturesBothInstructionRegisters) {
    struct Case {
        bool withXcf;
        std::uint64_t capture;
    };
    // FPGA 110001 (DONE high) nearest TDO, then the flash's 00000001, then the ones
    // shifted in.
    for (const Case& c : {Case{true, 0xFFFFC071}, Case{false, 0xFFFFFFF1}}) {
        RtlBoard board(c.withXcf);
        RtlHost host(board);
        host.Reset();
        EXPECT_EQ(host.Ir(0xFFFFFFFF, 32), c.capture) << "with flash: " << c.withXcf;
    }
}

TEST(RtlChainTest, ResetSelectsIdcodeInBothDevices) {
    RtlBoard board;
    RtlHost host(board);
    host.Ir(0x3FC2, 14);  // leave IDCODE first, so the reset has something to undo
    host.Reset();
    const std::uint64_t ids = host.Dr(0, 64);
    EXPECT_EQ(ids & 0xFFFFFFFF, rtlboard::kFpgaIdcode);
    EXPECT_EQ(ids >> 32, rtlboard::kXcfIdcode);
}

TEST(RtlChainTest, IdcodeInstructionsAndBypass) {
    RtlBoard board;
    RtlHost host(board);
    host.Reset();
    // FPGA IDCODE 001001 in bits 0..5, flash IDCODE 11111110 in bits 6..13: the FPGA's
    // 32 bits, then the flash's.
    host.Ir(0x09 | (0xFE << 6), 14);
    const std::uint64_t ids = host.Dr(0, 64);
    EXPECT_EQ(ids & 0xFFFFFFFF, rtlboard::kFpgaIdcode);
    EXPECT_EQ(ids >> 32, rtlboard::kXcfIdcode);
    // All ones: both in BYPASS, two one-bit registers that capture 0.
    host.Ir(0x3FFF, 14);
    EXPECT_EQ(host.Dr(0b1011011, 9), 0b101101100u);
}

TEST(RtlChainTest, StatusWordShowsTheSignatureOnBothChains) {
    for (bool withXcf : {true, false}) {
        RtlBoard board(withXcf);
        RtlHost host(board);
        host.Reset();
        host.SelectUser1();
        // Power-up: MEM_INPUT selected at address 0, all zero, not busy.
        EXPECT_EQ(host.Word(0), 0x050000u) << "with flash: " << withXcf;
        EXPECT_EQ(host.Word(0), 0x050000u) << "with flash: " << withXcf;
    }
}

}  // namespace
