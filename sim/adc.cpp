// SPDX-License-Identifier: MIT
#include "sim/adc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace sim {
namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

// sin(2 pi f t) with the phase reduced exactly in integers, so that the tone stays
// clean however long the board has been running.
double Tone(std::int64_t hz, std::int64_t tNs) {
    const std::int64_t cycles = (hz * (tNs % kNsPerSecond)) % kNsPerSecond;
    return std::sin(2.0 * std::numbers::pi * static_cast<double>(cycles) /
                    static_cast<double>(kNsPerSecond));
}

// A 64-bit mix of the sample time (splitmix64's finaliser), mapped to [-1, 1).
double Noise(std::int64_t tNs) {
    std::uint64_t z = static_cast<std::uint64_t>(tNs) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

std::int16_t Quantise(double input) {
    const double v = std::round(input * 32768.0);
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<std::int16_t>(v);
}

// A tone sampled every periodNs repeats its phase after a whole number of samples:
// the phase advances by hz * periodNs ns-cycles per sample, modulo one cycle (1e9). The
// table holds the tone at the first samples of a frame, one entry per distinct phase.
struct ToneTable {
    ToneTable(std::int64_t hz, std::int64_t startNs, std::int64_t periodNs) {
        const std::int64_t step = (hz * (periodNs % kNsPerSecond)) % kNsPerSecond;
        const std::int64_t repeat = kNsPerSecond / std::gcd(step, kNsPerSecond);
        length = static_cast<int>(std::min<std::int64_t>(repeat, kFrameSamples));
        for (int i = 0; i < length; ++i) value[i] = Tone(hz, startNs + i * periodNs);
    }
    double operator[](int i) const { return value[i % length]; }

    int length;
    double value[kFrameSamples];
};

}  // namespace

double AnalogInput(std::int64_t tNs) {
    return kToneAAmplitude * Tone(kToneAHz, tNs) + kToneBAmplitude * Tone(kToneBHz, tNs) +
           kNoiseAmplitude * Noise(tNs);
}

std::int16_t ConvertSample(std::int64_t tNs) {
    return Quantise(AnalogInput(tNs));
}

void ConvertFrame(std::int64_t startNs, std::int64_t periodNs,
                  std::int16_t (&samples)[kFrameSamples]) {
    // The same sum as AnalogInput, term for term, so every word equals ConvertSample's;
    // only each distinct tone phase is computed once (80 and 32 of them on the 10 us grid).
    const ToneTable a(kToneAHz, startNs, periodNs);
    const ToneTable b(kToneBHz, startNs, periodNs);
    for (int i = 0; i < kFrameSamples; ++i) {
        const std::int64_t t = startNs + i * periodNs;
        samples[i] =
            Quantise(kToneAAmplitude * a[i] + kToneBAmplitude * b[i] + kNoiseAmplitude * Noise(t));
    }
}

}  // namespace sim
