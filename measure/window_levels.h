// SPDX-License-Identifier: MIT
// What a window does to a sine's level, from the 512 Q15 coefficients that go to the
// board. Full scale is a sine of amplitude 1.0 (32768 in Q15) on a bin: the level
// dBFS is referred to and the one ENOB is referred to.
#pragma once

#include <cstdint>

struct WindowLevels {
    double coherentGain;        // sum w / 512, w = word / 32768
    double noiseBandwidthBins;  // ENBW: 512 sum w^2 / (sum w)^2
    // A full-scale sine on a bin, on the plot's scale: its own bin's level,
    // 20 log10(coherentGain / 2) ...
    double fullScaleDb;
    // ... and its power summed over all bins of its lobe, 10 log10(sum w^2 / 512 / 4),
    // what MeasureFrame's fundamentalDb reads for it (between bins too).
    double fullScalePowerDb;
};

WindowLevels LevelsOfWindow(const std::int16_t (&window)[512]);
