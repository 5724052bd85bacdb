// SPDX-License-Identifier: MIT
// The FFT design's arithmetic: a 512-point radix-2 decimation-in-time transform in
// 16-bit fixed point, as the FPGA computes it.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

inline constexpr int kPoints = 512;
inline constexpr int kInputWords = 1024;  // 512 complex samples, (re, im) pairs
inline constexpr int kOutputWords = 512;  // 256 complex bins, (re, im) pairs
inline constexpr int kCoefWords = 1024;   // 256 twiddle pairs, then 512 window words
inline constexpr int kWindowOffset = 512;

// Nine-bit bit reversal of 0..511.
constexpr int Reverse9(int j) {
    int r = 0;
    for (int b = 0; b < 9; ++b) {
        if (j & (1 << b)) r |= 1 << (8 - b);
    }
    return r;
}

// input: complex sample i of time order at complex index Reverse9(i) (words 2c, 2c + 1).
// coef: twiddle k = (cos, sin) of -2 pi k / 512 at words 2k, 2k + 1; window i at 512 + i.
// output: bins 0..255 as (re, im) pairs.
//
// Every sample is first multiplied by its window word; each butterfly multiplies by the
// stored twiddle, and each of the nine stages halves its sums, so the result is the DFT
// divided by 512. The windowed sample is rounded to 16 bits; a butterfly keeps its
// twiddle product at full width and rounds once, when it halves; every rounding is to
// nearest with ties to even, and every stage saturates to 16 bits.
void TransformFrame(std::span<const std::uint16_t, kInputWords> input,
                    std::span<const std::uint16_t, kCoefWords> coef,
                    std::span<std::uint16_t, kOutputWords> output);

}  // namespace sim
