// SPDX-License-Identifier: MIT
// The spectrum view: axes with grid and labels, the three traces of a result frame,
// and the frequency read-out under the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "view/canvas.h"

// The plot area in image pixels: x from 48 to 560, y from 16 to 528, 512 x 512.
constexpr int PlotLeft = 48;
constexpr int PlotTop = 16;
constexpr int PlotRight = 560;
constexpr int PlotBottom = 528;
constexpr int PlotSize = 512;
// What PlotSpectrum can change: the plot area, and above it up to the top edge, which a
// power trace over 0 dB reaches; the labels in the margins stay as they are.
constexpr Rect PlotRepaintRect{PlotLeft, 0, PlotSize, PlotBottom + 1};

// Paints the whole image: background, grid and labels for sampleRate (Hz).
void DrawAxes(Canvas& canvas, int sampleRate);
// Repaints the plot area and the grid, then the real, imaginary and power traces of
// frame (256 bins as real, imaginary word pairs).
void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512]);

// Traces of the window's analysis features: 256 bin powers each (BinPower's scale), or
// null.
struct PlotOverlay {
    // Shown by the power trace in place of the frame's own powers: the average.
    const double* power = nullptr;
    // The held peaks, a green trace drawn just under the power trace.
    const double* peak = nullptr;
    // The held minimum, an orange trace under the peaks.
    const double* minimum = nullptr;
    // A reference trace, grey, under every other trace.
    const double* reference = nullptr;
    // The power trace minus the reference, 256 values in dB (not powers), drawn last with
    // 0 dB on the plot's middle line and the power trace's dB per pixel.
    const double* differenceDb = nullptr;
};
// PlotSpectrum with the overlay; with both null the pixels are PlotSpectrum's own.
void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512], const PlotOverlay& overlay);
// Row of the power trace for a bin power: 0 dB at y 16, 5.12 pixels per dB, 528 for 0.
int PowerRow(double power);
// Row of the difference trace for a difference in dB, with rangeDb dB over the plot's
// height: 0 dB on the middle line, kept inside the plot area.
int DifferenceRow(double db, int rangeDb);

// The level axis's labels: the plot's dB moved by offsetDb and named unit. The default
// is the plot's own scale, "dB" and no shift.
struct LevelAxis {
    double offsetDb = 0;
    std::string_view unit = "dB";
    bool Plain() const { return offsetDb == 0 && unit == "dB"; }
};
// The label of a level axis line at plotDb: a whole number where the shift is whole, else
// with one decimal (every label of the axis alike).
std::string LevelAxisLabel(int plotDb, const LevelAxis& axis);
// The text of the frequency read-out for the pointer at (x, y) in image pixels:
// "<f>Hz" inside the plot area, empty outside (UTF-8).
std::string FrequencyReadout(int x, int y, int sampleRate);
