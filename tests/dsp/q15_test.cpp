// SPDX-License-Identifier: MIT
#include "dsp/q15.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/dsp_testing.h"

namespace {

struct ToQ15Case {
    const char* name;
    double x;
    std::int16_t word;
};

// Truncation toward zero, saturation at both ends, NaN to the negative bound.
const ToQ15Case kToQ15Cases[] = {
    {"One", 1.0, 32767},
    {"AboveOne", 7.5, 32767},
    {"Infinity", std::numeric_limits<double>::infinity(), 32767},
    {"JustBelowOne", std::nextafter(1.0, 0.0), 32767},
    {"PointNineNines", 0.99999, 32767},
    {"LargestWord", 32767.0 / 32768.0, 32767},
    {"Half", 0.5, 16384},
    {"SmallPositive", 0.00001, 0},
    {"Zero", 0.0, 0},
    {"NegativeZero", -0.0, 0},
    {"SmallNegativeTruncatesToZero", -0.00001, 0},
    {"MinusOneStep", -1.0 / 32768.0, -1},
    {"MinusHalf", -0.5, -16384},
    {"JustBeyondMinusHalf", -0.50001, -16384},
    {"MinusPointNineNines", -0.9999999, -32767},
    {"MinusOne", -1.0, -32768},
    {"BelowMinusOne", -1.0000001, -32768},
    {"MinusInfinity", -std::numeric_limits<double>::infinity(), -32768},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), -32768},
};

TEST(ToQ15Test, Cases) {
    for (const auto& c : kToQ15Cases) {
        EXPECT_EQ(ToQ15(c.x), c.word) << c.name;
    }
}

// A compiler whose long double is double must give the same words; just below 1 the
// double sum x + 1 rounds to 2, which must saturate rather than wrap to -32768.
TEST(ToQ15Test, DoublePrecisionEvaluationGivesTheSameCases) {
    for (const auto& c : kToQ15Cases) {
        EXPECT_EQ(ToQ15InDouble(c.x), c.word) << c.name;
    }
}

TEST(ToQ15Test, EveryWordRoundTripsThroughFromQ15) {
    for (int v = -32768; v <= 32767; ++v) {
        const auto word = static_cast<std::int16_t>(v);
        ASSERT_EQ(ToQ15(FromQ15(word)), word) << v;
    }
}

TEST(FromQ15Test, IsExactlyTheWordOver32768) {
    EXPECT_EQ(FromQ15(-32768), -1.0);
    EXPECT_EQ(FromQ15(-1), -0.000030517578125);
    EXPECT_EQ(FromQ15(0), 0.0);
    EXPECT_EQ(FromQ15(1), 0.000030517578125);
    EXPECT_EQ(FromQ15(32767), 0.999969482421875);
}

// The builders rely on long double carrying a 64-bit significand at run time; on x86
// the x87 precision-control field can silently cut it to 53 bits.
TEST(ExtendedPrecisionTest, LongDoubleArithmeticKeepsItsSignificand) {
    if (std::numeric_limits<long double>::digits < 64) {
        GTEST_SKIP() << "long double has " << std::numeric_limits<long double>::digits
                     << " significand bits here; only the precision-independent words hold";
    }
    volatile long double one = 1.0L;
    volatile long double tiny = std::ldexp(1.0L, -62);
    EXPECT_NE(one + tiny, one);
}

}  // namespace
