// SPDX-License-Identifier: MIT
// The A/D converter's frames, seen through the pins.
#include "sim/adc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/sim/cable.h"
#include "tests/sim/coef_image.h"

namespace {

double PowerDb(const std::vector<std::uint16_t>& out, int k) {
    const double re = static_cast<std::int16_t>(out[2 * k]) / 32768.0;
    const double im = static_cast<std::int16_t>(out[2 * k + 1]) / 32768.0;
    return 10 * std::log10(re * re + im * im + 1e-30);
}

class Adc : public testing::Test {
  protected:
    Adc() : board(sim::MakeBoard("xcf", clock)), cable(*board), host(cable, true) {
        cable.GoIdle();
        const auto coef = simtest::CoefImage(simtest::Win::Hanning);
        host.WriteBlock(3, 0, coef.data(), 1024);
    }
    std::vector<std::uint16_t> Frame(int code) {
        host.Start(code);
        EXPECT_EQ(host.WaitDone(), 1);
        std::vector<std::uint16_t> out(512);
        host.ReadBlock(1, 0, out.data(), 512);
        return out;
    }
    // The time-order samples of the last frame, from the input memory it went through.
    std::vector<double> Samples() {
        std::vector<std::uint16_t> mem(1024);
        host.ReadBlock(0, 0, mem.data(), 1024);
        std::vector<double> x(512);
        for (int i = 0; i < 512; ++i) {
            x[i] = static_cast<std::int16_t>(mem[2 * simtest::Rev9(i)]) / 32768.0;
            EXPECT_EQ(mem[2 * simtest::Rev9(i) + 1], 0) << i;
        }
        return x;
    }
    sim::InstantClock clock;
    std::unique_ptr<sim::Board> board;
    simtest::Cable cable;
    simtest::User1Host host;
};

// The strongest bin outside +-3 bins of those already found.
int Peak(const std::vector<std::uint16_t>& out, const std::vector<int>& exclude) {
    int best = -1;
    for (int k = 1; k < 256; ++k) {
        bool skip = false;
        for (int e : exclude) skip |= std::abs(k - e) <= 3;
        if (!skip && (best < 0 || PowerDb(out, k) > PowerDb(out, best))) best = k;
    }
    return best;
}

TEST_F(Adc, TonesLandInTheirBins) {
    struct Case {
        int code;
        int binA, binB;
    };
    // 1250 Hz and 3125 Hz: at 10 kHz bins 64 and 160, at 100 kHz bins 6.4 and 16;
    // at 1 kHz they alias to 250 Hz and 125 Hz, bins 128 and 64.
    for (const Case c : {Case{9, 64, 160}, Case{0, 6, 16}, Case{99, 128, 64}}) {
        const auto out = Frame(c.code);
        const int a = Peak(out, {});
        const int b = Peak(out, {a});
        EXPECT_EQ(a, c.binA) << c.code;
        EXPECT_EQ(b, c.binB) << c.code;
    }
    const auto out = Frame(9);
    // Amplitude 0.5 through a Hanning window: 0.5 / 2 * 0.5, -18 dB; the quieter tone
    // 20 dB below; the noise floor far beneath both.
    EXPECT_NEAR(PowerDb(out, 64), -18.1, 0.5);
    EXPECT_NEAR(PowerDb(out, 160), -38.1, 0.5);
    std::vector<double> floor;
    for (int k = 1; k < 256; ++k) {
        if (std::abs(k - 64) > 3 && std::abs(k - 160) > 3) floor.push_back(PowerDb(out, k));
    }
    std::nth_element(floor.begin(), floor.begin() + floor.size() / 2, floor.end());
    const double median = floor[floor.size() / 2];
    RecordProperty("median floor dB", std::to_string(median));
    EXPECT_GT(median, -78);
    EXPECT_LT(median, -64);
}

// Back-to-back frames sample one continuous signal: a 1250 Hz sine fitted over two
// frames at 33.3 kHz (not a whole number of periods per frame) leaves only the quieter
// tone and the noise behind.
TEST_F(Adc, FramesContinueTheSignal) {
    Frame(2);
    std::vector<double> x = Samples();
    Frame(2);
    const std::vector<double> second = Samples();
    x.insert(x.end(), second.begin(), second.end());
    const double w = 2 * std::numbers::pi * 1250.0 * 30e-6;
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double c = std::cos(w * n), s = std::sin(w * n);
        cc += c * c, ss += s * s, cs += c * s, xc += x[n] * c, xs += x[n] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det, b = (xs * cc - xc * cs) / det;
    EXPECT_NEAR(std::hypot(a, b), 0.5, 0.01);
    double residual = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double r = x[n] - a * std::cos(w * n) - b * std::sin(w * n);
        residual += r * r;
    }
    EXPECT_LT(std::sqrt(residual / x.size()), 0.05);
}

}  // namespace

// The frame path computes each distinct tone phase once; every word must still be the
// converter's word for that sample time, whatever the start time and rate.
TEST(AdcFrame, EqualsTheConverterSampleBySample) {
    for (const std::int64_t periodNs : {10000, 20000, 100000, 1000000}) {
        for (const std::int64_t startNs :
             {std::int64_t{0}, std::int64_t{123457}, std::int64_t{999999937},
              std::int64_t{86400} * 1000000000}) {
            std::int16_t frame[sim::kFrameSamples];
            sim::ConvertFrame(startNs, periodNs, frame);
            for (int i = 0; i < sim::kFrameSamples; ++i) {
                ASSERT_EQ(frame[i], sim::ConvertSample(startNs + i * periodNs))
                    << "period " << periodNs << " start " << startNs << " sample " << i;
            }
        }
    }
}
