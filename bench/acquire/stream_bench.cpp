// SPDX-License-Identifier: MIT
// Streaming the A/D converter at 100 kHz from the simulated board in this process, on the
// printer-port cable:
//   StreamRealTime  the board on wall time, 390 frames (about 2 s of samples): frames
//                   a second taken, frames dropped, and the real-time share;
//   StreamCounted   the port accesses of one frame in the steady state (a state scan
//                   and the read of one frame), on a board whose clock stands still;
//                   EstMaxRateHz is the highest sampling rate a real printer port at
//                   1 us an access keeps at 100 % with that.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "acquire/stream.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"

namespace {

constexpr int Rate100k = 6;
std::int64_t StreamAccesses = 0;

std::uint8_t CountingRead(std::uint16_t port) {
    ++StreamAccesses;
    return sim::AttachedRead(port);
}
void CountingWrite(std::uint16_t port, std::uint8_t value) {
    ++StreamAccesses;
    sim::AttachedWrite(port, value);
}

// A detected board of the default model on the clock, its stream started.
class StreamBench {
  public:
    explicit StreamBench(sim::Clock& clock) : board_(sim::MakeBoard("xcf", clock)) {
        ResetPortForTest();
        ResetJtagForTest();
        ResetBoardForTest();
        sim::SetAttachedBoard(board_.get());
        InstallPortPairForTest(CountingRead, CountingWrite);
        SelectParallelPort(0x378);
        TapReset();
        if (DetectBoard().outcome != Detected::Ready || !PassCanStream(AdConverter)) return;
        std::int32_t bitReverse[512];
        CoefficientImage image;
        bool dirty = false;
        MakeRunTables(Hanning, bitReverse, image, dirty);
        dirty = true;
        ready_ = stream.Start(image, dirty, Rate100k, Hanning) == PassOutcome::Done;
    }
    ~StreamBench() {
        stream.Stop();
        sim::SetAttachedBoard(nullptr);
        ResetPortForTest();
        ResetBoardForTest();
    }
    bool Ready() const { return ready_; }

    FrameStream stream;

  private:
    std::unique_ptr<sim::Board> board_;
    bool ready_ = false;
};

void BM_StreamRealTime(benchmark::State& state) {
    constexpr std::int64_t Frames = 390;
    for (auto _ : state) {
        sim::RealClock clock;
        StreamBench bench(clock);
        if (!bench.Ready()) {
            state.SkipWithError("the board did not stream");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        std::int64_t taken = 0, spanned = 0;
        while (spanned < Frames) {
            if (bench.stream.Next() != PassOutcome::Done) {
                state.SkipWithError("the stream failed");
                return;
            }
            for (int i = 0; i < bench.stream.Frames() && spanned < Frames; ++i) {
                ++taken;
                spanned = std::int64_t{bench.stream.Seq(i)} + 1;
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["Frames/s"] = static_cast<double>(taken) / seconds;
        state.counters["Dropped"] = static_cast<double>(spanned - taken);
        state.counters["RealTime%"] =
            100.0 * static_cast<double>(taken) / static_cast<double>(spanned);
    }
}

void BM_StreamCounted(benchmark::State& state) {
    sim::InstantClock clock;
    StreamBench bench(clock);
    if (!bench.Ready()) {
        state.SkipWithError("the board did not stream");
        return;
    }
    std::int64_t frames = 0;
    StreamAccesses = 0;
    for (auto _ : state) {
        // On the still clock a frame is ready at every state scan: one scan finds it, the
        // next reads it.
        for (int scan = 0; scan < 2; ++scan) {
            if (bench.stream.Next() != PassOutcome::Done) {
                state.SkipWithError("the stream failed");
                return;
            }
            frames += bench.stream.Frames();
        }
    }
    const double perFrame = static_cast<double>(StreamAccesses) / static_cast<double>(frames);
    state.counters["AccessesPerFrame"] = perFrame;
    state.counters["EstMaxRateHz"] = 512.0 / (perFrame * 1e-6);
}

BENCHMARK(BM_StreamRealTime)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCounted)->Unit(benchmark::kMicrosecond);

}  // namespace
