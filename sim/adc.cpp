#include "sim/adc.h"

#include <cmath>
#include <numbers>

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

}  // namespace

double AnalogInput(std::int64_t tNs) {
    return kToneAAmplitude * Tone(kToneAHz, tNs) + kToneBAmplitude * Tone(kToneBHz, tNs) +
           kNoiseAmplitude * Noise(tNs);
}

std::int16_t ConvertSample(std::int64_t tNs) {
    const double v = std::round(AnalogInput(tNs) * 32768.0);
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<std::int16_t>(v);
}

}  // namespace sim
