// SPDX-License-Identifier: MIT
// One acquisition pass on the printer port, counted rather than timed: the port accesses
// and TCK cycles of RunBoardPass on the board with its bulk register (model xcf) beside
// the same board without it (model nobulk: every block through USER1, as before).
//   Ad       A/D converter at 100 kHz: start, the wait, the 512-word read;
//   Sine     sine test source: the 1024-word frame, start, the wait, the read;
//   SineCoef the same with the 1024-word coefficient image written first.
// The polls of the wait depend on time (on a real board some 5 ms of them for an A/D
// frame), so they are left out: the board's clock stands still, every transform is done
// at the first poll, and that poll's cost is taken off. A real printer port takes about
// 1 us an access; Est* turn the counts into passes a second with that, plus the 5.12 ms
// an A/D frame takes at 100 kHz. The time per iteration is the bulk pass on the simulated
// board, for the record.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "acquire/pass.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "tests/board/board_reset.h"

namespace {

std::int64_t Accesses = 0;
std::int64_t Clocks = 0;  // rising TCK edges
bool TckHigh = false;
std::int64_t ClockReadings = 0;

std::uint8_t CountingRead(std::uint16_t port) {
    ++Accesses;
    return sim::AttachedRead(port);
}
void CountingWrite(std::uint16_t port, std::uint8_t value) {
    ++Accesses;
    const bool tck = (value & 0x02) != 0;
    if (tck && !TckHigh) ++Clocks;
    TckHigh = tck;
    sim::AttachedWrite(port, value);
}
// The wait reads its clock once before the first poll and once after each poll that saw
// busy: for a wait that ends done, one reading per poll.
std::int64_t CountingNow() {
    ++ClockReadings;
    return 0;
}

enum class Source { Ad, Sine, SineCoef };
constexpr int Rate100k = 6;
constexpr double AdFrameSeconds = 512.0 / 100000.0;
constexpr double SecondsPerAccess = 1e-6;

struct Counted {
    double accesses = 0;
    double clocks = 0;
};

// A board of the model, detected, its coefficient image written by a first pass.
class Bench {
  public:
    explicit Bench(const char* model) : board_(sim::MakeBoard(model, clock_)) {
        ResetBoardStackForTest();
        if (board_ == nullptr) return;
        sim::SetAttachedBoard(board_.get());
        InstallPortPairForTest(CountingRead, CountingWrite);
        SetBoardClock(CountingNow);
        SelectParallelPort(0x378);
        TapReset();
        if (DetectBoard().outcome != Detected::Ready) return;
        MakeRunTables(Rectangular, bitReverse_, image_, dirty_);
        dirty_ = true;
        ready_ = RunBoardPass(image_, dirty_, bitReverse_, {Sine, Rate100k, 0}, frames_) ==
                 PassOutcome::Done;
    }
    ~Bench() {
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
    }
    bool Ready() const { return ready_; }

    bool Run(Source source) {
        if (source == Source::SineCoef) dirty_ = true;
        const PassSettings settings{source == Source::Ad ? AdConverter : Sine, Rate100k, frame_++};
        return RunBoardPass(image_, dirty_, bitReverse_, settings, frames_) == PassOutcome::Done;
    }

    // One pass with its polls taken off.
    Counted Count(Source source) {
        // A poll as the wait makes it: a zero data scan with TDI already low.
        std::uint8_t zeros[32] = {};
        std::uint8_t captured[32];
        ShiftDr(zeros, captured, DrLength());
        const std::int64_t accessesBefore = Accesses;
        const std::int64_t clocksBefore = Clocks;
        ShiftDr(zeros, captured, DrLength());
        const auto pollAccesses = static_cast<double>(Accesses - accessesBefore);
        const auto pollClocks = static_cast<double>(Clocks - clocksBefore);

        Accesses = Clocks = ClockReadings = 0;
        if (!Run(source)) return {};
        const auto polls = static_cast<double>(ClockReadings);
        return {static_cast<double>(Accesses) - polls * pollAccesses,
                static_cast<double>(Clocks) - polls * pollClocks};
    }

  private:
    sim::InstantClock clock_;
    std::unique_ptr<sim::Board> board_;
    std::int32_t bitReverse_[512] = {};
    CoefficientImage image_{};
    bool dirty_ = false;
    PassFrames frames_;
    std::int32_t frame_ = 1;
    bool ready_ = false;
};

double EstimatedPassesPerSecond(double accesses, Source source) {
    return 1.0 / (accesses * SecondsPerAccess + (source == Source::Ad ? AdFrameSeconds : 0.0));
}

void BM_PortPass(benchmark::State& state, Source source) {
    Counted user1;
    {
        Bench before("nobulk");
        if (!before.Ready()) {
            state.SkipWithError("the board without the bulk register did not run a pass");
            return;
        }
        user1 = before.Count(source);
    }
    Bench bench("xcf");
    if (!bench.Ready() || !PassUsesBulkPath()) {
        state.SkipWithError("the board with the bulk register did not run a bulk pass");
        return;
    }
    const Counted bulk = bench.Count(source);
    for (auto _ : state) {
        if (!bench.Run(source)) {
            state.SkipWithError("a pass failed");
            return;
        }
    }
    state.counters["Accesses"] = bulk.accesses;
    state.counters["AccessesUser1"] = user1.accesses;
    state.counters["AccessShare"] = bulk.accesses / user1.accesses;
    state.counters["Tck"] = bulk.clocks;
    state.counters["TckUser1"] = user1.clocks;
    state.counters["TckShare"] = bulk.clocks / user1.clocks;
    state.counters["EstPasses/s"] = EstimatedPassesPerSecond(bulk.accesses, source);
    state.counters["EstPasses/sUser1"] = EstimatedPassesPerSecond(user1.accesses, source);
}

BENCHMARK_CAPTURE(BM_PortPass, Ad100k, Source::Ad)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PortPass, Sine, Source::Sine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PortPass, SineCoef, Source::SineCoef)->Unit(benchmark::kMicrosecond);

}  // namespace
