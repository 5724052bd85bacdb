// SPDX-License-Identifier: MIT
// Driver overhead of a complete data scan: a 25-bit ShiftDr (one USER1 word of the
// two-device chain) through a back-end that does nothing.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"

namespace {

std::int64_t Accesses = 0;
std::uint8_t CountingRead(std::uint16_t) {
    ++Accesses;
    return 0;
}
void CountingWrite(std::uint16_t, std::uint8_t) {
    ++Accesses;
}
std::uint8_t NoRead(std::uint16_t) {
    return 0;
}
void NoWrite(std::uint16_t, std::uint8_t) {}

void BM_ShiftDr25(benchmark::State& state) {
    ResetPortForTest();
    ResetJtagForTest();
    // Alternating bits: the worst case, a TDI write on every bit.
    std::uint8_t bits[25];
    for (int i = 0; i < 25; ++i) bits[i] = static_cast<std::uint8_t>(i & 1);
    std::uint8_t captured[25];
    InstallPortPairForTest(CountingRead, CountingWrite);
    SelectParallelPort(0x378);
    TapGoIdle();
    Accesses = 0;
    ShiftDr(bits, captured, 25);
    const std::int64_t perScan = Accesses;

    InstallPortPairForTest(NoRead, NoWrite);
    for (auto _ : state) {
        ShiftDr(bits, captured, 25);
        benchmark::DoNotOptimize(captured);
        benchmark::ClobberMemory();
    }
    state.counters["accesses/scan"] = static_cast<double>(perScan);
    // Seconds per port access, shown with an SI prefix (n = ns).
    state.counters["s/access"] = benchmark::Counter(
        static_cast<double>(perScan),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ResetPortForTest();
}
BENCHMARK(BM_ShiftDr25);

}  // namespace
