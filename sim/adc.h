// SPDX-License-Identifier: MIT
// The A/D converter and the analog signal on its input.
//
// The signal is a fixed function of the board's time, so frames taken one after the
// other continue it without a seam:
//   a 1250 Hz sine at amplitude 0.5 (-6 dB of full scale),
//   a 3125 Hz sine at amplitude 0.05 (-26 dB of full scale),
//   and a deterministic noise floor, uniform within +-0.02, drawn from the sample time.
#pragma once

#include <cstdint>

namespace sim {

inline constexpr std::int64_t kToneAHz = 1250;
inline constexpr double kToneAAmplitude = 0.5;
inline constexpr std::int64_t kToneBHz = 3125;
inline constexpr double kToneBAmplitude = 0.05;
inline constexpr double kNoiseAmplitude = 0.02;

// The converter's clock is 100 kHz divided by (code + 1): one sample every
// (code + 1) * 10 us.
constexpr std::int64_t SamplePeriodNs(int code) {
    return (static_cast<std::int64_t>(code & 0x7F) + 1) * 10000;
}

// The analog input at board time tNs (>= 0), in full-scale units.
double AnalogInput(std::int64_t tNs);
// The converter's 16-bit word for that input: rounded to nearest, saturated.
std::int16_t ConvertSample(std::int64_t tNs);

inline constexpr int kFrameSamples = 512;
// One frame: samples[i] = ConvertSample(startNs + i * periodNs), word for word.
void ConvertFrame(std::int64_t startNs, std::int64_t periodNs,
                  std::int16_t (&samples)[kFrameSamples]);

}  // namespace sim
