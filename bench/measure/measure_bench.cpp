// SPDX-License-Identifier: MIT
// The figures of one frame, as a front end asks for them once per frame (aim: at most
// 20 us), on the simulated converter's frame at 10 kHz; and the lobe width, asked for
// once per window change.
#include <benchmark/benchmark.h>

#include <cstring>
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

struct ConverterFrame {
    explicit ConverterFrame(int windowKind) {
        CoefficientImage image{};
        MakeTwiddleTable(image.Twiddle);
        bool dirty = false;
        MakeWindowTable(windowKind, image.Window, dirty);
        std::memcpy(window, image.Window, sizeof window);
        std::int16_t samples[sim::kFrameSamples];
        sim::ConvertFrame(0, sim::SamplePeriodNs(9), samples);
        std::uint16_t input[1024] = {}, coef[1024], out[512];
        for (int i = 0; i < 512; ++i)
            input[2 * sim::Reverse9(i)] = static_cast<std::uint16_t>(samples[i]);
        std::memcpy(coef, image.Words(), sizeof coef);
        sim::TransformFrame(std::span<const std::uint16_t, 1024>(input),
                            std::span<const std::uint16_t, 1024>(coef),
                            std::span<std::uint16_t, 512>(out));
        std::memcpy(words, out, sizeof words);
        settings.lobe = MainLobeHalfWidth(window);
        settings.fullScalePowerDb = LevelsOfWindow(window).fullScalePowerDb;
        settings.peaks = 5;
    }
    std::int16_t words[512];
    std::int16_t window[512];
    MeasureSettings settings;
};

void BM_MeasureFrame(benchmark::State& state) {
    const ConverterFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Measurement m = MeasureFrame(frame.words, frame.settings);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MeasureFrame)
    ->ArgName("window")
    ->DenseRange(Rectangular, BlackmanHarris)
    ->Unit(benchmark::kMicrosecond);

// The figures with the band power between two markers, as lamero-capture --band takes
// it: the bins' powers and their sum beside the frame's figures (aim: at most 5 us more
// than BM_MeasureFrame).
void BM_MeasureFrameWithBand(benchmark::State& state) {
    const ConverterFrame frame(Hanning);
    for (auto _ : state) {
        Measurement m = MeasureFrame(frame.words, frame.settings);
        double power[MeasureBins];
        for (int k = 0; k < MeasureBins; ++k)
            power[k] = BinPower(frame.words[2 * k], frame.words[2 * k + 1]);
        const double band = BandPowerDbfs(power, 50, 80, frame.settings.fullScalePowerDb);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(band);
    }
}
BENCHMARK(BM_MeasureFrameWithBand)->Unit(benchmark::kMicrosecond);

// Everything the panel adds to the frame's figures with a unit on: the bins' powers, the
// band between the markers and a typed span, the noise density in volts, and the unit's
// shift on every level (aim: at most 5 us more than BM_MeasureFrame/window:1).
void BM_MeasureFrameWithUnitsAndBands(benchmark::State& state) {
    const ConverterFrame frame(Hanning);
    const LevelScale scale = MakeLevelScale(LevelUnit::Dbv, 2.5, LevelsOfWindow(frame.window));
    for (auto _ : state) {
        Measurement m = MeasureFrame(frame.words, frame.settings);
        double power[MeasureBins];
        for (int k = 0; k < MeasureBins; ++k)
            power[k] = BinPower(frame.words[2 * k], frame.words[2 * k + 1]);
        int first = 0, last = 0;
        BandBins(1000, 1500, 10000, first, last);
        double levels[3 + MaxPeaks] = {
            BandPowerDbfs(power, 50, 80, frame.settings.fullScalePowerDb) + scale.dbfsShiftDb,
            BandPowerDbfs(power, first, last, frame.settings.fullScalePowerDb) + scale.dbfsShiftDb,
            VoltsPerRootHz(m.noiseDensityDbfsHz, scale.fullScaleVolts)};
        for (int i = 0; i < m.peakCount; ++i)
            levels[3 + i] = m.peaks[i].levelDb + scale.binOffsetDb;
        m.fundamentalDb += scale.sumOffsetDb;
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(levels);
    }
}
BENCHMARK(BM_MeasureFrameWithUnitsAndBands)->Unit(benchmark::kMicrosecond);

// The averaged power: the same figures from 256 doubles.
void BM_MeasurePowers(benchmark::State& state) {
    const ConverterFrame frame(Hanning);
    double power[256];
    for (int k = 0; k < 256; ++k) power[k] = BinPower(frame.words[2 * k], frame.words[2 * k + 1]);
    for (auto _ : state) {
        Measurement m = MeasurePowers(power, frame.settings);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MeasurePowers)->Unit(benchmark::kMicrosecond);

void BM_MainLobeHalfWidth(benchmark::State& state) {
    const ConverterFrame frame(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MainLobeHalfWidth(frame.window));
}
BENCHMARK(BM_MainLobeHalfWidth)
    ->ArgName("window")
    ->DenseRange(Rectangular, Gaussian)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
