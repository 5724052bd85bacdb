// SPDX-License-Identifier: MIT
// The design's fixed-point transform against a double-precision DFT of the same
// windowed input, divided by 512.
#include "sim/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "tests/sim/cable.h"
#include "tests/sim/coef_image.h"

namespace {

using simtest::Rev9;
using Cx = std::complex<double>;

// The word is read as signed Q15: 0x8000 gives -1.0 and 0x7FFF gives 32767/32768, about 0.99997.
double Q(std::uint16_t w) {
    return static_cast<std::int16_t>(w) / 32768.0;
}

// Sample i is read from the word pair at 2*Rev9(i) (real, then imaginary), the same place the
// tests write it. It is multiplied by the window word at coef[512 + i], the upper half of the
// image. Only bins 0..255 are produced, each divided by 512. Reducing i*k mod 512 keeps the angle
// within one turn.
std::vector<Cx> ReferenceDft(const std::vector<std::uint16_t>& input,
                             const std::vector<std::uint16_t>& coef) {
    std::vector<Cx> x(512);
    for (int i = 0; i < 512; ++i) {
        const int c = Rev9(i);
        x[i] = Cx(Q(input[2 * c]), Q(input[2 * c + 1])) * Q(coef[512 + i]);
    }
    std::vector<Cx> out(256);
    for (int k = 0; k < 256; ++k) {
        Cx sum = 0;
        for (int i = 0; i < 512; ++i) {
            sum += x[i] * std::polar(1.0, -2.0 * std::numbers::pi * ((i * k) % 512) / 512.0);
        }
        out[k] = sum / 512.0;
    }
    return out;
}

// The largest difference, in LSB, over every real and imaginary word.
double MaxErrorLsb(const std::vector<std::uint16_t>& out, const std::vector<Cx>& ref) {
    double worst = 0;
    for (int k = 0; k < 256; ++k) {
        worst = std::max(worst, std::abs(Q(out[2 * k]) - ref[k].real()) * 32768.0);
        worst = std::max(worst, std::abs(Q(out[2 * k + 1]) - ref[k].imag()) * 32768.0);
    }
    return worst;
}

// The fixed-extent spans need input and coef to hold at least 1024 words each.
std::vector<std::uint16_t> Transform(const std::vector<std::uint16_t>& input,
                                     const std::vector<std::uint16_t>& coef) {
    std::vector<std::uint16_t> out(512);
    sim::TransformFrame(std::span<const std::uint16_t, 1024>(input.data(), 1024),
                        std::span<const std::uint16_t, 1024>(coef.data(), 1024),
                        std::span<std::uint16_t, 512>(out.data(), 512));
    return out;
}

// The generators get the sample index and the shared generator. A constant or tone ignores the
// generator, so only the noise signals consume it.
struct Signal {
    const char* name;
    double (*re)(int i, std::mt19937& rng);
    double (*im)(int i, std::mt19937& rng);
};

double Zero(int, std::mt19937&) {
    return 0;
}
double Noise(int, std::mt19937& rng) {
    return std::uniform_real_distribution<>(-1, 1)(rng);
}
// Scaled to 0.7 so that a complex sample stays within ±0.7 in each part.
double Noise07(int, std::mt19937& rng) {
    return 0.7 * Noise(0, rng);
}

const Signal kSignals[] = {
    {"full-scale sine on bin 37",
     [](int i, std::mt19937&) { return 0.99997 * std::sin(2 * std::numbers::pi * 37 * i / 512); },
     Zero},
    {"sine between bins",
     [](int i, std::mt19937&) { return 0.9 * std::sin(2 * std::numbers::pi * 100.4 * i / 512); },
     Zero},
    {"impulse", [](int i, std::mt19937&) { return i == 0 ? 0.99997 : 0.0; }, Zero},
    {"negative full-scale DC", [](int, std::mt19937&) { return -1.0; }, Zero},
    {"real noise", Noise, Zero},
    {"complex noise", Noise07, Noise07},
    {"small values", [](int i, std::mt19937&) { return ((i * 7) % 5 - 2) / 32768.0; }, Zero},
};

// The generator is seeded once with 7, so the noise is reproducible, though the Hanning pass draws
// different noise than the rectangular one. Samples are clamped to [-1, 0.99997], the range Q can
// return. Each worst error is also recorded as a test property.
TEST(Transform, WithinTwoLsbOfADoublePrecisionDft) {
    // Measured worst case over these signals: 1.7 LSB (full-scale sine, rectangular
    // window), from the twiddles' truncation and the rounding of nine halvings.
    constexpr double kBoundLsb = 2.0;
    std::mt19937 rng(7);
    for (simtest::Win win : {simtest::Win::Rectangular, simtest::Win::Hanning}) {
        const auto coef = simtest::CoefImage(win);
        for (const Signal& s : kSignals) {
            std::vector<std::uint16_t> input(1024);
            for (int i = 0; i < 512; ++i) {
                input[2 * Rev9(i)] = simtest::Trunc15(std::clamp(s.re(i, rng), -1.0, 0.99997));
                input[2 * Rev9(i) + 1] = simtest::Trunc15(std::clamp(s.im(i, rng), -1.0, 0.99997));
            }
            const double err = MaxErrorLsb(Transform(input, coef), ReferenceDft(input, coef));
            EXPECT_LE(err, kBoundLsb)
                << s.name << (win == simtest::Win::Hanning ? ", Hanning" : "");
            RecordProperty(std::string(s.name) + (win == simtest::Win::Hanning ? " hanning" : ""),
                           std::to_string(err));
        }
    }
}

// A unit sine on bin 64 has amplitude 0.5 in that bin after dividing by 512. Power is then 0.25,
// which is 10·log10(0.25) ≈ -6.02 dB. out[128] and out[129] hold bin 64's real and imaginary
// parts.
TEST(Transform, FullScaleSineLandsAbout6dBDown) {
    const auto coef = simtest::CoefImage(simtest::Win::Rectangular);
    std::vector<std::uint16_t> input(1024);
    for (int i = 0; i < 512; ++i) {
        input[2 * Rev9(i)] =
            simtest::Trunc15(0.99997 * std::sin(2 * std::numbers::pi * 64 * i / 512));
    }
    const auto out = Transform(input, coef);
    const double p = Q(out[128]) * Q(out[128]) + Q(out[129]) * Q(out[129]);
    EXPECT_NEAR(10 * std::log10(p), -6.02, 0.05);
}

// The whole path: coefficient image and frame written through USER1, a start on
// MEM_INPUT, the result read back, on both chains.
TEST(Transform, ThroughThePins) {
    // Runs once with the flash in the chain and once without, and tells User1Host which of the two
    // it drives.
    for (bool withXcf : {true, false}) {
        sim::SteppedClock clock;
        auto board = sim::MakeBoard(withXcf ? "xcf" : "fpga", clock);
        simtest::Cable cable(*board);
        simtest::User1Host host(cable, withXcf);
        cable.GoIdle();
        const auto coef = simtest::CoefImage(simtest::Win::Hanning);
        std::mt19937 rng(11);
        std::vector<std::uint16_t> input(1024);
        // Only the real words get noise; the imaginary words stay zero from the vector's
        // initialisation.
        for (int i = 0; i < 512; ++i) input[2 * Rev9(i)] = simtest::Trunc15(0.9 * Noise(i, rng));
        host.WriteBlock(3, 0, coef.data(), 1024);
        host.WriteBlock(0, 0, input.data(), 1024);
        host.Start(-1);
        EXPECT_GE(host.WaitDone(), 1);
        std::vector<std::uint16_t> out(512);
        host.ReadBlock(1, 0, out.data(), 512);
        EXPECT_LE(MaxErrorLsb(out, ReferenceDft(input, coef)), 2.0) << withXcf;
    }
}

}  // namespace
