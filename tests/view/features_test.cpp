// SPDX-License-Identifier: MIT
// The analysis features' pieces of the view: averaging, peak hold, the overlay traces,
// the margin marker, the level read-out and the waterfall rows.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/power.h"
#include "tests/view/pixels.h"
#include "view/average.h"
#include "view/canvas.h"
#include "view/level.h"
#include "view/markers.h"
#include "view/peakhold.h"
#include "view/plot.h"
#include "view/tools/sine_frame.h"
#include "view/waterfall.h"

namespace {

constexpr std::uint32_t Green = Rgb(0, 255, 0);

// The weighted grey level of a pixel: 11 parts red, 16 green, 5 blue.
int Lightness(std::uint32_t pixel) {
    return (((pixel >> 16) & 0xFF) * 11 + ((pixel >> 8) & 0xFF) * 16 + (pixel & 0xFF) * 5) / 32;
}

struct Frame {
    std::int16_t words[512] = {};
};

// Bin 0 holds (re, im), every other bin nothing.
Frame BinZero(std::int16_t re, std::int16_t im) {
    Frame f;
    f.words[0] = re;
    f.words[1] = im;
    return f;
}

TEST(PowerAverageTest, BlockMeanOfPowersOverTheLastNFrames) {
    PowerAverage average;
    average.SetLength(4, false);
    // Powers 1/4, 0, 1/2, 1/16, then 0 again.
    const Frame frames[] = {BinZero(16384, 0), BinZero(0, 0), BinZero(-16384, 16384),
                            BinZero(8192, 0), BinZero(0, 0)};
    const double expected[] = {0.25, 0.125, 0.25, 0.203125, 0.140625};
    for (int n = 0; n < 5; ++n) {
        average.Add(frames[n].words);
        EXPECT_EQ(average.Powers()[0], expected[n]) << "after frame " << n + 1;
        EXPECT_EQ(average.Powers()[1], 0.0);
        EXPECT_EQ(average.Frames(), std::min(n + 1, 4));
    }
    // The mean of the dB values would be minus infinity here: the zero frames count as
    // power, not as levels.
    EXPECT_GT(PowerDb(average.Powers()[0]), -9.0);

    average.Restart();
    EXPECT_EQ(average.Frames(), 0);
    average.Add(frames[3].words);
    EXPECT_EQ(average.Powers()[0], 0.0625);
}

TEST(PowerAverageTest, ExponentialAverageWeighsEachFrameOneNth) {
    PowerAverage average;
    average.SetLength(4, true);
    const Frame frames[] = {BinZero(16384, 0), BinZero(0, 0), BinZero(-16384, 16384)};
    // 1/4; 1/4 + (0 - 1/4) / 4; then + (1/2 - 3/16) / 4.
    const double expected[] = {0.25, 0.1875, 0.265625};
    for (int n = 0; n < 3; ++n) {
        average.Add(frames[n].words);
        EXPECT_EQ(average.Powers()[0], expected[n]) << "after frame " << n + 1;
    }
    average.SetLength(16, true);
    average.Add(frames[1].words);
    EXPECT_EQ(average.Powers()[0], 0.0) << "a new length starts afresh";
}

TEST(PeakHoldTest, HoldsTheHighestPowerAndFallsByTheDecayRate) {
    PeakHold peak;
    EXPECT_TRUE(peak.Empty());
    peak.Add(BinZero(-32768, 0).words, 0.5);  // power 1, the first frame holds as it is
    peak.Add(BinZero(16384, 0).words, 0.5);
    EXPECT_EQ(peak.Powers()[0], 1.0);
    EXPECT_EQ(peak.Powers()[1], 0.0);

    // 10 dB/s for 1 s takes the held 1 down to 0.1, still above 1/16.
    peak.SetDecay(10);
    peak.Add(BinZero(8192, 0).words, 1.0);
    EXPECT_NEAR(peak.Powers()[0], 0.1, 1e-15);
    // 30 dB/s for 0.5 s: 0.1 / 10^1.5 = 0.00316, below the new frame's 1/16.
    peak.SetDecay(30);
    peak.Add(BinZero(8192, 0).words, 0.5);
    EXPECT_EQ(peak.Powers()[0], 0.0625);

    peak.Clear();
    EXPECT_TRUE(peak.Empty());
    peak.Add(BinZero(0, 1).words, 10.0);
    EXPECT_EQ(peak.Powers()[0], BinPower(0, 1));
}

TEST(PlotOverlayTest, OverlayOfTheFramesOwnPowersDrawsThePlainPlot) {
    Frame sine;
    MakeSineResultFrame(51.2, 0.8, 0.01, sine.words);
    double powers[256];
    for (int k = 0; k < 256; ++k) powers[k] = BinPower(sine.words[2 * k], sine.words[2 * k + 1]);

    Canvas plain, overlaid;
    DrawAxes(plain, 10000);
    DrawAxes(overlaid, 10000);
    PlotSpectrum(plain, sine.words);
    PlotSpectrum(overlaid, sine.words, PlotOverlay{.power = powers});
    EXPECT_EQ(SnapshotOf(plain), SnapshotOf(overlaid));
}

TEST(PlotOverlayTest, AveragedPowerAndPeakTracesStandAtTheirRows) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    const Frame zero;
    double average[256], peak[256];
    for (int k = 0; k < 256; ++k) {
        average[k] = 0.01;  // -20 dB: row 16 + 102.4
        peak[k] = k < 128 ? 0.25 : 0.01;
    }
    PlotSpectrum(canvas, zero.words, PlotOverlay{.power = average, .peak = peak});

    // Column 101 (bin 26): green peak at -6.02 dB, row 46; yellow average on row 118.
    std::map<int, std::uint32_t> column;
    for (int y = 0; y < Canvas::Height; ++y) {
        const std::uint32_t pixel = PixelAt(canvas, 101, y);
        if (pixel == Red || pixel == Blue || pixel == Yellow || pixel == Green) column[y] = pixel;
    }
    EXPECT_EQ(column, (std::map<int, std::uint32_t>{{46, Green}, {118, Yellow}, {272, Blue}}));
    EXPECT_EQ(PowerRow(0.25), 46);
    // Where the peak meets the average, the power trace lies on top.
    EXPECT_EQ(PixelAt(canvas, 400, 118), Yellow);
    EXPECT_EQ(PixelAt(canvas, 400, 46), Black);
}

TEST(MarkersTest, TextStandsRightAlignedInTheTopMarginAndAnEmptyTextClearsIt) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    const Snapshot axes = SnapshotOf(canvas);

    DrawMarkers(canvas, "ピーク 平均16 フリーズ");
    const PixelSet white = PixelsOf(canvas, White);
    int inked = 0, rightmost = 0;
    for (int y = 0; y < Canvas::Height; ++y) {
        for (int x = 0; x < Canvas::Width; ++x) {
            if (PixelAt(canvas, x, y) == PixelAt(axes, x, y)) continue;
            ASSERT_TRUE(x >= 48 && y < 16) << "marker ink at " << x << "," << y;
            ++inked;
            rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_GT(inked, 50);
    EXPECT_LT(rightmost, 560);
    EXPECT_GT(rightmost, 540);

    DrawMarkers(canvas, "");
    EXPECT_EQ(SnapshotOf(canvas), axes);
}

TEST(LevelReadoutTest, BinFrequencyAndLevelsInsideThePlotOnly) {
    double power[256] = {}, peak[256] = {};
    power[64] = 0.01;
    peak[64] = 0.25;
    struct Case {
        int x, y, rate;
        bool withPower, withPeak;
        std::string text;
    };
    const Case cases[] = {
        {176, 300, 10000, false, false, "ビン 64\n1250.0Hz"},
        {177, 300, 10000, true, false, "ビン 64\n1250.0Hz\n-20.0dB"},
        {176, 16, 10000, true, true, "ビン 64\n1250.0Hz\n-20.0dB\nピーク -6.0dB"},
        {48, 527, 1000, true, true, "ビン 0\n0.0Hz\n-∞dB\nピーク -∞dB"},
        {559, 300, 100000, false, false, "ビン 255\n49804.7Hz"},
        {50, 300, 1000, false, false, "ビン 1\n2.0Hz"},
        {560, 300, 10000, true, true, ""},
        {47, 300, 10000, true, true, ""},
        {200, 15, 10000, true, true, ""},
        {200, 528, 10000, true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelReadout(c.x, c.y, c.rate, c.withPower ? power : nullptr,
                               c.withPeak ? peak : nullptr),
                  c.text)
            << c.x << "," << c.y;
}

TEST(WaterfallTest, NewestRowOnTopOfTheRingInViridisFromMinus100To0Db) {
    EXPECT_EQ(ViridisColour(-100.0), Rgb(0x44, 0x01, 0x54));
    EXPECT_EQ(ViridisColour(-INFINITY), Rgb(0x44, 0x01, 0x54));
    EXPECT_EQ(ViridisColour(0.0), Rgb(0xfd, 0xe7, 0x25));
    EXPECT_EQ(ViridisColour(6.0), Rgb(0xfd, 0xe7, 0x25));
    // Brightness climbs all the way: a perceptual map has no dark band in the middle.
    for (int db = -99; db <= 0; ++db)
        EXPECT_GE(Lightness(ViridisColour(db)), Lightness(ViridisColour(db - 1))) << db;

    // The colour of a power is the colour of its level, away from the step edges too.
    EXPECT_EQ(ViridisColourOfPower(0.0), ViridisColour(-100.0));
    EXPECT_EQ(ViridisColourOfPower(2.0), ViridisColour(0.0));
    for (int step = 0; step < 255; ++step) {
        for (double within : {0.01, 0.5, 0.99}) {
            const double db = -100.0 + (step + within) * 100.0 / 255.0;
            ASSERT_EQ(ViridisColourOfPower(std::pow(10.0, db / 10)), ViridisColour(db)) << db;
        }
    }

    WaterfallHistory history(3);
    double power[256] = {};
    power[10] = 1.0;
    history.AddRow(power);
    const int first = history.Newest();
    EXPECT_EQ(history.Pixel(10, first), ViridisColour(0.0));
    EXPECT_EQ(history.Pixel(11, first), ViridisColour(-100.0));
    power[10] = 1e-5;  // -50 dB
    history.AddRow(power);
    EXPECT_EQ(history.Newest(), (first + 2) % 3);
    EXPECT_EQ(history.Pixel(10, history.Newest()), ViridisColour(-50.0));
    EXPECT_EQ(history.Pixel(10, (history.Newest() + 1) % 3), ViridisColour(0.0));
    history.AddRow(power);
    history.AddRow(power);
    EXPECT_EQ(history.Newest(), first) << "the oldest row is overwritten";
    EXPECT_EQ(history.Pixel(10, first), ViridisColour(-50.0));
}

}  // namespace
