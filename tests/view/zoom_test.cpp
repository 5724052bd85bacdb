// SPDX-License-Identifier: MIT
// The zoomed plot: the traces stretched over the span and the level range, the power
// trace kept inside the plot, the axes' labels and the read-out following the span.
#include "view/zoom.h"

#include <gtest/gtest.h>

#include "tests/view/pixels.h"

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
