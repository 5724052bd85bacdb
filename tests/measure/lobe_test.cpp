// The main lobe's half-width comes from the window coefficients the board is given.
#include "measure/lobe.h"

#include <gtest/gtest.h>

#include "dsp/tables.h"

namespace {

TEST(MainLobeTest, EachWindowTableGivesItsLobe) {
    const struct {
        int kind;
        int bins;
    } cases[] = {{Rectangular, 1}, {Hanning, 2}, {Hamming, 2}, {Gaussian, 6}};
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

}  // namespace
