// SPDX-License-Identifier: MIT
#include "view/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/view/pixels.h"

namespace {

// A fresh canvas is 600 by 550, four bytes a pixel, and every pixel starts as 0xFFFFFFFF, opaque
// white.
TEST(CanvasTest, StartsWhiteWithOpaque32BitPixelsRowByRow) {
    Canvas canvas;
    EXPECT_EQ(canvas.ImageWidth(), 600);
    EXPECT_EQ(canvas.ImageHeight(), 550);
    EXPECT_EQ(Canvas::BytesPerLine, 600 * 4);
    EXPECT_EQ(PixelsOf(canvas, 0xFFFFFFFFu).size(), 600u * 550u);
    canvas.SetBrushColor(Color{0x12, 0x34, 0x56});
    canvas.FillRect(599, 1, 600, 2);
    // FillRect(599, 1, 600, 2) covers only x 599 on row 1, which sits at index 1 * 600 + 599 =
    // 1199, so rows are stored one after another; the colour packs as 0xFF, red, green, blue from
    // the top byte down.
    EXPECT_EQ(canvas.Pixels()[2 * 600 - 1], 0xFF123456u);
}

TEST(CanvasTest, FillRectPaintsLeftAndTopEdgesButNotRightAndBottom) {
    Canvas canvas;
    canvas.SetBrushColor(Color{255, 0, 0});
    // Right and bottom are exclusive: x 10 to 12 and y 20 to 21 give six pixels.
    canvas.FillRect(10, 20, 13, 22);
    EXPECT_EQ(PixelsOf(canvas, Red),
              (PixelSet{{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}));
}

TEST(CanvasTest, FillRectClipsToTheImageAndIgnoresEmptyOrInvertedRectangles) {
    Canvas canvas;
    canvas.SetBrushColor(Color{255, 0, 0});
    canvas.FillRect(30, 30, 30, 40);  // no width
    canvas.FillRect(50, 50, 40, 60);  // right left of left
    canvas.FillRect(50, 60, 60, 50);  // bottom above top
    EXPECT_TRUE(PixelsOf(canvas, Red).empty());

    // Negative corners clip to 0, leaving x 0 to 1 on row 0 only.
    canvas.FillRect(-5, -7, 2, 1);
    // A far corner clips to the last column and row, so only 598 and 599 on row 549 remain.
    canvas.FillRect(598, 549, 10000, 10000);
    EXPECT_EQ(PixelsOf(canvas, Red), (PixelSet{{0, 0}, {1, 0}, {598, 549}, {599, 549}}));
}

struct LineCase {
    std::string name;
    Point from, to;
    PixelSet pixels;
};

// Lets gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasLineTest : public testing::TestWithParam<LineCase> {};

// In every case the end point stays unpainted and the start point is painted, so a zero-length
// line paints nothing; the pen must still end on the end point.
TEST_P(CanvasLineTest, PaintsExactlyThesePixelsAndMovesThePen) {
    const LineCase& c = GetParam();
    Canvas canvas;
    canvas.SetPenColor(Color{0, 0, 0});
    canvas.MoveTo(c.from.x, c.from.y);
    canvas.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(PixelsOf(canvas, Black), c.pixels);
    EXPECT_EQ(canvas.PenPos(), c.to);
}

// In the FarAway case the far end lies close to INT_MIN, so the full span is about 2^31 columns,
// yet only columns 0 to 5 on row 3 may be painted. The name lambda turns each case name into the
// test name, so case names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lines, CanvasLineTest,
    testing::Values(
        LineCase{"ZeroLength", {7, 7}, {7, 7}, {}},
        LineCase{
            "LeftwardsLikeAHorizontalGridLine", {5, 3}, {1, 3}, {{5, 3}, {4, 3}, {3, 3}, {2, 3}}},
        LineCase{"UpwardsLikeAVerticalGridLine", {2, 6}, {2, 3}, {{2, 6}, {2, 5}, {2, 4}}},
        LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        // A trace step: two pixels right, five down; x takes the nearest column per row.
        LineCase{
            "SteepDown", {10, 10}, {12, 15}, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}}},
        LineCase{
            "SteepUpBack", {12, 15}, {10, 10}, {{12, 15}, {12, 14}, {11, 13}, {11, 12}, {10, 11}}},
        // The pixel halfway up stays on the row of the start point, in both directions.
        LineCase{"TieForwards", {0, 0}, {2, 1}, {{0, 0}, {1, 0}}},
        LineCase{"TieBackwards", {2, 1}, {0, 0}, {{2, 1}, {1, 1}}},
        LineCase{"EnteringFromTheLeft", {-10, 5}, {3, 5}, {{0, 5}, {1, 5}, {2, 5}}},
        LineCase{"LeavingAtTheBottomRight",
                 {597, 547},
                 {603, 553},
                 {{597, 547}, {598, 548}, {599, 549}}},
        // Clipped lines keep the rounding of the whole line.
        LineCase{"ClippedTieAtTheLeftEdge", {-2, 0}, {2, 2}, {{0, 1}, {1, 1}}},
        LineCase{
            "ClippedTieAtTheRightEdge", {597, 10}, {601, 12}, {{597, 10}, {598, 10}, {599, 11}}},
        LineCase{"WhollyOutside", {-10, -10}, {-1, -1}, {}},
        LineCase{
            "FarAway", {5, 3}, {INT_MIN + 1, 3}, {{5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(CanvasTest, AVeryLongSteepLineIsClippedToTheImage) {
    Canvas canvas;
    canvas.SetPenColor(Color{0, 0, 0});
    canvas.MoveTo(0, -1000000000);
    canvas.LineTo(2, 1000000000);
    // The line crosses the image at x 1, within a millionth of a pixel.
    PixelSet column;
    // The line from (0, -1e9) to (2, 1e9) passes x 1 at y 0 and moves only about 550 / 1e9 of a
    // pixel across the image, so each of rows 0 to 549 holds exactly (1, y).
    for (int y = 0; y < 550; ++y) column.insert({1, y});
    EXPECT_EQ(PixelsOf(canvas, Black), column);
}

TEST(CanvasTest, TextIsDrawnInTheFontColourOnTheBrushColourAndMovesThePen) {
    Canvas canvas;
    canvas.SetBrushColor(Color{255, 0, 0});
    canvas.SetFontColor(Color{0, 0, 255});
    const std::string text = "-100";
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    // The minus sign must add width, or the box check below would not catch a dropped glyph.
    ASSERT_GT(w, canvas.TextWidth("100"));
    ASSERT_GT(h, 0);

    canvas.TextOut(100, 200, text);
    // TextOut moves the pen right by the text's width and keeps its y.
    EXPECT_EQ(canvas.PenPos(), (Point{100 + w, 200}));
    // The box is exactly w x h from the given top left; the text inside it has two
    // colours only, as nothing is antialiased.
    int ink = 0;
    for (int y = 0; y < Canvas::Height; ++y) {
        for (int x = 0; x < Canvas::Width; ++x) {
            const bool inBox = x >= 100 && x < 100 + w && y >= 200 && y < 200 + h;
            const std::uint32_t pixel = PixelAt(canvas, x, y);
            if (!inBox) {
                ASSERT_EQ(pixel, White) << x << "," << y;
            } else if (pixel == Blue) {
                ++ink;
            } else {
                ASSERT_EQ(pixel, Red) << x << "," << y;
            }
        }
    }
    // More than ten font-coloured pixels show that glyphs were drawn, not just the brush box.
    EXPECT_GT(ink, 10);
}

TEST(CanvasTest, EmptyTextPaintsNothingAndLeavesThePenAtItsStart) {
    Canvas canvas;
    canvas.SetBrushColor(Color{255, 0, 0});
    // Empty text has zero width, so no box is filled.
    canvas.TextOut(30, 40, "");
    EXPECT_EQ(canvas.PenPos(), (Point{30, 40}));
    EXPECT_TRUE(PixelsOf(canvas, Red).empty());
}

TEST(CanvasTest, TextRunningOffTheImageIsClipped) {
    Canvas canvas;
    canvas.SetBrushColor(Color{255, 0, 0});
    const std::string text = "50000";
    // "50000" at (590, 545) runs past both the right and bottom edges.
    canvas.TextOut(590, 545, text);
    // The pen still advances by the full width, even past the image edge.
    EXPECT_EQ(canvas.PenPos(), (Point{590 + canvas.TextWidth(text), 545}));
    EXPECT_NE(PixelAt(canvas, 599, 549), White);
    // Column 589 lies left of the text's start, so it must stay white.
    EXPECT_EQ(PixelAt(canvas, 589, 549), White);
}

}  // namespace
