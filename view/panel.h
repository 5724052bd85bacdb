// SPDX-License-Identifier: MIT
// What the measurements draw over the plot: the panel of figures in the plot's top right
// corner and the markers on the power trace with their read-outs in its top left corner.
#pragma once

#include <string_view>

class Canvas;

// The width of the widest line of text (UTF-8 lines), for DrawPanel.
int PanelTextWidth(const Canvas& canvas, std::string_view text);
// A black box with a grey border in the plot's top right corner, text in white inside
// it; width is PanelTextWidth's, worked out once for a text drawn with every frame.
void DrawPanel(Canvas& canvas, std::string_view text, int width);
// Marker number (1 or 2) at (x, y): a small triangle pointing down at the point, its
// number above it, and label on line number - 1 of the plot's top left corner. x
// outside the plot draws only the label.
void DrawPlotMarker(Canvas& canvas, int number, int x, int y, std::string_view label);
