// SPDX-License-Identifier: MIT
// The zoomed plot: the traces stretched over the span and the level range, the power
// trace kept inside the plot, the axes' labels and the read-out following the span.
#include "view/zoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/view/pixels.h"
#include "view/reference.h"

namespace {

// A -6.0 dB tone (power 0.25) at bin 40, every other word 0.
struct ToneFrame {
    std::int16_t words[512] = {};
    ToneFrame() { words[80] = 16384; }
};

TEST(ZoomTest, TheToneStandsWhereTheSpanAndTheLevelRangePutIt) {
    const ToneFrame frame;
    const PlotView view{.firstBin = 32, .bins = 64, .topDb = 0, .rangeDb = 50};
    Canvas canvas;
    DrawAxes(canvas, 10000, view);
    PlotSpectrum(canvas, frame.words, PlotOverlay{}, view);
    // 8 pixels a bin from bin 32; 512 / 50 rows a dB below 0 dB.
    EXPECT_EQ(ViewBinX(40, view), 112);
    EXPECT_EQ(ViewPowerRow(0.25, view), 77);
    EXPECT_EQ(PixelAt(canvas, 112, 77), Yellow);
    // A power of 0 lies on the bottom line; a power over 0 dB stays inside the plot.
    EXPECT_EQ(PixelAt(canvas, 200, PlotBottom), Yellow);
    EXPECT_EQ(ViewPowerRow(4.0, view), PlotTop);
    // Bins before the span leave no trace.
    for (int y = PlotTop; y < 77; ++y) EXPECT_NE(PixelAt(canvas, PlotLeft, y), Yellow) << y;

    // The full view: the tone at its old place, 2 pixels a bin.
    Canvas full;
    DrawAxes(full, 10000, PlotView{});
    PlotSpectrum(full, frame.words, PlotOverlay{}, PlotView{});
    EXPECT_EQ(ViewBinX(40, PlotView{}), 128);
    EXPECT_EQ(PixelAt(full, 128, PowerRow(0.25)), Yellow);
}

TEST(ZoomTest, AxesLabelTheSpanAndTheLevelsAndTheReadoutFollows) {
    const PlotView view{.firstBin = 32, .bins = 64, .topDb = 0, .rangeDb = 20};
    Canvas zoomed, expected;
    DrawAxes(zoomed, 10000, view);
    DrawAxes(expected, 10000);
    // The grid is the same; the labels differ in both margins.
    EXPECT_EQ(PixelAt(zoomed, PlotLeft + 5, PlotTop + 5),
              PixelAt(expected, PlotLeft + 5, PlotTop + 5));
    bool bottomDiffers = false, leftDiffers = false;
    for (int x = 0; x < Canvas::Width; ++x)
        for (int y = 529; y < Canvas::Height; ++y)
            bottomDiffers |= PixelAt(zoomed, x, y) != PixelAt(expected, x, y);
    for (int x = 0; x < PlotLeft - 2; ++x)
        for (int y = 0; y < PlotBottom - 8; ++y)
            leftDiffers |= PixelAt(zoomed, x, y) != PixelAt(expected, x, y);
    EXPECT_TRUE(bottomDiffers);
    EXPECT_TRUE(leftDiffers);
    // The labels are those of a canvas that writes the span's own numbers.
    Canvas label;
    label.SetBrushColor(Color{0, 0, 0});
    label.FillRect(0, 0, Canvas::Width, Canvas::Height);
    label.SetFontColor(Color{255, 255, 255});
    label.TextOut(PlotLeft - label.TextWidth("625") / 2, 530, "625");
    for (int x = 33; x < 62; ++x)        // right of the unit "dB"
        for (int y = 536; y < 545; ++y)  // below the level label beside it
            EXPECT_EQ(PixelAt(zoomed, x, y) == White, PixelAt(label, x, y) == White)
                << x << "," << y;

    EXPECT_EQ(FrequencyReadout(PlotLeft, 100, 10000, view), "625Hz");
    EXPECT_EQ(FrequencyReadout(PlotRight - 1, 100, 10000, view), "1872Hz");
    EXPECT_EQ(FrequencyReadout(PlotRight, 100, 10000, view), "");
    EXPECT_EQ(ViewBinAt(PlotRight - 1, view), 95);
    EXPECT_EQ(ViewBinAt(PlotLeft - 1, view), -1);
}

}  // namespace

namespace {

// A unit moves the level labels by a constant: whole where the shift is whole, else with
// one decimal; every label and the unit's name stay in the left margin.
TEST(LevelAxisTest, LabelsMoveByTheUnitsShiftAndFitTheMargin) {
    const struct {
        int plotDb;
        LevelAxis axis;
        const char* label;
    } cases[] = {{-100, {}, "-100"},
                 {-50, {9.0309, "dBV"}, "-41.0"},
                 {-50, {10.0, "dBm"}, "-40"},
                 {0, {-3.0103, "dBV"}, "-3.0"},
                 {-10, {10.04, "dBm"}, "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(LevelAxisLabel(c.plotDb, c.axis), c.label);

    // From 10 mV in a flat-top bin's dBV to 100 V in a rectangular bin's dBm.
    Canvas canvas;
    for (const double shift : {-43.0 + 19.35 + 0.04, -3.01, 9.03, 22.04, 56.02 + 6.02}) {
        for (const char* unit : {"dBFS", "dBV", "dBm"}) {
            const LevelAxis axis{shift, unit};
            for (int db = -100; db <= 0; db += 10)
                EXPECT_LE(canvas.TextWidth(LevelAxisLabel(db, axis)), 40) << shift;
            EXPECT_LE(canvas.TextWidth(unit), 32);
            DrawAxes(canvas, 10000, PlotView{}, axis);
            for (const auto& [x, y] : PixelsOf(canvas, White))
                ASSERT_FALSE(x >= PlotLeft && x <= PlotRight && y >= PlotTop && y <= PlotBottom)
                    << "label ink in the plot at " << x << "," << y;
        }
    }
}

// The difference trace: 0 dB on the middle line, the power trace's pixels per dB, kept
// inside the plot however far apart the traces are.
TEST(LevelAxisTest, TheDifferenceTraceStandsOnTheMiddleLine) {
    EXPECT_EQ(DifferenceRow(0, 100), 272);
    EXPECT_EQ(DifferenceRow(-10, 100), 323);  // 51.2 pixels
    EXPECT_EQ(DifferenceRow(10, 20), 16);
    EXPECT_EQ(DifferenceRow(INFINITY, 100), PlotTop);
    EXPECT_EQ(DifferenceRow(-INFINITY, 100), PlotBottom);
    const ToneFrame frame;
    double reference[256], difference[256];
    for (double& r : reference) r = 1e-4;  // -40 dB: row 220
    reference[40] = 0.25 / 100;            // 20 dB below the tone
    double power[256] = {};
    power[40] = 0.25;
    DifferenceDb(power, reference, difference);
    EXPECT_EQ(difference[0], -INFINITY);
    EXPECT_NEAR(difference[40], 20, 1e-12);
    const double zeros[256] = {};
    DifferenceDb(zeros, zeros, difference);
    EXPECT_EQ(difference[0], 0);
    DifferenceDb(power, reference, difference);
    Canvas canvas;
    DrawAxes(canvas, 10000);
    PlotSpectrum(canvas, frame.words,
                 PlotOverlay{.reference = reference, .differenceDb = difference});
    EXPECT_EQ(PixelAt(canvas, PlotLeft + 2 * 40, 169), Rgb(200, 120, 255));
    EXPECT_EQ(PixelAt(canvas, PlotLeft + 2 * 10, PlotBottom), Rgb(200, 120, 255));
    EXPECT_EQ(PixelAt(canvas, PlotLeft + 2 * 10, 220), Rgb(176, 176, 176));
}

}  // namespace
