// SPDX-License-Identifier: MIT
// The feature marker: a short text in the margin above the plot, right-aligned to the
// plot's right edge, away from the level labels on the left and the frequency labels
// below.
#pragma once

#include <string_view>

class Canvas;

// Clears the margin above the plot (x 48 to the image's right edge, y 0 to 15) and
// writes text (UTF-8) there, in white; an empty text only clears.
void DrawMarkers(Canvas& canvas, std::string_view text);
