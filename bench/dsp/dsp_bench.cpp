// SPDX-License-Identifier: MIT
// The acquisition loop builds one test frame per pass; the window table is rebuilt when
// the window choice changes.
#include <benchmark/benchmark.h>

#include "dsp/tables.h"
#include "dsp/testframe.h"

namespace {

void BM_MakeTestFrame(benchmark::State& state) {
    const int source = static_cast<int>(state.range(0));
    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    std::int16_t frame[1024];
    std::int32_t n = 0;  // the frame number climbs as in a run
    for (auto _ : state) {
        MakeTestFrame(source, bitReverse, frame, n++);
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MakeTestFrame)
    ->ArgName("source")
    ->DenseRange(Sine, Noise)
    ->Unit(benchmark::kMicrosecond);

void BM_MakeWindowTable(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    std::int16_t window[512];
    bool dirty = false;
    for (auto _ : state) {
        MakeWindowTable(kind, window, dirty);
        benchmark::DoNotOptimize(window);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MakeWindowTable)
    ->ArgName("window")
    ->DenseRange(Rectangular, Gaussian)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
