// SPDX-License-Identifier: MIT
// Bit-reverse, twiddle and window tables, and the coefficient image they form.
#pragma once

#include <cstdint>

// The double nearest 3.1415926535897; every angle of the tables and test waveforms uses it.
constexpr double PI = 3.1415926535897;

// The window group's four, then the two windows for measuring that the menu offers.
enum WindowKind {
    Rectangular = 0,
    Hanning = 1,
    Hamming = 2,
    Gaussian = 3,
    FlatTop = 4,
    BlackmanHarris = 5,
};
inline constexpr int WindowKindCount = 6;

// Twiddle (256 pairs, cosine first) directly followed by Window (512 coefficients):
// one contiguous block of 1024 words that goes to the board's MEM_COEF as it stands.
struct CoefficientImage {
    std::int16_t Twiddle[512];
    std::int16_t Window[512];
    const std::int16_t* Words() const { return Twiddle; }
};
static_assert(sizeof(CoefficientImage) == 1024 * sizeof(std::int16_t));

void MakeBitReverseTable(std::int32_t (&bitReverse)[512]);
void MakeTwiddleTable(std::int16_t (&twiddle)[512]);
// Builds the window for windowKind; an index outside 0..5 (no item of the group
// selected) leaves the table as it is. Sets windowDirty in every case.
void MakeWindowTable(int windowKind, std::int16_t (&window)[512], bool& windowDirty);

// The tables a run starts from: the bit-reverse table, the twiddle table and the window
// for windowKind in the coefficient image. Sets windowDirty, so the first pass writes the
// image to the board.
void MakeRunTables(int windowKind, std::int32_t (&bitReverse)[512], CoefficientImage& image,
                   bool& windowDirty);
