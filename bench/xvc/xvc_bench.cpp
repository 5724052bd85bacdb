// SPDX-License-Identifier: MIT
// One acquisition pass (RunBoardPass) over the XVC cable against lamero-simboard --xvc on
// loopback, the board on real time as in lamero: what a pass costs in round trips,
// messages, bytes and TCK, and how many passes a second the cable carries; the board with
// its bulk register (model xcf) and without it (nobulk, every block through USER1).
//   Ad       A/D converter at 100 kHz: start, the polls of the wait, the 512-word read;
//   Sine     sine test source: the 1024-word frame, start, polls, read;
//   SineCoef the same with the 1024-word coefficient image written first, as after a
//            change of window.
// The counters are per pass; Polls counts the round trips of the wait, and Tck leaves
// their clocks out (they depend on time); TckUser1 is the same pass without the register.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "acquire/pass.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/tap_walk.h"
#include "jtag/xvc_cable.h"
#include "tests/simboard/running_server.h"

namespace {

// lamero-simboard --xvc of a model as a child for the whole run, its log silenced.
const simboard_test::RunningServer& TheServer(bool bulk) {
    using simboard_test::StartServer;
    constexpr auto Silenced = simboard_test::ChildProcess::ErrorOutput::Discard;
    static const simboard_test::RunningServer withBulk =
        StartServer({"--xvc", "--model", "xcf", "--port", "0"}, {}, Silenced);
    static const simboard_test::RunningServer without =
        StartServer({"--xvc", "--model", "nobulk", "--port", "0"}, {}, Silenced);
    return bulk ? withBulk : without;
}

// Counts the TCK cycles of every operation it passes on: the clocks of the TAP walks,
// which the XVC cable sends one vector bit each.
class CountingCable final : public Cable {
  public:
    explicit CountingCable(Cable& cable) : cable_(cable) {}
    void Reset() override {
        clocks += TapResetClocks;
        idle_ = false;
        cable_.Reset();
    }
    void GoIdle() override {
        clocks += TapGoIdleClocks;
        idle_ = true;
        cable_.GoIdle();
    }
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override {
        if (count > 0) {
            clocks += (idle_ ? 0 : TapGoIdleClocks) + TapScanClocks(instruction, count);
            idle_ = true;
        }
        cable_.Scan(instruction, bits, captured, count);
    }
    bool Deliver() override { return cable_.Deliver(); }
    std::int64_t clocks = 0;

  private:
    Cable& cable_;
    bool idle_ = false;
};

// The wait reads its clock once before its first poll and once after each busy poll: for
// a wait that ends done, one reading per poll.
std::int64_t ClockReadings = 0;
std::int64_t CountingNow() {
    ++ClockReadings;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum class Source { Ad, Sine, SineCoef };

struct Connection {
    XvcCable cable;
    CountingCable counting{cable};
    std::int32_t bitReverse[512];
    CoefficientImage image{};
    bool dirty = true;
    PassFrames frames;
    std::int32_t n = 0;

    // Connected, the board detected and its coefficient image written; false otherwise.
    bool Open(bool bulk) {
        ResetJtagForTest();
        ResetBoardForTest();
        if (TheServer(bulk).port == 0 ||
            cable.Open("127.0.0.1", TheServer(bulk).port) != XvcFailure::None)
            return false;
        UseCable(&counting);
        TapReset();
        if (DetectBoard().outcome != Detected::Ready || PassUsesBulkPath() != bulk) return false;
        SetBoardClock(CountingNow);
        MakeRunTables(Rectangular, bitReverse, image, dirty);
        dirty = true;
        return Run(Source::Sine);
    }
    ~Connection() {
        UseCable(nullptr);
        SetBoardClock(nullptr);
        cable.Close();
    }
    bool Run(Source source) {
        if (source == Source::SineCoef) dirty = true;
        const PassSettings settings{source == Source::Ad ? AdConverter : Sine, 6, n++};
        return RunBoardPass(image, dirty, bitReverse, settings, frames) == PassOutcome::Done;
    }
    // TCK of one pass, the polls of its wait left out.
    double Clocks(Source source) {
        const std::int64_t before = counting.clocks;
        ClockReadings = 0;
        if (!Run(source)) return 0;
        return static_cast<double>(counting.clocks - before -
                                   ClockReadings * TapScanClocks(false, DrLength()));
    }
};

void Pass(benchmark::State& state, Source source, bool bulk) {
    double user1Clocks = 0;
    if (bulk) {
        Connection before;
        if (!before.Open(false)) {
            state.SkipWithError("lamero-simboard --xvc --model nobulk did not run a pass");
            return;
        }
        user1Clocks = before.Clocks(source);
    }
    Connection c;
    if (!c.Open(bulk)) {
        state.SkipWithError("lamero-simboard --xvc did not run a pass on the path asked for");
        return;
    }
    const double clocks = c.Clocks(source);
    std::int64_t polls = 0;
    const XvcCounts before = c.cable.Counts();
    for (auto _ : state) {
        ClockReadings = 0;
        if (!c.Run(source)) {
            state.SkipWithError("a pass failed");
            return;
        }
        polls += ClockReadings;
    }
    const XvcCounts& after = c.cable.Counts();
    const double passes = static_cast<double>(state.iterations());
    state.counters["RoundTrips"] =
        static_cast<double>(after.roundTrips - before.roundTrips) / passes;
    state.counters["Polls"] = static_cast<double>(polls) / passes;
    state.counters["Messages"] = static_cast<double>(after.messages - before.messages) / passes;
    state.counters["BytesSent"] = static_cast<double>(after.bytesSent - before.bytesSent) / passes;
    state.counters["BytesReceived"] =
        static_cast<double>(after.bytesReceived - before.bytesReceived) / passes;
    state.counters["Passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
    state.counters["Tck"] = clocks;
    if (bulk) {
        state.counters["TckUser1"] = user1Clocks;
        state.counters["TckShare"] = clocks / user1Clocks;
    }
}

BENCHMARK_CAPTURE(Pass, Ad100k, Source::Ad, true)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, Sine, Source::Sine, true)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, SineCoef, Source::SineCoef, true)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
// The same passes against the board without the bulk register: every block through USER1.
BENCHMARK_CAPTURE(Pass, Ad100kUser1, Source::Ad, false)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, SineUser1, Source::Sine, false)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, SineCoefUser1, Source::SineCoef, false)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
