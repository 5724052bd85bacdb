// SPDX-License-Identifier: MIT
// Whole passes of the acquisition loop on the simulated board with its instant clock:
// board transfers, the plot, the status texts and the message processing, with the
// window shown on the offscreen platform. Heap allocations are counted by
// interposing the C allocator (glibc) or else by replacing the global operator new.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "acquire/pass.h"
#include "app/Unit1.h"
#include "app/toolkit.h"
#include "app/waterfallwindow.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "tests/board/board_reset.h"
#include "view/canvas.h"
#include "view/plot.h"

namespace {
std::size_t Allocations = 0;
}

#if defined(__GLIBC__)
// Every heap block, also Qt's own (its containers take memory from malloc directly,
// not through operator new): the C allocator is interposed and counted here.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    ++Allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++Allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    ++Allocations;
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++Allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    ++Allocations;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}
#else
void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

// Real dispatch and the real counter; no box is expected, and one would end the
// benchmark with an error.
class BenchToolkit : public Toolkit {
  public:
    void ShowMessage(QWidget*, const QString&) override { boxShown = true; }
    void MessageBox(QWidget*, const QString&, const QString&) override { boxShown = true; }
    void ShowException(const QString&) override { boxShown = true; }
    void ProcessMessages() override {
        real.ProcessMessages();
        if (onProcessMessages) onProcessMessages();
    }
    void Sleep(int) override {}
    bool QueryPerformanceFrequency(std::int64_t& f) override {
        return real.QueryPerformanceFrequency(f);
    }
    bool QueryPerformanceCounter(std::int64_t& c) override {
        return real.QueryPerformanceCounter(c);
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&) override {
        return saveFileName;
    }
    QString GetOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    bool GetText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    bool ChooseCable(QWidget*, const CableDialog&, CableChoice&) override { return false; }
    bool AskYesNo(QWidget*, const QString&, const QString&) override {
        boxShown = true;
        return false;
    }
    void BeginProgress(QWidget*, const QString&, const QString&, int) override { boxShown = true; }
    bool Progress(int) override { return false; }
    void EndProgress() override {}

    QtToolkit real;
    std::function<void()> onProcessMessages;
    QString saveFileName;
    bool boxShown = false;
};

struct Bench {
    Bench() {
        ResetBoardStackForTest();
        board = sim::MakeBoard(sim::DefaultModel, clock, 0x378);
        sim::SetAttachedBoard(board.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
        SetToolkit(&toolkit);
    }
    ~Bench() {
        SetToolkit(nullptr);
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetPortForTest();
    }
    sim::InstantClock clock;
    std::unique_ptr<sim::Board> board;
    BenchToolkit toolkit;
};

// The spectrum features a loop benchmark switches on.
enum FeatureSet {
    AllOff = 0,
    // Peak hold with 10 dB/s decay, averaging over 16 frames, and the waterfall, its
    // window hidden.
    PeakAverageWaterfall = 1,
    // The same with the waterfall's window shown (and painted every pass).
    PeakAverageWaterfallShown = 2,
    // The measurement panel with markers M1 and M2, alone: its figures are worked out
    // four times a second (every 50th pass at 200 passes a second) ...
    MeasurementPanel = 3,
    // ... and with every pass a quarter second apart, so each pass works them out.
    MeasurementPanelEveryPass = 4,
};

void SwitchOn(TForm1& form, int features) {
    if (features == AllOff) return;
    if (features == MeasurementPanel || features == MeasurementPanelEveryPass) {
        for (Command c : {Command::MeasurePanel, Command::Marker1, Command::Marker2})
            form.Core->MenuChosen(c);
        return;
    }
    PlotFeatures& f = *form.Features;
    f.PeakHoldAction->trigger();
    f.DecayActions[1]->trigger();
    f.AverageActions[2]->trigger();
    f.WaterfallAction->trigger();
    if (features != PeakAverageWaterfallShown) f.Waterfall()->hide();
}

// One Start per benchmark run; each message processing of a pass ends one iteration.
// The first pass (it also writes the coefficient image) is left out of the timing.
// Arguments: the input source, whether the window is shown (painted) or hidden, and
// the spectrum features that are on. The A/D converter runs at 100 kHz.
void BM_Loop(benchmark::State& state) {
    const int source = static_cast<int>(state.range(0));
    Bench bench;
    TForm1 form;
    if (state.range(1) != 0) form.show();
    form.RadioGroup1->SetItemIndex(6);
    form.RadioGroup3->SetItemIndex(source);
    SwitchOn(form, static_cast<int>(state.range(2)));

    int points = 0;
    std::size_t allocationsAtStart = 0;
    bench.toolkit.onProcessMessages = [&] {
        if (++points <= 3) return;  // the start-up texts
        if (points == 4) allocationsAtStart = Allocations;
        if (!state.KeepRunning()) form.Core->Running = false;
    };
    form.Core->Button1Click();
    const std::size_t allocations = Allocations - allocationsAtStart;

    if (bench.toolkit.boxShown) state.SkipWithError("the run showed a box");
    state.counters["passes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/pass"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(std::max<std::int64_t>(
                                               1, static_cast<std::int64_t>(state.iterations()))));
}

// The window's share of a pass that the spectrum features change: the plot and what
// feeds the features, for one frame of the board's A/D converter, without the board
// or message processing. Argument: the feature set, as for BM_Loop.
void BM_FeaturesPlot(benchmark::State& state) {
    Bench bench;
    TForm1 form;
    SwitchOn(form, static_cast<int>(state.range(0)));
    std::int16_t frame[512];
    std::uint32_t s = 1;
    for (auto& word : frame) {
        s = s * 1103515245u + 12345u;
        word = static_cast<std::int16_t>(static_cast<std::int32_t>(s >> 16) / 64);
    }
    // The Hanning window, as a Start makes it.
    form.Core->RadioGroup2Click();
    const std::int64_t step = state.range(0) == MeasurementPanelEveryPass ? 250'000'000 : 5'000'000;
    std::int32_t n = 0;
    std::int64_t t = 0;
    for (auto _ : state) {
        form.Core->Features.Plot(frame, n++, t += step, 1'000'000'000);
        benchmark::DoNotOptimize(form.Image1->Canvas().Pixels());
    }
}
BENCHMARK(BM_FeaturesPlot)
    ->ArgName("features")
    ->Arg(AllOff)
    ->Arg(PeakAverageWaterfall)
    ->Arg(MeasurementPanel)
    ->Arg(MeasurementPanelEveryPass)
    ->Unit(benchmark::kMicrosecond);

// The same pass without the window: the board, table and view layers alone, to show
// that nothing below the window allocates per pass.
void BM_PassBelowWindow(benchmark::State& state) {
    const int source = static_cast<int>(state.range(0));
    Bench bench;
    OpenParallelPort(0x378);
    TapReset();
    if (DetectBoard().outcome != Detected::Ready) {
        state.SkipWithError("no board");
        return;
    }
    std::int32_t bitReverse[512];
    CoefficientImage image;
    bool windowDirty = false;
    MakeRunTables(Rectangular, bitReverse, image, windowDirty);
    Canvas canvas;
    DrawAxes(canvas, 100000);
    PassFrames frames;
    std::int32_t n = 0;

    const std::size_t before = Allocations;
    for (auto _ : state) {
        RunBoardPass(image, windowDirty, bitReverse, {source, 6, n}, frames);
        PlotSpectrum(canvas, frames.resultFrame);
        ++n;
    }
    const std::size_t allocations = Allocations - before;
    ClosePortDriver();
    state.counters["allocs/pass"] = benchmark::Counter(
        static_cast<double>(allocations) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

}  // namespace

BENCHMARK(BM_Loop)
    ->ArgNames({"source", "shown", "features"})
    ->Args({AdConverter, 1, AllOff})
    ->Args({Sine, 1, AllOff})
    ->Args({Noise, 1, AllOff})
    ->Args({AdConverter, 0, AllOff})
    ->Args({Sine, 0, AllOff})
    ->Args({AdConverter, 1, PeakAverageWaterfall})
    ->Args({AdConverter, 0, PeakAverageWaterfall})
    ->Args({AdConverter, 1, PeakAverageWaterfallShown})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassBelowWindow)->Arg(AdConverter)->Arg(Sine)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
