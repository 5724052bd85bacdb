// SPDX-License-Identifier: MIT
#include "view/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/view/pixels.h"
#include "view/canvas.h"
#include "view/tools/sine_frame.h"

namespace {

// The grid of the plot area as the view's geometry gives it.
constexpr int GridX[] = {48, 150, 252, 355, 457, 560};
constexpr int GridY[] = {528, 477, 426, 375, 324, 272, 221, 170, 119, 68, 16};

// Vertical lines run from y 528 up to 17, horizontal ones from x 560 left to 49.
bool OnGrid(int x, int y) {
    const bool onVertical = std::find(std::begin(GridX), std::end(GridX), x) != std::end(GridX);
    const bool onHorizontal = std::find(std::begin(GridY), std::end(GridY), y) != std::end(GridY);
    return (onVertical && y >= 17 && y <= 528) || (onHorizontal && x >= 49 && x <= 560);
}

bool InPlotFrame(int x, int y) {
    return x >= 48 && x <= 560 && y >= 16 && y <= 528;
}

PixelSet GridPixels() {
    PixelSet pixels;
    for (int y = 0; y < Canvas::Height; ++y)
        for (int x = 0; x < Canvas::Width; ++x)
            if (OnGrid(x, y)) pixels.insert({x, y});
    return pixels;
}

struct ResultFrame {
    std::int16_t words[512] = {};
};

ResultFrame FilledFrame(std::int16_t re, std::int16_t im) {
    ResultFrame frame;
    for (int k = 0; k < 256; ++k) {
        frame.words[2 * k] = re;
        frame.words[2 * k + 1] = im;
    }
    return frame;
}

ResultFrame SineFrame() {
    ResultFrame frame;
    MakeSineResultFrame(51.2, 0.8, 0.01, frame.words);
    return frame;
}

TEST(DrawAxesTest, GridLinesCoverExactlyTheirPixelsAndLeaveTheirEndPixels) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    EXPECT_EQ(PixelsOf(canvas, Gray), GridPixels());
    // The last pixels of the first vertical and the last horizontal line: the top left
    // corner of the plot is the one that no line paints.
    EXPECT_EQ(PixelAt(canvas, 48, 17), Gray);
    EXPECT_EQ(PixelAt(canvas, 49, 16), Gray);
    EXPECT_EQ(PixelAt(canvas, 48, 16), Black);
    EXPECT_EQ(PixelAt(canvas, 560, 16), Gray);
    EXPECT_EQ(PixelAt(canvas, 48, 528), Gray);
}

struct AxisCase {
    int sampleRate;
    std::vector<std::string> frequencyLabels;
};

void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.sampleRate << " Hz";
}

class DrawAxesLabelTest : public testing::TestWithParam<AxisCase> {};

// The labels stand where the geometry puts their boxes: a reference canvas draws each
// expected text in its expected box, and the white pixels of both images must agree.
TEST_P(DrawAxesLabelTest, LabelsStandInTheirBoxesAndTheTracesAreGone) {
    const AxisCase& c = GetParam();
    Canvas canvas;
    DrawAxes(canvas, c.sampleRate == 1000 ? 100000 : 1000);
    const ResultFrame sine = SineFrame();
    PlotSpectrum(canvas, sine.words);
    DrawAxes(canvas, c.sampleRate);

    Canvas reference;
    reference.SetBrushColor(Color{0, 0, 0});
    reference.FillRect(0, 0, Canvas::Width, Canvas::Height);
    reference.SetFontColor(Color{255, 255, 255});
    int lastRight = 0;
    for (int i = 0; i < 6; ++i) {
        const int w = reference.TextWidth(c.frequencyLabels[i]);
        reference.TextOut(GridX[i] - w / 2, 530, c.frequencyLabels[i]);
        lastRight = GridX[i] - w / 2 + w;
    }
    reference.TextOut(lastRight + 4, 530, "Hz");
    const char* levels[] = {"-100", "-90", "-80", "-70", "-60", "-50",
                            "-40",  "-30", "-20", "-10", "0"};
    for (int i = 0; i < 11; ++i) {
        const std::string label = levels[i];
        const int w = reference.TextWidth(label);
        reference.TextOut(40 - w, GridY[i] - reference.TextHeight(label) / 2, label);
    }
    reference.TextOut(32 - reference.TextWidth("dB"), 536, "dB");

    const PixelSet expectedWhite = PixelsOf(reference, White);
    ASSERT_GT(expectedWhite.size(), 300u);
    EXPECT_EQ(PixelsOf(canvas, White), expectedWhite);
    EXPECT_EQ(PixelsOf(canvas, Gray), GridPixels());
    EXPECT_EQ(PixelsOf(canvas, Black).size() + expectedWhite.size() + GridPixels().size(),
              std::size_t{Canvas::Width} * Canvas::Height)
        << "a trace or another colour is left on the image";
}

INSTANTIATE_TEST_SUITE_P(
    Rates, DrawAxesLabelTest,
    testing::Values(AxisCase{1000, {"0", "100", "200", "300", "400", "500"}},
                    AxisCase{10000, {"0", "1000", "2000", "3000", "4000", "5000"}},
                    AxisCase{100000, {"0", "10000", "20000", "30000", "40000", "50000"}}),
    [](const testing::TestParamInfo<AxisCase>& info) {
        return std::to_string(info.param.sampleRate) + "Hz";
    });

// The face and size of the label font are ours: at every rate of the rate group the
// label boxes must fit in the margins, apart from each other and from the plot.
TEST(DrawAxesTest, LabelBoxesFitTheMarginsAtEveryRate) {
    Canvas canvas;
    const int h = canvas.TextHeight("0");
    EXPECT_LE(530 + h, Canvas::Height);           // frequency labels
    EXPECT_GE(16 - h / 2, 0);                     // "0" on the top line
    EXPECT_LE(536 + h, Canvas::Height);           // "dB"
    EXPECT_GE(536, 528 - h / 2 + h);              // "dB" under "-100"
    EXPECT_GE(40 - canvas.TextWidth("-100"), 0);  // widest level label
    EXPECT_GE(32 - canvas.TextWidth("dB"), 0);
    EXPECT_GE(48 - canvas.TextWidth("0") / 2, 40);  // right of "-100"

    for (int rate : {1000, 2000, 5000, 10000, 20000, 50000, 100000}) {
        SCOPED_TRACE(rate);
        int previousRight = 0;
        for (int i = 0; i < 6; ++i) {
            const std::string label = std::to_string((i * rate / 2) / 5);
            const int w = canvas.TextWidth(label);
            EXPECT_GT(GridX[i] - w / 2, previousRight) << label;
            previousRight = GridX[i] - w / 2 + w;
        }
        EXPECT_LE(previousRight + 4 + canvas.TextWidth("Hz"), Canvas::Width);

        DrawAxes(canvas, rate);
        for (const auto& [x, y] : PixelsOf(canvas, White))
            ASSERT_FALSE(InPlotFrame(x, y)) << "label ink in the plot at " << x << "," << y;
    }
}

TEST(PlotSpectrumTest, ZeroFrameRunsFlatAtMidHeightAndOnTheBottomLineAndKeepsTheMargins) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    const Snapshot axes = SnapshotOf(canvas);
    const ResultFrame zero;
    PlotSpectrum(canvas, zero.words);

    int wrong = 0;
    for (int y = 0; y < Canvas::Height; ++y) {
        for (int x = 0; x < Canvas::Width; ++x) {
            std::uint32_t expected = PixelAt(axes, x, y);
            if (InPlotFrame(x, y)) {
                const bool traced = x >= 48 && x <= 557;  // bin 255 ends at x 558, unpainted
                if (traced && y == 528) {
                    expected = Yellow;
                } else if (traced && y == 272) {
                    expected = Blue;  // the real trace lies under the imaginary one
                } else {
                    expected = OnGrid(x, y) ? Gray : Black;
                }
            }
            if (PixelAt(canvas, x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                              << PixelAt(canvas, x, y) << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct TraceCase {
    std::string name;
    std::int16_t re, im;
    std::map<int, std::uint32_t> column;  // the trace colours down a column: y -> colour
};

void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.name;
}

class PlotSpectrumTraceTest : public testing::TestWithParam<TraceCase> {};

// Every bin holds the same pair, so each trace runs flat over the whole width; where two
// fall on one row, the later drawn shows (real, then imaginary, then power on top).
TEST_P(PlotSpectrumTraceTest, FlatTracesStandAtTheirRowsInDrawingOrder) {
    const TraceCase& c = GetParam();
    Canvas canvas;
    DrawAxes(canvas, 10000);
    const ResultFrame frame = FilledFrame(c.re, c.im);
    PlotSpectrum(canvas, frame.words);

    std::map<int, std::uint32_t> column;
    for (int y = 0; y < Canvas::Height; ++y) {
        const std::uint32_t pixel = PixelAt(canvas, 101, y);
        if (pixel == Red || pixel == Blue || pixel == Yellow) column[y] = pixel;
    }
    EXPECT_EQ(column, c.column);
    for (const auto& [y, colour] : c.column) {
        EXPECT_EQ(PixelAt(canvas, 48, y), colour) << "row " << y;
        EXPECT_EQ(PixelAt(canvas, 557, y), colour) << "row " << y;
        EXPECT_NE(PixelAt(canvas, 558, y), colour) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, PlotSpectrumTraceTest,
    testing::Values(TraceCase{"Zero", 0, 0, {{272, Blue}, {528, Yellow}}},
                    // 272 - 32767 / 128 = 16.0078: real on row 16, power 0 dB on row 16 above it.
                    TraceCase{"FullScaleReal", 32767, 0, {{16, Yellow}, {272, Blue}}},
                    // The smallest power, 2^-30, is -90.3 dB: row 478.
                    TraceCase{
                        "SmallestPositiveReal", 1, 0, {{271, Red}, {272, Blue}, {478, Yellow}}},
                    TraceCase{"SmallestNegativeReal", -1, 0, {{272, Blue}, {478, Yellow}}},
                    // A power of 2 is +3 dB: row 0, above the plot area.
                    TraceCase{"BothMostNegative", -32768, -32768, {{0, Yellow}, {528, Blue}}},
                    TraceCase{"BothFullScale", 32767, 32767, {{0, Yellow}, {16, Blue}}},
                    TraceCase{"HalfScale", -16384, 16384, {{31, Yellow}, {144, Blue}, {400, Red}}}),
    [](const testing::TestParamInfo<TraceCase>& info) { return info.param.name; });

TEST(PlotSpectrumTest, StrokesAboveThePlotAreaStayUntilTheNextDrawAxes) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    ResultFrame loud;
    loud.words[200] = loud.words[201] = -32768;  // bin 100 at x 248
    PlotSpectrum(canvas, loud.words);

    PixelSet above;
    for (const auto& [x, y] : PixelsOf(canvas, Yellow))
        if (y < 16) above.insert({x, y});
    ASSERT_FALSE(above.empty());
    EXPECT_TRUE(above.count({248, 0}));
    for (const auto& [x, y] : above) EXPECT_TRUE(x >= 246 && x < 250) << x << "," << y;

    const ResultFrame zero;
    PlotSpectrum(canvas, zero.words);
    PixelSet expected = above;
    for (int x = 48; x <= 557; ++x) expected.insert({x, 528});
    EXPECT_EQ(PixelsOf(canvas, Yellow), expected);

    DrawAxes(canvas, 10000);
    EXPECT_TRUE(PixelsOf(canvas, Yellow).empty());
}

struct ReadoutCase {
    int x, y, sampleRate;
    const char* text;
};

TEST(FrequencyReadoutTest, ShowsTheFrequencyInsideThePlotAndNothingOutside) {
    const ReadoutCase cases[] = {
        {48, 272, 10000, "0Hz"},       {559, 272, 10000, "4990Hz"},   {49, 272, 10000, "9Hz"},
        {303, 16, 10000, "2490Hz"},    {303, 527, 10000, "2490Hz"},   {559, 100, 1000, "499Hz"},
        {559, 100, 100000, "49902Hz"}, {304, 300, 100000, "25000Hz"}, {560, 300, 10000, ""},
        {47, 300, 10000, ""},          {300, 528, 10000, ""},         {300, 15, 10000, ""},
        {560, 528, 10000, ""},         {-1, -1, 10000, ""},
    };
    for (const ReadoutCase& c : cases)
        EXPECT_EQ(FrequencyReadout(c.x, c.y, c.sampleRate), c.text)
            << c.x << "," << c.y << " at " << c.sampleRate;
}

}  // namespace
