// SPDX-License-Identifier: MIT
// A tone in white noise, where the noise dominates everything but the tone and the true
// SNR is known from the samples themselves: the noise under DC's, the fundamental's and the
// harmonics' lobes has to be counted, not dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "dsp/tables.h"
#include "measure/lobe.h"
#include "measure/measure.h"
#include "measure/window_levels.h"

namespace {

constexpr int Frames = 64;
constexpr int ToneBin = 40;          // harmonics at 80 .. 240, all lobes apart
constexpr double Amplitude = 0.25;   // -12 dBFS
constexpr double NoiseLimit = 0.02;  // uniform within +-0.02: SNR 10 log10(0.03125 / 1.33e-4)

// The mean power of Frames windowed frames on the plot's scale, |sum x w e^-i.. / 512|^2
// (the board's 1/512 and w = word / 32768), from a direct transform in long double; and
// the windowed tone's and noise's energies summed over the same samples, whose ratio is
// the true SNR.
struct NoisyTone {
    explicit NoisyTone(int windowKind) {
        bool dirty = false;
        MakeWindowTable(windowKind, window, dirty);
        long double c[512], sn[512];
        for (int n = 0; n < 512; ++n) {
            c[n] = std::cos(2 * std::numbers::pi_v<long double> * n / 512);
            sn[n] = std::sin(2 * std::numbers::pi_v<long double> * n / 512);
        }
        std::mt19937 random(1241);
        for (int f = 0; f < Frames; ++f) {
            double x[512];
            for (int n = 0; n < 512; ++n) {
                const double w = window[n] / 32768.0;
                const double tone =
                    Amplitude * std::cos(2 * std::numbers::pi * ToneBin * n / 512 + f);
                const double noise = NoiseLimit * (2.0 * random() / 4294967296.0 - 1);
                toneEnergy += tone * w * tone * w;
                noiseEnergy += noise * w * noise * w;
                x[n] = (tone + noise) * w;
            }
            for (int k = 0; k < 256; ++k) {
                long double re = 0, im = 0;
                for (int n = 0; n < 512; ++n) {
                    re += x[n] * c[k * n % 512];
                    im -= x[n] * sn[k * n % 512];
                }
                power[k] += static_cast<double>((re * re + im * im) / (512.0L * 512));
            }
        }
        for (double& p : power) p /= Frames;
    }
    std::int16_t window[512];
    double power[256] = {};
    double toneEnergy = 0, noiseEnergy = 0;
};

TEST(NoiseTest, SnrOfAToneInWhiteNoiseIsTheTrueOneThroughEveryWindow) {
    for (const int kind : {Rectangular, Hanning, Hamming, Gaussian}) {
        SCOPED_TRACE(testing::Message() << "window " << kind);
        const NoisyTone t(kind);
        const double trueSnr = 10 * std::log10(t.toneEnergy / t.noiseEnergy);
        MeasureSettings s;
        s.lobe = MainLobeHalfWidth(t.window);
        s.fullScalePowerDb = LevelsOfWindow(t.window).fullScalePowerDb;
        const Measurement m = MeasurePowers(t.power, s);
        ASSERT_EQ(m.fundamentalBin, ToneBin);
        EXPECT_NEAR(m.snrDb, trueSnr, 0.1);
        // No distortion: the harmonics' lobes hold noise, which SINAD counts once.
        EXPECT_NEAR(m.sinadDb, trueSnr, 0.1);
        // Referred to full scale, 12.04 dB above the tone.
        EXPECT_NEAR(m.enobBits, (trueSnr - 1.76 - 20 * std::log10(Amplitude)) / 6.02, 0.1 / 6.02);
    }
}

// The noise's variance s^2 against a full-scale sine's power 1/2, spread over 0 .. fs/2.
TEST(NoiseTest, NoiseDensityAndBandPowerAreTheNoisesOwnThroughEveryWindow) {
    constexpr int Rate = 10000;
    for (const int kind : {Rectangular, Hanning, Hamming, Gaussian, FlatTop, BlackmanHarris}) {
        SCOPED_TRACE(testing::Message() << "window " << kind);
        const NoisyTone t(kind);
        double squares = 0;
        for (const std::int16_t w : t.window) squares += (w / 32768.0) * (w / 32768.0);
        const double variance = t.noiseEnergy / (Frames * squares);
        const double noiseDbfs = 10 * std::log10(variance / 0.5);
        MeasureSettings s;
        s.sampleRate = Rate;
        s.lobe = MainLobeHalfWidth(t.window);
        s.fullScalePowerDb = LevelsOfWindow(t.window).fullScalePowerDb;
        const Measurement m = MeasurePowers(t.power, s);
        EXPECT_NEAR(m.noiseDensityDbfsHz, noiseDbfs - 10 * std::log10(Rate / 2.0), 0.1);
        // The tone's lobe holds the tone, 12.04 dB below full scale; 50 bins of noise hold
        // 50/256 of it.
        EXPECT_NEAR(BandPowerDbfs(t.power, ToneBin - s.lobe, ToneBin + s.lobe, s.fullScalePowerDb),
                    20 * std::log10(Amplitude), 0.05);
        EXPECT_NEAR(BandPowerDbfs(t.power, 100, 149, s.fullScalePowerDb),
                    noiseDbfs + 10 * std::log10(50 / 256.0), 0.25);
    }
}

}  // namespace
