// SPDX-License-Identifier: MIT
// Test-only access to the signal tables' module state and evaluation.
#pragma once

#include <cstdint>

// The Rand15 state as at program start.
void ResetRand15ForTest();

// MakeTestFrame with every sine taken in extended precision, without the quick first pass.
void MakeTestFrameWithExtendedSine(int inputSource, const std::int32_t (&bitReverse)[512],
                                   std::int16_t (&frame)[1024], std::int32_t n);
// Sets how near a truncation step the quick pass hands a sample to the extended sine
// (0.5 and above: every sample); a negative margin restores the program's 1e-7.
void SetScreenMarginForTest(double margin);
// Whether every value within margin of ToQ15's t = 32768 x truncates to the same word
// (false for x outside (-1, 1)).
bool ClearOfQ15Steps(double x, double margin);

// The same computations with every intermediate value held in double instead of long
// double, as a compiler whose long double is plain double evaluates them. Tests compare
// them with the extended-precision results where those must not depend on the precision.
std::int16_t ToQ15InDouble(double x);
void MakeTwiddleTableInDouble(std::int16_t (&twiddle)[512]);
void MakeWindowTableInDouble(int windowKind, std::int16_t (&window)[512]);
// Noise draws from Rand15 like MakeTestFrame.
void MakeTestFrameInDouble(int inputSource, const std::int32_t (&bitReverse)[512],
                           std::int16_t (&frame)[1024], std::int32_t n);
