// SPDX-License-Identifier: MIT
#include "dsp/testframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dsp/dsp_testing.h"
#include "dsp/tables.h"

namespace {

using Frame = std::vector<std::int16_t>;

// Reports the first word where a frame evaluated another way differs from the
// extended-precision frame (one failure per frame, not 1024).
void ExpectSameWords(const Frame& other, const char* how, const Frame& extended, int source,
                     std::int32_t n) {
    for (int w = 0; w < 1024; ++w) {
        if (other[w] != extended[w]) {
            ADD_FAILURE() << "source " << source << " n " << n << " word " << w << ": " << other[w]
                          << " " << how << ", " << extended[w] << " extended";
            return;
        }
    }
}

class TestFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeBitReverseTable(bitReverse_);
        ResetRand15ForTest();
    }

    // Builds into a buffer full of garbage, so words the source must clear are checked too.
    Frame Make(int source, std::int32_t n) {
        std::int16_t frame[1024];
        for (int w = 0; w < 1024; ++w) frame[w] = static_cast<std::int16_t>(0x5A5A ^ w);
        MakeTestFrame(source, bitReverse_, frame, n);
        return Frame(frame, frame + 1024);
    }

    Frame MakeInDouble(int source, std::int32_t n) {
        std::int16_t frame[1024];
        MakeTestFrameInDouble(source, bitReverse_, frame, n);
        return Frame(frame, frame + 1024);
    }

    Frame MakeWithExtendedSine(int source, std::int32_t n) {
        std::int16_t frame[1024];
        MakeTestFrameWithExtendedSine(source, bitReverse_, frame, n);
        return Frame(frame, frame + 1024);
    }

    // Waveform sample i in time order.
    std::int16_t Sample(const Frame& frame, int i) const { return frame[2 * bitReverse_[i]]; }

    std::int32_t bitReverse_[512];
};

struct SampleRow {
    const char* name;
    int source;
    std::int32_t n;
    int i;
    std::int16_t word;
};

const SampleRow kWorkedSamples[] = {
    {"Sine1", Sine, 1, 0, 0},
    {"Sine1", Sine, 1, 1, 402},
    {"Sine1", Sine, 1, 64, 23168},
    {"Sine1", Sine, 1, 128, 32764},
    {"Sine1", Sine, 1, 256, 0},
    {"Sine1", Sine, 1, 384, -32764},
    {"Sine1", Sine, 1, 511, -402},
    {"Sine3", Sine, 3, 1, 1205},
    {"Sine3", Sine, 3, 100, -16844},
    {"Pwm3", Pwm, 3, 0, 32764},
    {"Pwm3", Pwm, 3, 1, 32764},
    {"Pwm3", Pwm, 3, 2, 32764},
    {"Pwm3", Pwm, 3, 3, 0},
    {"Pwm3", Pwm, 3, 511, 0},
    {"Triangle1", Triangle, 1, 0, -16384},
    {"Triangle1", Triangle, 1, 1, -16256},
    {"Triangle1", Triangle, 1, 255, 16256},
    {"Triangle1", Triangle, 1, 256, 16380},
    {"Triangle1", Triangle, 1, 257, 16252},
    {"Triangle1", Triangle, 1, 384, -3},
    {"Triangle1", Triangle, 1, 511, -16259},
    {"Triangle3", Triangle, 3, 100, 10748},
    {"Triangle3", Triangle, 3, 200, -5120},
    {"Triangle3", Triangle, 3, 300, -515},
    {"Triangle256", Triangle, 256, 0, -16384},
    {"Triangle256", Triangle, 256, 1, 16380},
    {"Triangle256", Triangle, 256, 510, -16384},
    {"Triangle256", Triangle, 256, 511, 16380},
    {"Am0", Am, 0, 0, 0},
    {"Am0", Am, 0, 1, 18511},
    {"Am0", Am, 0, 2, 12472},
    {"Am0", Am, 0, 3, -10107},
    {"Am0", Am, 0, 64, 0},
    {"Am5", Am, 5, 1, 18585},
    {"Am5", Am, 5, 2, 12572},
    {"Am5", Am, 5, 3, -10228},
    {"Am5", Am, 5, 100, -4535},
    {"Am5", Am, 5, 200, 6396},
    {"Fm0", Fm, 0, 0, 0},
    {"Fm0", Fm, 0, 1, 32735},
    {"Fm0", Fm, 0, 2, 0},
    {"Fm0", Fm, 0, 3, -32735},
    {"Fm0", Fm, 0, 4, 0},
    {"Fm10", Fm, 10, 1, 32735},
    {"Fm10", Fm, 10, 2, -24},
    {"Fm10", Fm, 10, 100, 30812},
    {"Fm10", Fm, 10, 300, 16195},
    // The closest approach to a truncation step: 21629.9999995 before truncation.
    {"Fm50", Fm, 50, 284, 21629},
};

TEST_F(TestFrameTest, WorkedSamples) {
    for (const auto& row : kWorkedSamples) {
        const Frame frame = Make(row.source, row.n);
        EXPECT_EQ(Sample(frame, row.i), row.word) << row.name << " i = " << row.i;
    }
}

TEST_F(TestFrameTest, SamplesLandBitReversed) {
    const Frame frame = Make(Sine, 1);
    EXPECT_EQ(frame[0], 0);        // sample 0
    EXPECT_EQ(frame[512], 402);    // sample 1
    EXPECT_EQ(frame[2], 0);        // sample 256
    EXPECT_EQ(frame[1022], -402);  // sample 511
    EXPECT_EQ(frame[4], 32764);    // sample 128
}

// Whole frames that the formulas fix: n = 0 edges, the pulse width, the Sine patterns.
TEST_F(TestFrameTest, WholeFramePatterns) {
    struct Case {
        const char* name;
        int source;
        std::int32_t n;
        std::int16_t (*expected)(int i);
    };
    const Case cases[] = {
        {"Sine0", Sine, 0, [](int) -> std::int16_t { return 0; }},
        {"Sine256", Sine, 256, [](int) -> std::int16_t { return 0; }},
        {"Sine512", Sine, 512, [](int) -> std::int16_t { return 0; }},
        {"Sine128", Sine, 128,
         [](int i) -> std::int16_t { return i % 4 == 1   ? 32764
                                            : i % 4 == 3 ? -32764
                                                         : 0; }},
        {"Pwm0", Pwm, 0, [](int) -> std::int16_t { return 0; }},
        {"PwmNegative", Pwm, -5, [](int) -> std::int16_t { return 0; }},
        {"Pwm1", Pwm, 1, [](int i) -> std::int16_t { return i < 1 ? 32764 : 0; }},
        {"Pwm2", Pwm, 2, [](int i) -> std::int16_t { return i < 2 ? 32764 : 0; }},
        {"Pwm511", Pwm, 511, [](int i) -> std::int16_t { return i < 511 ? 32764 : 0; }},
        {"Pwm512", Pwm, 512, [](int) -> std::int16_t { return 32764; }},
        {"Pwm100000", Pwm, 100000, [](int) -> std::int16_t { return 32764; }},
        {"Triangle0", Triangle, 0, [](int) -> std::int16_t { return -16384; }},
        {"Fm0", Fm, 0,
         [](int i) -> std::int16_t { return i % 4 == 1   ? 32735
                                            : i % 4 == 3 ? -32735
                                                         : 0; }},
    };
    for (const auto& c : cases) {
        const Frame frame = Make(c.source, c.n);
        for (int i = 0; i < 512; ++i) {
            ASSERT_EQ(Sample(frame, i), c.expected(i)) << c.name << " i = " << i;
        }
    }
}

// Every p of the triangle, against the closed forms of its two halves.
TEST_F(TestFrameTest, TriangleFollowsItsClosedForm) {
    const Frame frame = Make(Triangle, 1);  // p = i
    for (int p = 0; p < 512; ++p) {
        const int expected =
            p < 256 ? 128 * p - 16384 : static_cast<int>(16380.7232 - 128.0 * (p - 256));
        ASSERT_EQ(Sample(frame, p), expected) << "p = " << p;
    }
    // The 32-bit product wraps: 511 * (2^31 - 1) becomes 2^31 - 511, so p = 1.
    const Frame wrapped = Make(Triangle, 0x7FFFFFFF);
    EXPECT_EQ(Sample(wrapped, 511), Sample(frame, 1));
}

TEST_F(TestFrameTest, ImaginaryWordsAreZeroAndWordsStayInRange) {
    for (int source = Sine; source <= Noise; ++source) {
        for (const std::int32_t n : {0, 1, 7, 31, 100, 255, 511, 1000, 123456, -3}) {
            const Frame frame = Make(source, n);
            for (int m = 0; m < 512; ++m) {
                ASSERT_EQ(frame[2 * m + 1], 0) << "source " << source << " n " << n;
                ASSERT_LE(std::abs(frame[2 * m]), 32764) << "source " << source << " n " << n;
            }
        }
    }
}

TEST_F(TestFrameTest, NoFrameForTheConverterOrAnUnknownSource) {
    for (const int source : {int{AdConverter}, -1, 7, 99}) {
        EXPECT_EQ(Make(source, 5), Frame(1024, 0)) << "source " << source;
    }
    // None of them draws from the noise generator.
    EXPECT_EQ(Rand15(), 130);
}

TEST_F(TestFrameTest, AmRepeatsEvery32FramesAndFmEvery256) {
    for (const std::int32_t n : {0, 1, 5, 31, 45}) {
        EXPECT_EQ(Make(Am, n), Make(Am, n + 32)) << "n = " << n;
        EXPECT_NE(Make(Am, n), Make(Am, n + 1)) << "n = " << n;
    }
    for (const std::int32_t n : {0, 1, 10, 50, 255, 300}) {
        EXPECT_EQ(Make(Fm, n), Make(Fm, n + 256)) << "n = " << n;
        EXPECT_NE(Make(Fm, n), Make(Fm, n + 1)) << "n = " << n;
    }
}

TEST(Rand15Test, ProgramStartSequence) {
    ResetRand15ForTest();
    const int first[] = {130, 10982, 1090, 11656, 7117, 17595, 6415, 22948};
    for (const int r : first) EXPECT_EQ(Rand15(), r);
    for (int k = 0; k < 100000; ++k) {
        const int r = Rand15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST_F(TestFrameTest, FirstNoiseFrameAfterProgramStart) {
    const Frame frame = Make(Noise, 0);
    const std::int16_t first[] = {-16254, -5402, -15294, -4728, -9267, 1211, -9969, 6564};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Sample(frame, i), first[i]) << "i = " << i;
}

// Noise does not depend on n: each frame takes the next 512 draws, so the sequence runs
// on across frames (and across Stop and Start, which only reset n).
TEST_F(TestFrameTest, NoiseContinuesAcrossFrames) {
    const Frame first = Make(Noise, 0);
    const Frame second = Make(Noise, 0);
    EXPECT_NE(first, second);
    ResetRand15ForTest();
    for (const Frame* frame : {&first, &second}) {
        for (int i = 0; i < 512; ++i) {
            ASSERT_EQ(Sample(*frame, i), Rand15() - 16384) << "i = " << i;
        }
    }
}

// The quick double-sine pass must never change a word: every Am and Fm frame, and Sine
// over a long run of frame numbers and at large and negative ones.
TEST_F(TestFrameTest, QuickSinePassGivesTheExtendedSineWords) {
    auto same = [&](int source, std::int32_t n) {
        ExpectSameWords(Make(source, n), "quick", MakeWithExtendedSine(source, n), source, n);
    };
    for (std::int32_t n = 0; n < 32; ++n) same(Am, n);
    for (std::int32_t n = 0; n < 256; ++n) same(Fm, n);
    for (std::int32_t n = 0; n < 4096; ++n) same(Sine, n);
    for (std::int32_t n = 1 << 20; n < (1 << 20) + 256; ++n) same(Sine, n);
    for (const std::int32_t n : {-1, -1000, 0x7FFFFFFF, -0x7FFFFFFF - 1, 123456789}) {
        same(Sine, n);
    }
}

// A wide margin sends many samples of each frame through the extended sine; the frame
// must come out the same whichever way each sample went.
TEST_F(TestFrameTest, SamplesNearAStepTakeTheExtendedSine) {
    for (const double margin : {0.3, 0.6}) {
        SetScreenMarginForTest(margin);
        for (const int source : {int{Sine}, int{Am}, int{Fm}}) {
            for (const std::int32_t n : {1, 3, 5, 10, 50, 2000}) {
                EXPECT_EQ(Make(source, n), MakeWithExtendedSine(source, n))
                    << "margin " << margin << " source " << source << " n " << n;
            }
        }
        for (const auto& row : kWorkedSamples) {
            EXPECT_EQ(Sample(Make(row.source, row.n), row.i), row.word)
                << "margin " << margin << " " << row.name << " i = " << row.i;
        }
    }
    SetScreenMarginForTest(-1);
}

TEST(ClearOfQ15StepsTest, FlagsValuesNearATruncationStep) {
    struct Case {
        double t;  // 32768 x
        bool clear;
    };
    const Case cases[] = {
        {21629.9999995, true},  // Fm's closest approach, 5e-7 below a step
        {21629.99999995, false},
        {21630.00000005, false},
        {3.0, false},
        {-3.0, false},
        {-16383.5, true},
        {0.0, true},  // zero is no step: all of (-1, 1) truncates to 0
        {0.99999995, false},
        {-0.99999995, false},
        {0.5, true},
        {32767.5, true},
        {32767.99999995, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClearOfQ15Steps(c.t / 32768, 1e-7), c.clear) << "t = " << c.t;
    }
    EXPECT_FALSE(ClearOfQ15Steps(1.0, 1e-7));
    EXPECT_FALSE(ClearOfQ15Steps(-1.0, 1e-7));
    EXPECT_FALSE(ClearOfQ15Steps(std::nan(""), 1e-7));
}

// Words that must not depend on the precision, evaluated again in plain double: Am and
// Fm at every frame number (their frames repeat after 32 and 256), Sine up to n = 1100,
// the exact sources at a spread of n.
TEST_F(TestFrameTest, DoublePrecisionGivesTheSameWords) {
    auto same = [&](int source, std::int32_t n) {
        ExpectSameWords(MakeInDouble(source, n), "in double", Make(source, n), source, n);
    };
    for (std::int32_t n = 0; n < 32; ++n) same(Am, n);
    for (std::int32_t n = 0; n < 256; ++n) same(Fm, n);
    for (std::int32_t n = 0; n <= 1100; ++n) same(Sine, n);
    for (const std::int32_t n : {0, 1, 3, 256, 511, 512, 70001, -7, 0x7FFFFFFF}) {
        same(Pwm, n);
        same(Triangle, n);
    }
    ResetRand15ForTest();
    const Frame extended = Make(Noise, 0);
    ResetRand15ForTest();
    EXPECT_EQ(MakeInDouble(Noise, 0), extended);
}

}  // namespace
