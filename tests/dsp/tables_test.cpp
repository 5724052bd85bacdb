// SPDX-License-Identifier: MIT
#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "dsp/dsp_testing.h"

namespace {

// The table reverses the nine bits of each index: 1 (000000001) becomes 256 (100000000), and 255
// becomes 510. Reversing twice gives the index back, and every entry stays within 0 to 511.
TEST(BitReverseTest, WorkedValuesAndSelfInverse) {
    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    const std::pair<int, int> worked[] = {{0, 0},     {1, 256}, {2, 128},   {3, 384},  {4, 64},
                                          {255, 510}, {256, 1}, {510, 255}, {511, 511}};
    for (const auto& [j, r] : worked) EXPECT_EQ(bitReverse[j], r) << "j = " << j;
    for (int j = 0; j < 512; ++j) {
        ASSERT_GE(bitReverse[j], 0);
        ASSERT_LT(bitReverse[j], 512);
        EXPECT_EQ(bitReverse[bitReverse[j]], j) << "j = " << j;
    }
}

// Each k from 0 to 255 takes two words, the real part at 2k and the imaginary part at 2k + 1.
TEST(TwiddleTest, WorkedValuesAndSums) {
    std::int16_t twiddle[512];
    MakeTwiddleTable(twiddle);
    struct Row {
        int k;
        int re, im;
    };
    const Row worked[] = {{0, 32767, 0},         {1, 32765, -402},    {2, 32758, -804},
                          {32, 30273, -12539},   {64, 23170, -23170}, {128, 0, -32767},
                          {192, -23170, -23170}, {255, -32765, -402}};
    for (const auto& r : worked) {
        EXPECT_EQ(twiddle[2 * r.k], r.re) << "k = " << r.k;
        EXPECT_EQ(twiddle[2 * r.k + 1], r.im) << "k = " << r.k;
    }
    // Real parts at k and 256 - k cancel, and the real part at k = 128 is 0, so the real sum is
    // just the 32767 of k = 0.
    long re = 0, im = 0;
    for (int k = 0; k < 256; ++k) {
        re += twiddle[2 * k];
        im += twiddle[2 * k + 1];
        EXPECT_LE(twiddle[2 * k + 1], 0) << "k = " << k;
    }
    EXPECT_EQ(re, 32767);
    EXPECT_EQ(im, -5340161);
    // Twiddle[k] and Twiddle[256 - k]: opposite real parts, equal imaginary parts.
    for (int k = 1; k < 256; ++k) {
        EXPECT_EQ(twiddle[2 * k], -twiddle[2 * (256 - k)]) << "k = " << k;
        EXPECT_EQ(twiddle[2 * k + 1], twiddle[2 * (256 - k) + 1]) << "k = " << k;
    }
}

// One window kind: its words at the nine indexes of kWindowIndexes, and the sum of all 512 words.
struct WindowRow {
    const char* name;
    int kind;
    int at[9];  // i = 0, 1, 2, 64, 128, 255, 256, 384, 511
    long sum;
};

// Must stay in the same order as the `at` values of every row.
const int kWindowIndexes[9] = {0, 1, 2, 64, 128, 255, 256, 384, 511};

// Every row has 32767 at i = 256 and equal words at i and 512 - i. For Rectangular, the sum is 512
// × 32767 = 16776704.
const WindowRow kWindowRows[] = {
    {"Rectangular",
     Rectangular,
     {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767},
     16776704},
    {"Hanning", Hanning, {0, 1, 4, 4798, 16383, 32766, 32767, 16383, 1}, 8388183},
    {"Hamming", Hamming, {2621, 2622, 2625, 7036, 17694, 32766, 32767, 17694, 2622}, 9059266},
    {"Gaussian", Gaussian, {10, 11, 12, 357, 4400, 32763, 32767, 4400, 11}, 5245885},
    // The windows for measuring are rounded to the nearest word (numpy's words).
    {"flat top", FlatTop, {-14, -14, -14, -881, -1794, 32762, 32767, -1794, -14}, 3616773},
    {"Blackman-Harris", BlackmanHarris, {2, 2, 2, 712, 7126, 32765, 32767, 7126, 2}, 6018783},
};

TEST(WindowTest, WorkedRowsSumsAndSymmetry) {
    for (const auto& row : kWindowRows) {
        SCOPED_TRACE(row.name);
        // The table starts zeroed, so the loops check that the builder actually wrote every
        // checked word.
        std::int16_t window[512] = {};
        bool dirty = false;
        MakeWindowTable(row.kind, window, dirty);
        EXPECT_TRUE(dirty);
        for (int j = 0; j < 9; ++j) {
            EXPECT_EQ(window[kWindowIndexes[j]], row.at[j]) << "i = " << kWindowIndexes[j];
        }
        EXPECT_EQ(std::accumulate(window, window + 512, 0L), row.sum);
        // Index 0 has no partner, because 512 - i runs from 511 down to 1.
        for (int i = 1; i < 512; ++i) {
            EXPECT_EQ(window[i], window[512 - i]) << "i = " << i;
        }
    }
}

// Each index is out of range: below 0, equal to the count, or far above it. The builder must then
// write no word, yet it still raises the flag.
TEST(WindowTest, IndexOutsideTheGroupLeavesTheTableButSetsTheFlag) {
    for (const int kind : {-1, WindowKindCount, 1000}) {
        std::int16_t window[512];
        // A distinct pattern (i × 37 - 9000) makes any stray write visible in the comparison.
        for (int i = 0; i < 512; ++i) window[i] = static_cast<std::int16_t>(i * 37 - 9000);
        std::vector<std::int16_t> before(window, window + 512);
        bool dirty = false;
        MakeWindowTable(kind, window, dirty);
        EXPECT_TRUE(dirty) << "kind = " << kind;
        EXPECT_EQ(std::vector<std::int16_t>(window, window + 512), before) << "kind = " << kind;
    }
}

// If the second build rewrote only part of the table, Gaussian words would survive. Every word
// must be 32767.
TEST(WindowTest, RebuildReplacesTheWholeTable) {
    std::int16_t window[512];
    bool dirty = false;
    MakeWindowTable(Gaussian, window, dirty);
    MakeWindowTable(Rectangular, window, dirty);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(window[i], 32767) << "i = " << i;
}

// The twiddle words take the first 512 words of the block, and the window follows at word 512.
TEST(CoefficientImageTest, TwiddleThenWindowAsOneBlock) {
    CoefficientImage image{};
    bool dirty = false;
    MakeTwiddleTable(image.Twiddle);
    MakeWindowTable(Hanning, image.Window, dirty);
    const std::int16_t* words = image.Words();
    EXPECT_EQ(offsetof(CoefficientImage, Window), 512 * sizeof(std::int16_t));
    EXPECT_EQ(words[0], 32767);
    EXPECT_EQ(words[2], 32765);
    EXPECT_EQ(words[3], -402);
    // Word 2k + 1 is the imaginary part of twiddle k, so k = 128 gives word 257.
    EXPECT_EQ(words[257], -32767);  // imaginary part of Twiddle[128]
    const std::int16_t hanningStart[] = {0, 1, 4, 11};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words[512 + i], hanningStart[i]) << "word " << 512 + i;
    // Word 768 is the window's peak at i = 256.
    EXPECT_EQ(words[512 + 256], 32767);
}

// Only the first four kinds are run here. Each run must match the three separate builders word for
// word, and it must set the flag.
TEST(RunTablesTest, AreTheBitReverseTwiddleAndWindowTablesAndMarkTheImageForTheBoard) {
    for (const int kind : {Rectangular, Hanning, Hamming, Gaussian}) {
        std::int32_t bitReverse[512], expectedBitReverse[512];
        CoefficientImage image{}, expected{};
        bool dirty = false, ignored = false;
        MakeRunTables(kind, bitReverse, image, dirty);
        MakeBitReverseTable(expectedBitReverse);
        MakeTwiddleTable(expected.Twiddle);
        MakeWindowTable(kind, expected.Window, ignored);
        EXPECT_TRUE(dirty) << kind;
        EXPECT_TRUE(std::equal(bitReverse, bitReverse + 512, expectedBitReverse)) << kind;
        EXPECT_TRUE(std::equal(image.Words(), image.Words() + 1024, expected.Words())) << kind;
    }
}

// No entry of the tables depends on the precision: a double evaluation gives the same words.
TEST(PrecisionTest, TablesAreTheSameInDoublePrecision) {
    // Both tables are built again in plain double. Every twiddle word and every window row must
    // come out identical.
    std::int16_t extended[512], plain[512];
    MakeTwiddleTable(extended);
    MakeTwiddleTableInDouble(plain);
    for (int w = 0; w < 512; ++w) EXPECT_EQ(plain[w], extended[w]) << "twiddle word " << w;
    for (const auto& row : kWindowRows) {
        bool dirty = false;
        MakeWindowTable(row.kind, extended, dirty);
        MakeWindowTableInDouble(row.kind, plain);
        for (int i = 0; i < 512; ++i) EXPECT_EQ(plain[i], extended[i]) << row.name << " i = " << i;
    }
}

}  // namespace
