// SPDX-License-Identifier: MIT
// A result frame as the board returns it for a Hann-windowed sine with some noise on the
// input: the 512-point transform scaled by 1/512, bins 0..255 as Q15 word pairs. Used by
// the rendering tool, the tests and the benchmark as a realistic frame.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/q15.h"

inline void MakeSineResultFrame(double cyclesPerFrame, double amplitude, double noise,
                                std::int16_t (&frame)[512]) {
    constexpr double Pi = 3.14159265358979323846;
    double input[512];
    std::uint32_t state = 12345;
    for (int n = 0; n < 512; ++n) {
        state = state * 1103515245u + 12345u;
        const double uniform = static_cast<double>((state >> 8) & 0xffff) / 65536.0 - 0.5;
        const double hann = 0.5 - 0.5 * std::cos(2 * Pi * n / 512);
        input[n] =
            hann * (amplitude * std::sin(2 * Pi * cyclesPerFrame * n / 512) + 2 * noise * uniform);
    }
    for (int k = 0; k < 256; ++k) {
        double re = 0, im = 0;
        for (int n = 0; n < 512; ++n) {
            const double angle = -2 * Pi * k * n / 512;
            re += input[n] * std::cos(angle);
            im += input[n] * std::sin(angle);
        }
        frame[2 * k] = ToQ15(re / 512);
        frame[2 * k + 1] = ToQ15(im / 512);
    }
}
