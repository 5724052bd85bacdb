// The level read-out: a small label near the pointer over the plot with the bin under
// it, the bin's centre frequency and its level in dB.
#pragma once

#include <QString>

// The label's text for the pointer at (x, y) in image pixels, empty outside the plot
// area. power (the power trace's 256 bin powers) and peak (the held ones) add a line
// each where they are given.
QString LevelReadout(int x, int y, int sampleRate, const double* power, const double* peak);
