// SPDX-License-Identifier: MIT
// The spectrum plot zoomed: a span of the 0 .. fs/2 axis and a range of levels. The
// full view is the plot as it has always been, pixel for pixel; a zoomed view stretches
// the traces over the plot area and labels the axes with what they now show.
#pragma once

#include <cstdint>
#include <string>

#include "view/canvas.h"
#include "view/plot.h"

struct PlotView {
    // The bins shown, firstBin .. firstBin + bins - 1; bins is 256 / 2^n, at least 8.
    int firstBin = 0;
    int bins = 256;
    // The power trace's levels: topDb at the plot's top, topDb - rangeDb at its bottom.
    int topDb = 0;
    int rangeDb = 100;

    bool Full() const { return firstBin == 0 && bins == 256 && topDb == 0 && rangeDb == 100; }
    friend bool operator==(const PlotView&, const PlotView&) = default;
};

inline constexpr int MinZoomBins = 8;
// The level ranges a zoom steps through, widest first.
inline constexpr int ZoomRangesDb[] = {100, 50, 20, 10};

// DrawAxes, PlotSpectrum and FrequencyReadout for a view; the full view calls them.
// A level axis other than the plain one relabels the level lines and names its unit.
void DrawAxes(Canvas& canvas, int sampleRate, const PlotView& view, const LevelAxis& axis = {});
void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512], const PlotOverlay& overlay,
                  const PlotView& view);
std::string FrequencyReadout(int x, int y, int sampleRate, const PlotView& view);

// Where bin k stands across the plot (it may lie outside it), and the bin under x, -1
// outside the plot area.
int ViewBinX(int bin, const PlotView& view);
int ViewBinAt(int x, const PlotView& view);
// Row of the power trace for a bin power, kept inside the plot area when zoomed.
int ViewPowerRow(double power, const PlotView& view);
