// SPDX-License-Identifier: MIT
#include "view/markers.h"

#include "view/canvas.h"
#include "view/plot.h"

void DrawMarkers(Canvas& canvas, std::string_view text) {
    canvas.SetBrushColor(Color{0, 0, 0});
    // The whole strip is blacked out, so a longer earlier text leaves nothing behind.
    canvas.FillRect(PlotLeft, 0, canvas.ImageWidth(), PlotTop);
    if (text.empty()) return;
    canvas.SetFontColor(Color{255, 255, 255});
    // TextOut ends at x plus the width, so the text ends at PlotRight.
    canvas.TextOut(PlotRight - canvas.TextWidth(text), 1, text);
}
