// SPDX-License-Identifier: MIT
// The figures of the simulated converter's frames: a 1250 Hz tone at -6 dBFS, a 3125 Hz
// tone 20 dB below it, and a uniform noise floor within +-0.02 of full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>

#include "dsp/power.h"
#include "dsp/tables.h"
#include "measure/lobe.h"
#include "measure/measure.h"
#include "measure/units.h"
#include "measure/window_levels.h"
#include "sim/adc.h"
#include "sim/transform.h"

namespace {

// The board's results for Frames consecutive frames of the converter from board time 0 at
// rate code `code`, as the mean of their bin powers.
constexpr int Frames = 16;
void ConverterPower(int code, int windowKind, double (&power)[256], std::int16_t (&window)[512]) {
    CoefficientImage image{};
    MakeTwiddleTable(image.Twiddle);
    bool dirty = false;
    MakeWindowTable(windowKind, image.Window, dirty);
    std::memcpy(window, image.Window, sizeof window);
    std::uint16_t coef[1024];
    std::memcpy(coef, image.Words(), sizeof coef);
    std::fill(std::begin(power), std::end(power), 0.0);
    for (int f = 0; f < Frames; ++f) {
        std::int16_t samples[sim::kFrameSamples];
        sim::ConvertFrame(f * 512 * sim::SamplePeriodNs(code), sim::SamplePeriodNs(code), samples);
        std::uint16_t input[1024] = {}, out[512];
        for (int i = 0; i < 512; ++i)
            input[2 * sim::Reverse9(i)] = static_cast<std::uint16_t>(samples[i]);
        sim::TransformFrame(std::span<const std::uint16_t, 1024>(input),
                            std::span<const std::uint16_t, 1024>(coef),
                            std::span<std::uint16_t, 512>(out));
        for (int k = 0; k < 256; ++k) {
            power[k] += BinPower(static_cast<std::int16_t>(out[2 * k]),
                                 static_cast<std::int16_t>(out[2 * k + 1])) /
                        Frames;
        }
    }
}

// Where both tones fall clear of each other's lobes, the 3125 Hz tone is the strongest
// spur, 20 dB below the fundamental, and it is noise to SNR (it is no harmonic of 1250
// Hz): SNR and SINAD come out near 10 log10(0.125 / (0.00125 + 0.02^2 / 3)) = 19.59 dB,
// ENOB near 3.95 bits referred to full scale, 6.02 dB above the tone. The converter makes
// no harmonics: THD is the noise in their lobes. In one frame the noise under the spur
// moves SNR by a few tenths of a dB; the mean power of 16 frames holds it to about 0.1.
TEST(ConverterFiguresTest, TheQuieterToneIsTheSpurTwentyDbDown) {
    const struct {
        int code;
        int tone, spur;  // bins of 1250 Hz and 3125 Hz, aliased where fs/2 is below them
        std::initializer_list<int> windows;
    } cases[] = {
        {99,
         128,
         64,
         {Rectangular, Hanning, Hamming, Gaussian, FlatTop,
          BlackmanHarris}},  // 1 kHz: 250 and 125 Hz
        {49,
         192,
         224,
         {Rectangular, Hanning, Hamming, Gaussian, FlatTop,
          BlackmanHarris}},  // 2 kHz: 750 and 875 Hz
        {19,
         128,
         192,
         {Rectangular, Hanning, Hamming, Gaussian, FlatTop,
          BlackmanHarris}},  // 5 kHz: 1250 and 1875 Hz
        {9, 64, 160, {Rectangular, Hanning, Hamming, Gaussian, FlatTop, BlackmanHarris}},
        {4, 32, 80, {Rectangular, Hanning, Hamming, Gaussian, FlatTop, BlackmanHarris}},
        // 50 kHz: 1250 Hz lies at bin 12.8; the rectangular window leaks it across the
        // spectrum, and the Gaussian's lobe of +-6 bins around harmonic 2 (25.6) takes in
        // the spur at 32.
        {1, 13, 32, {Hanning, Hamming}},
    };
    for (const auto& c : cases) {
        for (const int w : c.windows) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << ", window " << w);
            std::int16_t window[512];
            double power[256];
            ConverterPower(c.code, w, power, window);
            MeasureSettings s;
            s.sampleRate = 100000 / (c.code + 1);
            s.lobe = MainLobeHalfWidth(window);
            const WindowLevels levels = LevelsOfWindow(window);
            s.fullScalePowerDb = levels.fullScalePowerDb;
            const Measurement m = MeasurePowers(power, s);
            // Amplitude 0.5 is 6.02 dB below full scale, through the board's own transform:
            // summed over the lobe wherever the tone lies, in its own bin where it lies on one.
            EXPECT_NEAR(m.fundamentalDb - levels.fullScalePowerDb, -6.02, 0.05);
            if (c.code != 1) {
                EXPECT_NEAR(m.peaks[0].levelDb - levels.fullScaleDb, -6.02, 0.05);
            }
            EXPECT_EQ(m.fundamentalBin, c.tone);
            EXPECT_EQ(m.spurBin, c.spur);
            EXPECT_NEAR(m.sfdrDb, 20, 0.8);
            EXPECT_NEAR(m.snrDb, 19.59, 0.2);
            EXPECT_NEAR(m.sinadDb, 19.59, 0.2);
            EXPECT_LT(m.thdDb, -35);
            EXPECT_NEAR(m.enobBits, 3.95, 0.12);
            ASSERT_GE(m.peakCount, 2);
            EXPECT_EQ(m.peaks[0].bin, c.tone);
            EXPECT_EQ(m.peaks[1].bin, c.spur);
        }
    }
}

}  // namespace

namespace {

// The tone's own bin from the mean power of 16 frames, in dBV for a full scale of
// fullScaleVolts peak.
double PeakBinDbv(int code, int windowKind, double fullScaleVolts) {
    std::int16_t window[512];
    double power[256];
    ConverterPower(code, windowKind, power, window);
    // As the window reads a bin: the scale it makes for the window in use.
    const LevelScale dbv = MakeLevelScale(LevelUnit::Dbv, fullScaleVolts, LevelsOfWindow(window));
    return PowerDb(*std::max_element(power + 8, power + 256)) + dbv.binOffsetDb;
}

// 1250 Hz lies on bin 64 at 10 kHz and at bin 12.8 at 50 kHz: the flat top reads the
// tone's RMS voltage, 0.5 x 2.5 V / sqrt(2), in both, where Hanning loses a quarter of a
// dB between bins.
TEST(ConverterFiguresTest, TheFlatTopReadsTheToneTheSameOnAndBetweenBins) {
    const double dbv = 20 * std::log10(0.5 * 2.5 / std::sqrt(2.0));
    EXPECT_NEAR(PeakBinDbv(9, FlatTop, 2.5), dbv, 0.05);
    EXPECT_NEAR(PeakBinDbv(1, FlatTop, 2.5), dbv, 0.05);
    EXPECT_GT(PeakBinDbv(9, Hanning, 2.5) - PeakBinDbv(1, Hanning, 2.5), 0.2);
}

}  // namespace
