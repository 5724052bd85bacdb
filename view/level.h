// SPDX-License-Identifier: MIT
// The level read-out: a small label near the pointer over the plot with the bin under
// it, the bin's centre frequency and its level in dB.
#pragma once

#include <string>

#include "view/plot.h"

// The label's text (UTF-8, one line each) for the pointer at (x, y) in image pixels,
// empty outside the plot area. power (the power trace's 256 bin powers) and peak (the
// held ones) add a line each where they are given.
std::string LevelReadout(int x, int y, int sampleRate, const double* power, const double* peak);

// The traces the label reads, each 256 values or null: powers, and the difference in dB.
struct LevelTraces {
    const double* power = nullptr;
    const double* peak = nullptr;
    const double* minimum = nullptr;
    const double* reference = nullptr;
    const double* differenceDb = nullptr;
};
// The same for every trace given, levels on axis's scale (the difference stays in dB).
std::string LevelReadout(int x, int y, int sampleRate, const LevelTraces& traces,
                         const LevelAxis& axis);

// value with one decimal, as the window's number texts have it: an exact half rounds
// away from zero (0.25 gives "0.3", -0.25 "-0.3").
std::string FixedOneDecimal(double value);
