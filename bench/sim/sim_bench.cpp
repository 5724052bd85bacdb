// SPDX-License-Identifier: MIT
// The simulated board's cost per printer-port access and per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "sim/sim.h"
#include "sim/transform.h"
#include "tests/sim/cable.h"

namespace {

// Counts every access on its way to the board, so the figures are per access.
class CountingBoard final : public sim::Board {
  public:
    explicit CountingBoard(sim::Board& inner) : inner_(inner) {}
    std::uint8_t Read(std::uint16_t port) override {
        ++accesses;
        return inner_.Read(port);
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        ++accesses;
        inner_.Write(port, value);
    }
    std::int64_t accesses = 0;

  private:
    sim::Board& inner_;
};

// Port accesses that one call of op makes, counted on a separate board.
template <typename Op>
double AccessesPerCall(Op op) {
    sim::SteppedClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    CountingBoard counting(*board);
    simtest::Cable cable(counting);
    simtest::User1Host host(cable, true);
    cable.GoIdle();
    op(cable, host);  // settle: first calls may include one-off work
    counting.accesses = 0;
    constexpr int kCalls = 16;
    for (int i = 0; i < kCalls; ++i) op(cable, host);
    return static_cast<double>(counting.accesses) / kCalls;
}

void SetPerAccess(benchmark::State& state, double accessesPerCall) {
    state.counters["accesses"] = accessesPerCall;
    state.counters["ns_per_access"] =
        benchmark::Counter(accessesPerCall * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 25-bit USER1 scans on the two-device chain, the data alternating as real words do.
void Dr25(simtest::Cable&, simtest::User1Host& host) {
    benchmark::DoNotOptimize(host.Word(0x13A5A5));
    benchmark::DoNotOptimize(host.Word(0x040000));
}

void BM_Dr25Scan(benchmark::State& state) {
    sim::SteppedClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    simtest::Cable cable(*board);
    simtest::User1Host host(cable, true);
    cable.GoIdle();
    host.SelectUser1();
    for (auto _ : state) Dr25(cable, host);
    SetPerAccess(state, AccessesPerCall([](simtest::Cable& c, simtest::User1Host& h) {
                            h.SelectUser1();
                            Dr25(c, h);
                        }) - AccessesPerCall([](simtest::Cable&, simtest::User1Host& h) {
                            h.SelectUser1();
                        }));
}
BENCHMARK(BM_Dr25Scan);

// One test-signal frame as the program runs it: 1024 input words written, a start on
// MEM_INPUT, the wait, 512 result words read.
struct FrameData {
    std::vector<std::uint16_t> frame = std::vector<std::uint16_t>(1024);
    std::vector<std::uint16_t> result = std::vector<std::uint16_t>(512);
    FrameData() {
        for (int i = 0; i < 512; ++i)
            frame[2 * sim::Reverse9(i)] = static_cast<std::uint16_t>(i * 97);
    }
};

void Frame(simtest::User1Host& host, FrameData& d) {
    host.WriteBlock(0, 0, d.frame.data(), 1024);
    host.Start(-1);
    host.WaitDone();
    host.ReadBlock(1, 0, d.result.data(), 512);
    benchmark::DoNotOptimize(d.result.data());
}

void BM_TestSignalFrame(benchmark::State& state) {
    sim::SteppedClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    simtest::Cable cable(*board);
    simtest::User1Host host(cable, true);
    cable.GoIdle();
    std::vector<std::uint16_t> coef(1024, 0x7FFF);
    host.WriteBlock(3, 0, coef.data(), 1024);
    FrameData d;
    for (auto _ : state) Frame(host, d);
    FrameData counted;
    SetPerAccess(
        state, AccessesPerCall([&](simtest::Cable&, simtest::User1Host& h) { Frame(h, counted); }));
}
BENCHMARK(BM_TestSignalFrame)->Unit(benchmark::kMicrosecond);

void BM_TransformFrame(benchmark::State& state) {
    std::vector<std::uint16_t> coef(1024, 0x7FFF), input(1024), output(512);
    for (int i = 0; i < 1024; ++i) input[i] = static_cast<std::uint16_t>(i * 31);
    for (auto _ : state) {
        sim::TransformFrame(std::span<const std::uint16_t, 1024>(input.data(), 1024),
                            std::span<const std::uint16_t, 1024>(coef.data(), 1024),
                            std::span<std::uint16_t, 512>(output.data(), 512));
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(BM_TransformFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
