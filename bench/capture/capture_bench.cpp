// SPDX-License-Identifier: MIT
// lamero-capture's frame rate: whole runs of the command's work (start, detection,
// frames into the output) on the simulated board, to a discarding stream.
//   BM_Capture/0: the board on real time, as `--simulate` runs it (a transform of the
//   input memory takes 100 us there);
//   BM_Capture/1: the board on its instant clock, the conditions of app_bench's
//   BM_PassBelowWindow.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "capture/capture.h"
#include "port/port_testing.h"
#include "sim/sim.h"

namespace {

void BM_Capture(benchmark::State& state) {
    const bool instant = state.range(0) != 0;
    constexpr int Frames = 500;
#if defined(_WIN32)
    std::FILE* sink = std::fopen("NUL", "wb");
#else
    std::FILE* sink = std::fopen("/dev/null", "wb");
#endif
    std::FILE* log = std::tmpfile();
    CaptureOptions options;
    options.simulate = true;
    options.model = std::string(sim::DefaultModel);
    options.inputSource = 1;  // sine
    options.windowKind = 0;
    options.frames = Frames;
    sim::RealClock real;
    sim::InstantClock still;
    for (auto _ : state) {
        ResetPortForTest();
        const int status = RunCapture(options, {sink, log, false},
                                      instant ? static_cast<sim::Clock&>(still) : real);
        if (status != CaptureDone) state.SkipWithError("the capture failed");
    }
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * Frames, benchmark::Counter::kIsRate);
    std::fclose(sink);
    std::fclose(log);
}

}  // namespace

BENCHMARK(BM_Capture)->ArgName("instant")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
