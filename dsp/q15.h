// SPDX-License-Identifier: MIT
// The Q15 word: a signed 16-bit two's-complement v standing for v / 32768.
#pragma once

#include <cstdint>

// Truncates toward zero; saturates at 32767 for x >= 1 and at -32768 below -1 and for NaN.
std::int16_t ToQ15(double x);
// Exactly v / 32768.
double FromQ15(std::int16_t v);
