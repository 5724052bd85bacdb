// SPDX-License-Identifier: MIT
#include "view/panel.h"

#include <algorithm>
#include <string>

#include "view/canvas.h"
#include "view/plot.h"

namespace {

constexpr Color Black{0, 0, 0};
constexpr Color Gray{128, 128, 128};
constexpr Color White{255, 255, 255};
constexpr Color MarkerColours[2] = {{0, 255, 255}, {255, 0, 255}};
constexpr int Margin = 4;

}  // namespace

int PanelTextWidth(const Canvas& canvas, std::string_view text) {
    int width = 0;
    // With <= a trailing newline or an empty text still counts one empty line; at = end + 1 then
    // passes the size and ends the loop.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        width = std::max(width, canvas.TextWidth(text.substr(at, end - at)));
        at = end + 1;
    }
    return width;
}

void DrawPanel(Canvas& canvas, std::string_view text, int width) {
    // This counts lines the same way as the loops: newlines plus one.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    // TextHeight ignores its text, so every line takes the font's height.
    const int lineHeight = canvas.TextHeight("0");
    const int right = PlotRight - 2, top = PlotTop + 2;
    const int left = right - width - 2 * Margin;
    const int bottom = top + lines * lineHeight + 2 * Margin;
    canvas.SetBrushColor(Gray);
    // Grey one pixel beyond the box, then black inside it: the order leaves a one-pixel grey
    // border.
    canvas.FillRect(left - 1, top - 1, right + 1, bottom + 1);
    canvas.SetBrushColor(Black);
    canvas.FillRect(left, top, right, bottom);
    canvas.SetFontColor(White);
    int y = top + Margin;
    for (std::size_t at = 0; at <= text.size(); y += lineHeight) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        // TextOut paints each line's box in the black brush, so lines blend into the panel.
        canvas.TextOut(left + Margin, y, text.substr(at, end - at));
        at = end + 1;
    }
}

void DrawPlotMarker(Canvas& canvas, int number, int x, int y, std::string_view label) {
    // Any number other than 2 takes the first colour.
    const Color colour = MarkerColours[number == 2 ? 1 : 0];
    canvas.SetPenColor(colour);
    if (x >= PlotLeft && x < PlotRight) {
        y = std::clamp(y, PlotTop + 14, PlotBottom);
        // Each row leaves its end pixel, so the rows are 9, 7, 5, 3 and 1 pixels wide, the tip at
        // (x, y - 2).
        for (int row = 0; row < 5; ++row) {
            canvas.MoveTo(x - 4 + row, y - 6 + row);
            canvas.LineTo(x + 5 - row, y - 6 + row);
        }
        const std::string name = std::to_string(number);
        canvas.SetBrushColor(Black);
        canvas.SetFontColor(colour);
        // The number is centred on x, 20 rows above the point.
        canvas.TextOut(x - canvas.TextWidth(name) / 2, y - 20, name);
    }
    canvas.SetBrushColor(Black);
    canvas.SetFontColor(colour);
    // Marker 1's label sits at PlotTop + 2 and marker 2's one line lower; it is drawn even when x
    // is outside the plot.
    canvas.TextOut(PlotLeft + 4, PlotTop + 2 + (number - 1) * canvas.TextHeight("0"), label);
}
