// SPDX-License-Identifier: MIT
// One acquisition pass (RunBoardPass) through lamero's MPSSE cable and libftdi1's API,
// against the stand-in libftdi1 over the simulated board with its latency model: each
// round trip costs 125 us (a high-speed chip) and the shifting its time at the TCK rate,
// the board runs on real time. The board with its bulk register (model xcf) and without
// it (nobulk, every block through USER1).
//   Ad       A/D converter at 100 kHz: start, the polls of the wait, the 512-word read;
//   Sine     sine test source: the 1024-word frame, start, polls, read;
//   SineCoef the same with the 1024-word coefficient image written first.
// Per pass: RoundTrips (Polls among them), bytes, TCK; for Ad, Limit is the cable's own
// bound in passes/s: the 5.12 ms frame, the transform (0.1 ms), the pass's TCK at the
// granted rate and its round trips beside the polls at 125 us each.
// ConfigureFpga: one load of a test bitstream into the blank model.
// The program puts the stand-in on the dynamic loader's path and starts itself again.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "acquire/pass.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "config/bit_file.h"
#include "config/configure.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/ftdi_presets.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/mpsse_cable.h"
#include "testbit/bit_file.h"

namespace {

constexpr double RoundTripSeconds = 125e-6;
constexpr double FrameSeconds = 512 / 100e3;
constexpr double TransformSeconds = 0.1e-3;

void UseModel(const char* model) {
    using Forget = void (*)();
    const auto forget =
        reinterpret_cast<Forget>(dlsym(RTLD_DEFAULT, "lamero_sim_ftdi_forget_device"));
    if (forget != nullptr) forget();
    setenv("LAMERO_FTDI_BOARD", model, 1);
    setenv("LAMERO_FTDI_LATENCY", "1", 1);
}

std::int64_t ClockReadings = 0;
std::int64_t CountingNow() {
    ++ClockReadings;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MpsseCable* OpenCable(const char* model) {
    UseCable(nullptr);
    static std::unique_ptr<MpsseCable> cable;
    cable.reset();
    UseModel(model);
    cable = std::make_unique<MpsseCable>(MakeFtdiTransport());
    const FtdiPreset p = *FindFtdiPreset("ft2232");
    if (cable->Open({p.vendorId, p.productId, {}, p.channel}, {p.value, p.direction}) !=
        FtdiFailure::None)
        return nullptr;
    ResetJtagForTest();
    ResetBoardForTest();
    UseCable(cable.get());
    return cable.get();
}

enum class Source { Ad, Sine, SineCoef };

void Pass(benchmark::State& state, Source source, bool bulk) {
    MpsseCable* cable = OpenCable(bulk ? "xcf" : "nobulk");
    if (cable == nullptr) {
        state.SkipWithError("the MPSSE cable did not open on the stand-in");
        return;
    }
    TapReset();
    if (DetectBoard().outcome != Detected::Ready || PassUsesBulkPath() != bulk) {
        state.SkipWithError("the board was not found on the path asked for");
        return;
    }
    std::int32_t bitReverse[512];
    CoefficientImage image{};
    bool dirty = true;
    MakeRunTables(Rectangular, bitReverse, image, dirty);
    PassFrames frames;
    std::int32_t n = 0;
    const auto run = [&] {
        if (source == Source::SineCoef) dirty = true;
        const PassSettings settings{source == Source::Ad ? AdConverter : Sine, 6, n++};
        return RunBoardPass(image, dirty, bitReverse, settings, frames) == PassOutcome::Done;
    };
    SetBoardClock(CountingNow);
    if (!run()) {
        state.SkipWithError("a pass failed");
        return;
    }
    std::int64_t polls = 0;
    const MpsseCounts before = cable->Counts();
    for (auto _ : state) {
        ClockReadings = 0;
        if (!run()) {
            state.SkipWithError("a pass failed");
            break;
        }
        polls += ClockReadings;
    }
    SetBoardClock(nullptr);
    const MpsseCounts& after = cable->Counts();
    const double passes = static_cast<double>(state.iterations());
    const double roundTrips = static_cast<double>(after.roundTrips - before.roundTrips) / passes;
    const double pollTrips = static_cast<double>(polls) / passes;
    // A poll's scan is short: its clocks are the pass's all but negligible share.
    const double clocks = static_cast<double>(after.clocks - before.clocks) / passes;
    state.counters["RoundTrips"] = roundTrips;
    state.counters["Polls"] = pollTrips;
    state.counters["BytesSent"] = static_cast<double>(after.bytesSent - before.bytesSent) / passes;
    state.counters["BytesReceived"] =
        static_cast<double>(after.bytesReceived - before.bytesReceived) / passes;
    state.counters["Tck"] = clocks;
    state.counters["Passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
    if (source == Source::Ad) {
        state.counters["Limit"] = 1 / (FrameSeconds + TransformSeconds + clocks / cable->TckHz() +
                                       (roundTrips - pollTrips) * RoundTripSeconds);
    }
}

void ConfigureFpga(benchmark::State& state) {
    BitFile file;
    if (ParseBitFile(testbit::MakeBitFile({}), file) != BitFileProblem::None) {
        state.SkipWithError("no test bitstream");
        return;
    }
    MpsseCounts counts;
    for (auto _ : state) {
        MpsseCable* cable = OpenCable("blank");
        if (cable == nullptr) {
            state.SkipWithError("the MPSSE cable did not open on the stand-in");
            return;
        }
        const MpsseCounts before = cable->Counts();
        TapReset();
        if (ConfigureBoard(file, ConfigTarget::Fpga, {}).result != ConfigResult::Done) {
            state.SkipWithError("the load failed");
            return;
        }
        counts.roundTrips += cable->Counts().roundTrips - before.roundTrips;
        counts.bytesSent += cable->Counts().bytesSent - before.bytesSent;
    }
    const double loads = static_cast<double>(state.iterations());
    state.counters["RoundTrips"] = static_cast<double>(counts.roundTrips) / loads;
    state.counters["BytesSent"] = static_cast<double>(counts.bytesSent) / loads;
    state.counters["Bitstream"] = static_cast<double>(file.data.size());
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
BENCHMARK_CAPTURE(Pass, Ad100kUser1, Source::Ad, false)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, SineUser1, Source::Sine, false)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigureFpga)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The stand-in answers only when the dynamic loader found it in libftdi1's place.
    if (dlsym(RTLD_DEFAULT, "lamero_sim_ftdi_forget_device") == nullptr) {
        if (std::getenv("LAMERO_FTDI_BENCH_AGAIN") != nullptr) {
            std::fprintf(stderr, "ftdi_bench: the stand-in libftdi1 in %s did not load\n",
                         FTDI_BENCH_STANDIN_DIR);
            return 1;
        }
        setenv("LD_LIBRARY_PATH", FTDI_BENCH_STANDIN_DIR, 1);
        setenv("LAMERO_FTDI_BENCH_AGAIN", "1", 1);
        execv("/proc/self/exe", argv);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
