// SPDX-License-Identifier: MIT
// The power of a result bin and its level in dB, as the spectrum plot and the frame
// files give them.
#pragma once

#include <cstdint>

// (re^2 + im^2) / 2^30 for the raw Q15 words of a bin: exact in a double.
double BinPower(std::int16_t realWord, std::int16_t imagWord);
// 10 log10(power), computed in long double and rounded once to double; -infinity for a
// power of 0.
double PowerDb(double power);
