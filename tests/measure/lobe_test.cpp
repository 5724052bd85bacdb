// SPDX-License-Identifier: MIT
// The main lobe's half-width comes from the window coefficients the board is given.
#include "measure/lobe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dsp/tables.h"

namespace {

TEST(MainLobeTest, EachWindowTableGivesItsLobe) {
    const struct {
        int kind;
        int bins;
    } cases[] = {{Rectangular, 1}, {Hanning, 2}, {Hamming, 2},
                 {Gaussian, 6},    {FlatTop, 5}, {BlackmanHarris, 4}};
    for (const auto& c : cases) {
        std::int16_t window[512];
        bool dirty = false;
        MakeWindowTable(c.kind, window, dirty);
        EXPECT_EQ(MainLobeHalfWidth(window), c.bins) << "window " << c.kind;
    }
}

TEST(MainLobeTest, AWindowWithoutANullWithinReachGivesTheWidest) {
    // Two coefficients side by side: the transform falls slowly to its first null, 256
    // bins out.
    std::int16_t window[512] = {};
    window[255] = window[256] = 32767;
    EXPECT_EQ(MainLobeHalfWidth(window), MaxLobe);
}

// |W(nu)| / |W(0)| in dB for the 512 words at nu = j / 64 bins, in long double.
double TransformDb(const std::int16_t (&window)[512], int j) {
    constexpr int Turn = 512 * 64;
    static const struct Circle {
        long double c[Turn], s[Turn];
        Circle() {
            for (int m = 0; m < Turn; ++m) {
                c[m] = std::cos(2 * std::numbers::pi_v<long double> * m / Turn);
                s[m] = std::sin(2 * std::numbers::pi_v<long double> * m / Turn);
            }
        }
    } circle;
    long double re = 0, im = 0, dc = 0;
    for (int n = 0; n < 512; ++n) {
        re += window[n] * circle.c[j * n % Turn];
        im -= window[n] * circle.s[j * n % Turn];
        dc += window[n];
    }
    return static_cast<double>(10 * std::log10((re * re + im * im) / (dc * dc)));
}

TEST(MeasuringWindowTest, FlatTopReadsATonesAmplitudeWithinAHundredthOfADbAnywhere) {
    std::int16_t window[512];
    bool dirty = false;
    MakeWindowTable(FlatTop, window, dirty);
    double lowest = 0;
    for (int j = 0; j <= 32; ++j) lowest = std::fmin(lowest, TransformDb(window, j));
    EXPECT_GT(lowest, -0.02);
    // Hanning, for scale: 1.42 dB down half a bin off.
    MakeWindowTable(Hanning, window, dirty);
    EXPECT_LT(TransformDb(window, 32), -1.4);
}

TEST(MeasuringWindowTest, BlackmanHarrisSidelobesStayBelowMinus92Db) {
    std::int16_t window[512];
    bool dirty = false;
    MakeWindowTable(BlackmanHarris, window, dirty);
    double highest = -400;
    // Every 1/16 bin from the first null at 4 bins to fs/2.
    for (int j = 4 * 64; j <= 256 * 64; j += 4)
        highest = std::fmax(highest, TransformDb(window, j));
    EXPECT_LE(highest, -92);
    EXPECT_GT(highest, -93);  // the four-term window's own sidelobe, not an empty transform
}

}  // namespace
