// SPDX-License-Identifier: MIT
// The main lobe of a window's spectrum, in bins of the 512-point transform.
#pragma once

#include <cstdint>

inline constexpr int MaxLobe = 8;

// The half-width of the main lobe of the 512 window coefficients: the first local
// minimum of the magnitude of their transform, looked at every 1/16 bin from 0 to
// MaxLobe, rounded to the nearest bin (1 for the rectangular window, 2 for Hanning and
// Hamming, 6 for the Gaussian). MaxLobe when there is none. Costs about 70k
// multiply-adds: call it when the window changes, not per frame.
int MainLobeHalfWidth(const std::int16_t (&window)[512]);
