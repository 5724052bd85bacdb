// The figures of the simulated converter's frames: a 1250 Hz tone at -6 dBFS, a 3125 Hz
// tone 20 dB below it, and a uniform noise floor within +-0.02 of full scale.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <span>

#include "dsp/tables.h"
#include "measure/lobe.h"
#include "measure/measure.h"
#include "sim/adc.h"
#include "sim/transform.h"

namespace {

// The board's result for the converter's frame from board time 0 at rate code `code`.
void ConverterFrame(int code, int windowKind, std::int16_t (&result)[512],
                    std::int16_t (&window)[512]) {
    CoefficientImage image{};
    MakeTwiddleTable(image.Twiddle);
    bool dirty = false;
    MakeWindowTable(windowKind, image.Window, dirty);
    std::memcpy(window, image.Window, sizeof window);
    std::int16_t samples[sim::kFrameSamples];
    sim::ConvertFrame(0, sim::SamplePeriodNs(code), samples);
    std::uint16_t input[1024] = {}, coef[1024], out[512];
    for (int i = 0; i < 512; ++i)
        input[2 * sim::Reverse9(i)] = static_cast<std::uint16_t>(samples[i]);
    std::memcpy(coef, image.Words(), sizeof coef);
    sim::TransformFrame(std::span<const std::uint16_t, 1024>(input),
                        std::span<const std::uint16_t, 1024>(coef),
                        std::span<std::uint16_t, 512>(out));
    std::memcpy(result, out, sizeof result);
}

// Where both tones fall clear of each other's lobes, the 3125 Hz tone is the strongest
// spur, 20 dB below the fundamental, and it is noise to SNR (it is no harmonic of 1250
// Hz): SNR and SINAD come out near 10 log10(0.125 / (0.00125 + 0.02^2 / 3)) = 19.6 dB,
// ENOB near 2.95 bits. The converter makes no harmonics: THD is the noise in their lobes.
// The noise moves each figure by a few tenths of a dB from frame to frame.
TEST(ConverterFiguresTest, TheQuieterToneIsTheSpurTwentyDbDown) {
    const struct {
        int code;
        int tone, spur;  // bins of 1250 Hz and 3125 Hz, aliased where fs/2 is below them
        std::initializer_list<int> windows;
    } cases[] = {
        {99, 128, 64, {Rectangular, Hanning, Hamming, Gaussian}},   // 1 kHz: 250 and 125 Hz
        {49, 192, 224, {Rectangular, Hanning, Hamming, Gaussian}},  // 2 kHz: 750 and 875 Hz
        {19, 128, 192, {Rectangular, Hanning, Hamming, Gaussian}},  // 5 kHz: 1250 and 1875 Hz
        {9, 64, 160, {Rectangular, Hanning, Hamming, Gaussian}},
        {4, 32, 80, {Rectangular, Hanning, Hamming, Gaussian}},
        // 50 kHz: 1250 Hz lies at bin 12.8; the rectangular window leaks it across the
        // spectrum, and the Gaussian's lobe of +-6 bins around harmonic 2 (25.6) takes in
        // the spur at 32.
        {1, 13, 32, {Hanning, Hamming}},
    };
    for (const auto& c : cases) {
        for (const int w : c.windows) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << ", window " << w);
            std::int16_t frame[512], window[512];
            ConverterFrame(c.code, w, frame, window);
            MeasureSettings s;
            s.sampleRate = 100000 / (c.code + 1);
            s.lobe = MainLobeHalfWidth(window);
            const Measurement m = MeasureFrame(frame, s);
            EXPECT_EQ(m.fundamentalBin, c.tone);
            EXPECT_EQ(m.spurBin, c.spur);
            EXPECT_NEAR(m.sfdrDb, 20, 0.8);
            EXPECT_NEAR(m.snrDb, 19.6, 0.7);
            EXPECT_NEAR(m.sinadDb, 19.6, 0.7);
            EXPECT_LT(m.thdDb, -35);
            EXPECT_NEAR(m.enobBits, 2.95, 0.12);
            ASSERT_GE(m.peakCount, 2);
            EXPECT_EQ(m.peaks[0].bin, c.tone);
            EXPECT_EQ(m.peaks[1].bin, c.spur);
        }
    }
}

}  // namespace
