// The Verilated board: design clocks per transform of MEM_INPUT (the design's own
// speed, aim at most 12,000: 240 us at 50 MHz), and how fast Verilator runs it (design
// clocks per second of host time, alone and with TCK clocking a scan).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "fpga/rtlboard/rtl_board.h"
#include "tests/rtlboard/rtl_host.h"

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
