// SPDX-License-Identifier: MIT
// The A/D path of the Verilog design: the sampling timer, the converter port and the
// frame in MEM_INPUT, against the levels the simulated board's own design gives for the
// same analog input.
#include <gtest/gtest.h>

#include "fpga/rtlboard/rtl_board.h"
#include "sim/fft_design.h"
#include "tests/rtlboard/frames.h"
#include "tests/rtlboard/rtl_host.h"

namespace {

using rtlboard::RtlBoard;
using rtltest::BinDb;
using rtltest::RtlHost;

TEST(RtlAdcTest, TonesLandAtTheirBinsWithinOneDbOfSim) {
    struct Case {
        const char* name;
        int code;
        int window;
        int bins[2];
    };
    const Case cases[] = {
        {"10 kHz, Hanning", 9, Hanning, {64, 160}},
        {"20 kHz, rectangular", 4, Rectangular, {32, 80}},
        // Above fs / 2 the tones alias: 1250 Hz to 250 Hz, 3125 Hz to 125 Hz.
        {"1 kHz, Hamming", 99, Hamming, {128, 64}},
        {"100 kHz, Hanning", 0, Hanning, {6, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rtltest::CoefWords coef = rtltest::ProgramCoefficients(c.window);
        RtlBoard board;
        RtlHost host(board);
        host.Reset();
        host.WriteBlock(sim::MEM_COEF, 0, coef.data(), sim::kCoefWords);
        host.Start(c.code);
        // The frame takes 512 sample periods: let the design clock run rather than poll.
        const std::uint64_t frameClocks =
            512ull *
            static_cast<std::uint64_t>(sim::SamplePeriodNs(c.code) / rtlboard::kNsPerDesignClock);
        ASSERT_TRUE(board.Busy());
        board.RunClocks(frameClocks);
        ASSERT_GT(host.WaitDone(), 0);
        rtltest::OutputWords rtl{};
        host.ReadBlock(sim::MEM_OUTPUT, 0, rtl.data(), sim::kOutputWords);
        const rtltest::OutputWords expected =
            rtltest::SimTransform(rtltest::SimAdFrame(c.code), coef);
        for (int bin : c.bins) {
            EXPECT_NEAR(BinDb(rtl, bin), BinDb(expected, bin), 1.0) << "bin " << bin;
        }
        // The strongest bin is the 1250 Hz tone's, as in sim.
        int peak = 1;
        for (int k = 1; k < 256; ++k) {
            if (BinDb(rtl, k) > BinDb(rtl, peak)) peak = k;
        }
        EXPECT_EQ(peak, c.bins[0]);

        // The raw samples stay in MEM_INPUT, in bit-reversed order with imaginary words 0.
        rtltest::InputWords raw{};
        host.ReadBlock(sim::MEM_INPUT, 0, raw.data(), sim::kInputWords);
        int imaginaryNonZero = 0;
        double sumSquares = 0;
        for (int i = 0; i < sim::kPoints; ++i) {
            imaginaryNonZero += raw[2 * i + 1] != 0;
            const double v = static_cast<std::int16_t>(raw[2 * i]) / 32768.0;
            sumSquares += v * v;
        }
        EXPECT_EQ(imaginaryNonZero, 0);
        // 0.5 and 0.05 amplitude tones and the floor: mean square near 0.126.
        EXPECT_NEAR(sumSquares / sim::kPoints, 0.5 * 0.5 / 2 + 0.05 * 0.05 / 2, 0.005);
    }
}

}  // namespace
