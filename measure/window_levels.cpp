// SPDX-License-Identifier: MIT
#include "measure/window_levels.h"

#include <cmath>

WindowLevels LevelsOfWindow(const std::int16_t (&window)[512]) {
    // Both sums are exact in 64 bits: at most 512 * 2^15 and 512 * 2^30.
    std::int64_t sum = 0, squares = 0;
    for (const std::int16_t w : window) {
        sum += w;
        squares += static_cast<std::int64_t>(w) * w;
    }
    // The word sum is scaled by 2^-24, which is 1/512 for the mean and 1/32768 for Q15, and the
    // squares by 2^-39.
    const long double gain = std::ldexp(static_cast<long double>(sum), -9 - 15);
    const long double meanSquare = std::ldexp(static_cast<long double>(squares), -9 - 30);
    WindowLevels levels;
    levels.coherentGain = static_cast<double>(gain);
    // For a constant window of words 16384, the gain is 0.5 and the mean square 0.25, so this is 1
    // bin.
    levels.noiseBandwidthBins = static_cast<double>(meanSquare / (gain * gain));
    // For that window this is 20 log10(0.25) = -12.04 dB.
    levels.fullScaleDb = static_cast<double>(20 * std::log10(gain / 2));
    levels.fullScalePowerDb = static_cast<double>(10 * std::log10(meanSquare / 4));
    return levels;
}
