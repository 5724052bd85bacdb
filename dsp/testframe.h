// SPDX-License-Identifier: MIT
// Synthetic test waveforms written as bit-reversed 512-sample complex frames.
#pragma once

#include <cstdint>

enum InputSource { AdConverter = 0, Sine = 1, Pwm = 2, Triangle = 3, Am = 4, Fm = 5, Noise = 6 };

// The pseudo-random generator of the Noise source; one state for the whole program.
int Rand15();

// Fills all 1024 words of frame: waveform sample i as the real part of complex
// sample bitReverse[i], every imaginary word 0. n is the frame number of the run.
void MakeTestFrame(int inputSource, const std::int32_t (&bitReverse)[512],
                   std::int16_t (&frame)[1024], std::int32_t n);
