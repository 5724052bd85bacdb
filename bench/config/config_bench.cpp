// SPDX-License-Identifier: MIT
// Configuring the FPGA with one generated XC3S200 bitstream (1,047,616 bits):
//   Xvc/lamero          lamero's configuration over XVC, against lamero-simboard --xvc
//                       --model blank on loopback: connect, identify, JPROGRAM, CFG_IN,
//                       JSTART, DONE, as lamero-capture --configure does;
//   Xvc/openFPGALoader  Debian's openFPGALoader loading the same file into the same board
//                       model (a program started per iteration, as a user runs it);
//   PrinterPort         lamero's configuration through the printer-port cable into the
//                       simulated board in this process: the port accesses per
//                       configuration bit, and the time they take at 1 us each, which is
//                       what a real port costs.
// Run the two XVC benchmarks side by side: the aim is lamero within twice openFPGALoader.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "config/bit_file.h"
#include "config/configure.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/xvc_cable.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "testbit/bit_file.h"
#include "tests/board/stepped_now.h"
#include "tests/simboard/running_server.h"

namespace {

// lamero-simboard --xvc --model blank as a child for the whole run, its log silenced.
const simboard_test::RunningServer& TheServer() {
    static const simboard_test::RunningServer server =
        simboard_test::StartServer({"--xvc", "--model", "blank", "--port", "0"}, {},
                                   simboard_test::ChildProcess::ErrorOutput::Discard);
    return server;
}

const std::vector<std::uint8_t>& FileBytes() {
    static const std::vector<std::uint8_t> bytes = testbit::MakeBitFile({});
    return bytes;
}

const BitFile& TheFile() {
    static const BitFile file = [] {
        BitFile f;
        ParseBitFile(FileBytes(), f);
        return f;
    }();
    return file;
}

double ConfigBits() {
    return static_cast<double>(TheFile().data.size()) * 8;
}

void BM_Configure_Xvc_lamero(benchmark::State& state) {
    ResetJtagForTest();
    if (TheServer().port == 0) return state.SkipWithError("lamero-simboard did not start");
    std::int64_t roundTrips = 0;
    for (auto _ : state) {
        XvcCable cable;
        if (cable.Open("127.0.0.1", TheServer().port) != XvcFailure::None)
            return state.SkipWithError(cable.FailureText().c_str());
        UseCable(&cable);
        const ConfigOutcome outcome = ConfigureBoard(TheFile(), ConfigTarget::Fpga, {});
        UseCable(nullptr);
        if (outcome.result != ConfigResult::Done) return state.SkipWithError("not configured");
        roundTrips = cable.Counts().roundTrips;
        cable.Close();
    }
    state.counters["round trips"] = static_cast<double>(roundTrips);
}
BENCHMARK(BM_Configure_Xvc_lamero)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Configure_Xvc_openFPGALoader(benchmark::State& state) {
    if (TheServer().port == 0) return state.SkipWithError("lamero-simboard did not start");
    char path[] = "/tmp/lamero-config-bench-XXXXXX.bit";
    const int fd = mkstemps(path, 4);
    if (fd < 0) return state.SkipWithError("no temporary file");
    const std::vector<std::uint8_t>& bytes = FileBytes();
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return state.SkipWithError("cannot write the temporary file");
    }
    close(fd);
    const std::string port = std::to_string(TheServer().port);
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            // The FPGA is the second device openFPGALoader lists (the XCF is the first).
            execlp("openFPGALoader", "openFPGALoader", "-c", "xvc-client", "--ip", "127.0.0.1",
                   "--port", port.c_str(), "--index-chain", "1", path, nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            unlink(path);
            return state.SkipWithError("openFPGALoader failed (is it installed?)");
        }
    }
    unlink(path);
}
BENCHMARK(BM_Configure_Xvc_openFPGALoader)->Unit(benchmark::kMillisecond)->UseRealTime();

// The printer port into the board in this process, every access counted.
std::int64_t Accesses = 0;
std::uint8_t CountingRead(std::uint16_t port) {
    ++Accesses;
    return sim::AttachedRead(port);
}
void CountingWrite(std::uint16_t port, std::uint8_t value) {
    ++Accesses;
    sim::AttachedWrite(port, value);
}

void BM_Configure_PrinterPort(benchmark::State& state) {
    ResetPortForTest();
    ResetJtagForTest();
    sim::InstantClock clock;
    std::int64_t perConfiguration = 0;
    for (auto _ : state) {
        const std::unique_ptr<sim::Board> board = sim::MakeBoard("blank", clock);
        sim::SetAttachedBoard(board.get());
        InstallPortPairForTest(CountingRead, CountingWrite);
        SelectParallelPort(0x378);
        Accesses = 0;
        const ConfigOutcome outcome = ConfigureBoard(TheFile(), ConfigTarget::Fpga, {});
        perConfiguration = Accesses;
        sim::SetAttachedBoard(nullptr);
        if (outcome.result != ConfigResult::Done) return state.SkipWithError("not configured");
    }
    ResetPortForTest();
    state.counters["accesses"] = static_cast<double>(perConfiguration);
    state.counters["accesses/bit"] = static_cast<double>(perConfiguration) / ConfigBits();
    // What the accesses take on a real port at 1 us each.
    state.counters["s at 1us/access"] = static_cast<double>(perConfiguration) * 1e-6;
}
BENCHMARK(BM_Configure_PrinterPort)->Unit(benchmark::kMillisecond);

// The flash written through the printer port: erase, program, verify and the load from
// the flash, with the waits the data sheet asks for made as TCK clocks at 1 us per port
// access (the board's stepped clock is the configuration clock).
using simclock::Stepped;
using simclock::SteppedNow;

void BM_WriteFlash_PrinterPort(benchmark::State& state) {
    ResetPortForTest();
    ResetJtagForTest();
    static const BitFile file = [] {
        BitFile f;
        testbit::BitOptions options;
        options.startup = testbit::StartupClock::Cclk;
        ParseBitFile(testbit::MakeBitFile(options), f);
        return f;
    }();
    std::int64_t perWrite = 0;
    for (auto _ : state) {
        sim::SteppedClock clock;
        Stepped = &clock;
        SetConfigClock(SteppedNow);
        const std::unique_ptr<sim::Board> board = sim::MakeBoard("blank", clock);
        sim::SetAttachedBoard(board.get());
        InstallPortPairForTest(CountingRead, CountingWrite);
        SelectParallelPort(0x378);
        Accesses = 0;
        const ConfigOutcome outcome = ConfigureBoard(file, ConfigTarget::Flash, {});
        perWrite = Accesses;
        sim::SetAttachedBoard(nullptr);
        SetConfigClock(nullptr);
        if (outcome.result != ConfigResult::Done) return state.SkipWithError("not written");
    }
    ResetPortForTest();
    state.counters["accesses"] = static_cast<double>(perWrite);
    state.counters["s at 1us/access"] = static_cast<double>(perWrite) * 1e-6;
}
BENCHMARK(BM_WriteFlash_PrinterPort)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
