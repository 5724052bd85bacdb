// One acquisition pass over the XVC cable against lamero-simboard --xvc on loopback, the
// board on real time as in lamero: what a pass costs in round trips, messages and bytes,
// and how many passes a second the cable carries.
//   Ad       A/D converter at 100 kHz: start, the polls of the wait, the 512-word read;
//   Sine     sine test source: the 1024-word frame, start, polls, read;
//   SineCoef the same with the 1024-word coefficient image written first, as after a
//            change of window.
// The counters are per pass; Polls counts the round trips of the wait.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/xvc_cable.h"

namespace {

// lamero-simboard --xvc as a child for the whole run, its log silenced; its address from
// its first line. It is ended when the program ends.
struct Server {
    pid_t pid = -1;
    std::uint16_t port = 0;
    Server() {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            close(out[0]);
            execl(XVC_BENCH_SERVER, XVC_BENCH_SERVER, "--xvc", "--port", "0", nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[256] = {};
        if (in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
            const char* at = std::strstr(line, "127.0.0.1:");
            if (at != nullptr) port = static_cast<std::uint16_t>(std::atoi(at + 10));
        }
        if (in != nullptr) std::fclose(in);
    }
    ~Server() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};
Server& TheServer() {
    static Server server;
    return server;
}

enum class Source { Ad, Sine, SineCoef };

void Pass(benchmark::State& state, Source source) {
    ResetJtagForTest();
    ResetBoardForTest();
    XvcCable cable;
    if (TheServer().port == 0 || cable.Open("127.0.0.1", TheServer().port) != XvcFailure::None) {
        state.SkipWithError("lamero-simboard --xvc did not start");
        return;
    }
    UseCable(&cable);
    TapReset();
    if (DetectBoard().outcome != Detected::Ready) {
        state.SkipWithError("no board");
        UseCable(nullptr);
        return;
    }
    std::int32_t bitReverse[512];
    CoefficientImage image{};
    bool dirty = false;
    MakeRunTables(Rectangular, bitReverse, image, dirty);
    BoardWriteBlock(MEM_COEF, 0, 1024, image.Words());
    std::int16_t input[1024];
    std::int16_t result[512];
    std::int32_t n = 0;
    std::int64_t polls = 0;
    const XvcCounts before = cable.Counts();
    for (auto _ : state) {
        if (source == Source::SineCoef) BoardWriteBlock(MEM_COEF, 0, 1024, image.Words());
        if (source == Source::Ad) {
            BoardStart(0);  // rate code 0: 100 kHz
        } else {
            MakeTestFrame(Sine, bitReverse, input, n++);
            BoardWriteBlock(MEM_INPUT, 0, 1024, input);
            BoardStart(START_ON_INPUT);
        }
        const std::int64_t beforeWait = cable.Counts().roundTrips;
        BoardWaitDone();
        polls += cable.Counts().roundTrips - beforeWait;
        BoardReadBlock(MEM_OUTPUT, 0, 512, result);
        benchmark::DoNotOptimize(result);
    }
    const XvcCounts& after = cable.Counts();
    const double passes = static_cast<double>(state.iterations());
    state.counters["RoundTrips"] =
        static_cast<double>(after.roundTrips - before.roundTrips) / passes;
    state.counters["Polls"] = static_cast<double>(polls) / passes;
    state.counters["Messages"] = static_cast<double>(after.messages - before.messages) / passes;
    state.counters["BytesSent"] = static_cast<double>(after.bytesSent - before.bytesSent) / passes;
    state.counters["BytesReceived"] =
        static_cast<double>(after.bytesReceived - before.bytesReceived) / passes;
    state.counters["Passes/s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
    UseCable(nullptr);
    cable.Close();
}

void BM_XvcPassAd100k(benchmark::State& state) {
    Pass(state, Source::Ad);
}
void BM_XvcPassSine(benchmark::State& state) {
    Pass(state, Source::Sine);
}
void BM_XvcPassSineWithCoefficients(benchmark::State& state) {
    Pass(state, Source::SineCoef);
}
BENCHMARK(BM_XvcPassAd100k)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XvcPassSine)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XvcPassSineWithCoefficients)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
