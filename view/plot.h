// The spectrum view: axes with grid and labels, the three traces of a result frame,
// and the frequency read-out under the mouse.
#pragma once

#include <QString>
#include <cstdint>

class Canvas;

// Paints the whole image: background, grid and labels for sampleRate (Hz).
void DrawAxes(Canvas& canvas, int sampleRate);
// Repaints the plot area and the grid, then the real, imaginary and power traces of
// frame (256 bins as real, imaginary word pairs).
void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512]);
// The text of the frequency read-out for the pointer at (x, y) in image pixels:
// "<f>Hz" inside the plot area, empty outside.
QString FrequencyReadout(int x, int y, int sampleRate);
