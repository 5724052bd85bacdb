// SPDX-License-Identifier: MIT
// PlotSpectrum runs once per frame inside the acquisition loop; at 100 kHz sampling a
// frame lasts 5.12 ms, and the plot should take well under 100 us of that.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "dsp/power.h"
#include "view/average.h"
#include "view/canvas.h"
#include "view/minhold.h"
#include "view/peakhold.h"
#include "view/plot.h"
#include "view/reference.h"
#include "view/tools/sine_frame.h"
#include "view/waterfall.h"

namespace {

void BM_PlotSpectrumSine(benchmark::State& state) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    std::int16_t frame[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    for (auto _ : state) {
        PlotSpectrum(canvas, frame);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}
BENCHMARK(BM_PlotSpectrumSine)->Unit(benchmark::kMicrosecond);

// Full-scale noise on every bin: long strokes all over the plot, the worst case for lines.
void BM_PlotSpectrumFullScaleNoise(benchmark::State& state) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    std::int16_t frame[512];
    std::uint32_t s = 1;
    for (auto& word : frame) {
        s = s * 1103515245u + 12345u;
        word = static_cast<std::int16_t>(s >> 16);
    }
    for (auto _ : state) {
        PlotSpectrum(canvas, frame);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}
BENCHMARK(BM_PlotSpectrumFullScaleNoise)->Unit(benchmark::kMicrosecond);

void BM_DrawAxes(benchmark::State& state) {
    Canvas canvas;
    for (auto _ : state) {
        DrawAxes(canvas, 10000);
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}
BENCHMARK(BM_DrawAxes)->Unit(benchmark::kMicrosecond);

// The analysis features' share of a pass: the plot with the averaged power and the held
// peak (one more trace), averaging over 64 frames, peak hold with decay, and a
// waterfall row.
void BM_PlotSpectrumWithOverlay(benchmark::State& state) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    std::int16_t frame[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    double average[256], peak[256];
    for (int k = 0; k < 256; ++k) {
        average[k] = BinPower(frame[2 * k], frame[2 * k + 1]) * 0.9;
        peak[k] = BinPower(frame[2 * k], frame[2 * k + 1]) * 2 + 1e-6;
    }
    for (auto _ : state) {
        PlotSpectrum(canvas, frame, PlotOverlay{.power = average, .peak = peak});
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}
BENCHMARK(BM_PlotSpectrumWithOverlay)->Unit(benchmark::kMicrosecond);

// What min hold, the reference and the difference add to a pass (aim: at most 20 us over
// BM_PlotSpectrumSine): the minimum taken in, the difference worked out, and the plot
// with the three more traces. reference:0 is a steady signal, its reference 0.4 dB
// below it; reference:1 another tone and twice the noise, whose difference swings over
// the whole plot from bin to bin (the slowest lines to draw).
void BM_PlotSpectrumWithMinimumAndReference(benchmark::State& state) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    std::int16_t frame[512], older[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    MakeSineResultFrame(40.3, 0.5, 0.02, older);
    double power[256], reference[256], difference[256];
    for (int k = 0; k < 256; ++k) {
        power[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
        reference[k] = state.range(0) == 0 ? power[k] / 1.1
                                           : BinPower(older[2 * k], older[2 * k + 1]);
    }
    MinHold minimum;
    for (auto _ : state) {
        minimum.Add(frame);
        DifferenceDb(power, reference, difference);
        PlotSpectrum(
            canvas, frame,
            PlotOverlay{
                .minimum = minimum.Powers(), .reference = reference, .differenceDb = difference});
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}
BENCHMARK(BM_PlotSpectrumWithMinimumAndReference)
    ->ArgName("reference")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_PowerAverage(benchmark::State& state) {
    auto average = std::make_unique<PowerAverage>();
    average->SetLength(64, state.range(0) != 0);
    std::int16_t frame[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    for (auto _ : state) {
        average->Add(frame);
        benchmark::DoNotOptimize(average->Powers()[0]);
    }
}
BENCHMARK(BM_PowerAverage)->ArgName("exponential")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PeakHoldWithDecay(benchmark::State& state) {
    PeakHold peak;
    peak.SetDecay(10);
    std::int16_t frame[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    for (auto _ : state) {
        peak.Add(frame, 0.005);
        benchmark::DoNotOptimize(peak.Powers()[0]);
    }
}
BENCHMARK(BM_PeakHoldWithDecay)->Unit(benchmark::kMicrosecond);

void BM_WaterfallRow(benchmark::State& state) {
    WaterfallHistory history;
    std::int16_t frame[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    double power[256];
    for (int k = 0; k < 256; ++k) power[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
    for (auto _ : state) {
        history.AddRow(power);
        benchmark::DoNotOptimize(history.Pixels());
    }
}
BENCHMARK(BM_WaterfallRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
