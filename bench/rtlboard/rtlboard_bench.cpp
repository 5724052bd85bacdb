// SPDX-License-Identifier: MIT
// The Verilated board: design clocks per transform of MEM_INPUT (the design's own
// speed, aim at most 12,000: 240 us at 50 MHz), how fast Verilator runs it (design
// clocks per second of host time, alone and with TCK clocking a scan), and lamero's
// passes per second against lamero-rtlboard over XVC.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "acquire/pass.h"
#include "board/board.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "fpga/rtlboard/rtl_board.h"
#include "jtag/jtag.h"
#include "jtag/xvc_cable.h"
#include "tests/board/reporter.h"
#include "tests/rtlboard/rtl_host.h"
#include "tests/simboard/running_server.h"

namespace {

using rtlboard::RtlBoard;
using rtltest::RtlHost;

// From the update of the start word to busy low, counted on the design clock.
void BM_DesignClocksPerTransform(benchmark::State& state) {
    RtlBoard board;
    RtlHost host(board);
    host.Reset();
    std::uint64_t clocks = 0;
    for (auto _ : state) {
        host.Start(-1);
        const std::uint64_t started = board.Clocks();
        while (board.Busy()) board.RunClocks(1);
        clocks = board.Clocks() - started;
    }
    state.counters["design_clocks"] = static_cast<double>(clocks);
    state.counters["us_at_50MHz"] = static_cast<double>(clocks) * 0.02;
}
BENCHMARK(BM_DesignClocksPerTransform)->Unit(benchmark::kMicrosecond);

// The design clock alone, as while a transform or an A/D frame runs.
void BM_DesignClocks(benchmark::State& state) {
    RtlBoard board;
    for (auto _ : state) board.RunClocks(100000);
    state.counters["clocks_per_s"] = benchmark::Counter(
        100000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DesignClocks)->Unit(benchmark::kMillisecond);

// USER1 status scans, TCK cycles and the design clocks that go with them.
void BM_TckCycles(benchmark::State& state) {
    RtlBoard board;
    RtlHost host(board);
    host.Reset();
    host.SelectUser1();
    const std::uint64_t start = board.Clocks();
    for (auto _ : state) benchmark::DoNotOptimize(host.Word(0));
    const double tck = 31.0 * static_cast<double>(state.iterations());  // 25 bits + 6 moves
    state.counters["tck_per_s"] = benchmark::Counter(tck, benchmark::Counter::kIsRate);
    state.counters["clocks_per_s"] = benchmark::Counter(static_cast<double>(board.Clocks() - start),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TckCycles);

}  // namespace

namespace {

// lamero's passes against lamero-rtlboard over XVC, as the program makes them: a test
// frame written, started, waited for and read (range 1), or an A/D frame at the rate
// code given (range 0 = the code).
void BM_LameroPassOverXvc(benchmark::State& state) {
    const bool testFrame = state.range(1) != 0;
    auto server = simboard_test::StartServer({"--port", "0"});
    XvcCable cable;
    if (server.port == 0 || cable.Open("127.0.0.1", server.port) != XvcFailure::None) {
        state.SkipWithError("lamero-rtlboard did not start");
        return;
    }
    UseCable(&cable);
    RecordingReporter reporter;
    if (!DetectAndReport(reporter)) {
        state.SkipWithError("no board detected");
        UseCable(nullptr);
        return;
    }
    std::int32_t bitReverse[512];
    CoefficientImage coef{};
    bool dirty = false;
    MakeRunTables(Hanning, bitReverse, coef, dirty);
    // The window's own pass: the coefficients go with the first one, then as it runs.
    int rateItem = 0;
    while (RateCodeTable[rateItem] != state.range(0) && rateItem < 6) ++rateItem;
    PassSettings settings{testFrame ? Sine : AdConverter, rateItem, 0};
    PassFrames frames;
    for (auto _ : state) {
        if (RunBoardPass(coef, dirty, bitReverse, settings, frames) != PassOutcome::Done)
            state.SkipWithError("the board did not finish");
        ++settings.frame;
        benchmark::DoNotOptimize(frames.resultFrame);
    }
    state.counters["passes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["round_trips_per_pass"] =
        static_cast<double>(cable.Counts().roundTrips) / static_cast<double>(state.iterations());
    UseCable(nullptr);
}
BENCHMARK(BM_LameroPassOverXvc)
    ->ArgNames({"code", "test_frame"})
    ->Args({-1, 1})
    ->Args({9, 0})
    ->Args({0, 0})
    ->Args({99, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
