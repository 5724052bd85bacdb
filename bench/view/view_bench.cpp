// PlotSpectrum runs once per frame inside the acquisition loop; at 100 kHz sampling a
// frame lasts 5.12 ms, and the plot should take well under 100 us of that.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>

#include "view/canvas.h"
#include "view/plot.h"
#include "view/tools/sine_frame.h"

namespace {

void BM_PlotSpectrumSine(benchmark::State& state) {
    Canvas canvas;
    DrawAxes(canvas, 10000);
    std::int16_t frame[512];
    MakeSineResultFrame(51.2, 0.8, 0.01, frame);
    for (auto _ : state) {
        PlotSpectrum(canvas, frame);
        benchmark::DoNotOptimize(canvas.Image().constBits());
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
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}
BENCHMARK(BM_PlotSpectrumFullScaleNoise)->Unit(benchmark::kMicrosecond);

void BM_DrawAxes(benchmark::State& state) {
    Canvas canvas;
    for (auto _ : state) {
        DrawAxes(canvas, 10000);
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
}
BENCHMARK(BM_DrawAxes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
