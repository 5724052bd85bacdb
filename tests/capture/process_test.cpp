// SPDX-License-Identifier: MIT
// lamero-capture as a program: signals from outside, output to pipes and files set up by
// a shell. And lamero-capture's run over the XVC cable, against lamero-simboard --xvc,
// when the cable goes mid-run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "capture/capture.h"
#include "capture/stop.h"
#include "config/configure.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "testbit/bit_file.h"
#include "tests/capture/capture_fixture.h"
#include "tests/simboard/child_process.h"
#include "tests/simboard/running_server.h"

namespace {

using namespace std::chrono_literals;
using simboard_test::ChildProcess;

// The frame count of an npy file of result frames, checked against its size; -1 when the
// header is missing or says otherwise.
long long NpyFrames(const std::string& bytes) {
    if (bytes.size() < 128 || bytes.compare(0, 8, std::string("\x93NUMPY\x01\x00", 8)) != 0)
        return -1;
    const std::size_t at = bytes.find("'shape': (");
    if (at == std::string::npos || at > 128) return -1;
    const long long count = std::atoll(bytes.c_str() + at + 10);
    return bytes.size() == 128 + 1024 * static_cast<std::size_t>(count) ? count : -1;
}

// The temporary file of a staged target in dir, or an empty path.
std::filesystem::path TemporaryOf(const std::filesystem::path& dir, const std::string& target) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(target + ".") && name.ends_with(".part")) return entry.path();
    }
    return {};
}

// Polls until the file that where() names holds at least bytes, within a generous bound:
// a guard against a hung run, not a measure of speed.
template <typename Where>
bool WaitForSize(Where where, std::uintmax_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        const std::filesystem::path path = where();
        if (!path.empty() && std::filesystem::file_size(path, error) >= bytes && !error)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class CaptureProcessTest : public ::testing::Test {
  protected:
    TempDir folder_;
    const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(CaptureProcessTest, TermAndHangUpEndTheRunAsCtrlCDoesWithACompleteFile) {
    // A run for an hour, ended from outside once frames have reached the disk: into a
    // named file, and into standard output sent to a file by the shell (written as the
    // frames come, its header completed at the end).
    struct Case {
        int signal;
        bool named;
    };
    for (const Case c : {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGTERM, false}}) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.named ? ", -o" : ", > file"));
        const auto file = dir_ / "run.npy";
        std::filesystem::remove(file);
        const std::vector<std::string> run{CAPTURE_PROGRAM, "--simulate", "--source", "sine",
                                           "--seconds",     "3600",       "--format", "npy"};
        std::vector<std::string> argv;
        if (c.named) {
            argv = run;
            argv.insert(argv.end(), {"-o", file.string()});
        } else {
            argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > " + file.string()};
            argv.insert(argv.end(), run.begin(), run.end());
        }
        ChildProcess capture(argv);
        ASSERT_TRUE(capture.Started());
        ASSERT_TRUE(capture.WaitForStderr("board found", 30s)) << capture.Output();
        const auto written = [&] { return c.named ? TemporaryOf(dir_, "run.npy") : file; };
        ASSERT_TRUE(WaitForSize(written, 128 + 4 * 1024)) << capture.Output();
        capture.Signal(c.signal);
        ASSERT_TRUE(capture.WaitForExit(30s));
        EXPECT_EQ(capture.ExitCode(), 128 + c.signal);
        const long long frames = NpyFrames(ReadFile(file));
        EXPECT_GE(frames, 4);
        EXPECT_NE(capture.Stderr().find("stopped after " + std::to_string(frames) + " frames\n"),
                  std::string::npos)
            << capture.Stderr();
        EXPECT_TRUE(TemporaryOf(dir_, "run.npy").empty());
    }
}

// A named pipe as -o or --measure-out is opened as a writer of a pipe is: the open waits
// for a reader. The first Ctrl-C ends that wait.
TEST_F(CaptureProcessTest, TheFirstCtrlCEndsTheWaitForANamedPipesReader) {
    const auto fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> cases[] = {
        {"-o", fifo.string()},
        {"-o", (dir_ / "frames.csv").string(), "--measure-out", fifo.string()},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<std::string> argv{CAPTURE_PROGRAM, "--simulate", "--frames", "2"};
        argv.insert(argv.end(), options.begin(), options.end());
        ChildProcess capture(argv);
        ASSERT_TRUE(capture.Started());
        ASSERT_TRUE(capture.WaitForStderr("waiting for a reader of " + fifo.string(), 30s))
            << capture.Output();
        capture.Signal(SIGINT);
        ASSERT_TRUE(capture.WaitForExit(30s)) << capture.Output();
        EXPECT_EQ(capture.ExitCode(), CaptureStopped);
        EXPECT_NE(capture.Stderr().find("stopped while waiting for a reader of " + fifo.string()),
                  std::string::npos)
            << capture.Stderr();
        EXPECT_EQ(capture.Stderr().find("board found"), std::string::npos) << capture.Stderr();
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "frames.csv"));
    }
}

TEST_F(CaptureProcessTest, ALargeFrameCountToAPipeStreamsWithItsCountUpFront) {
    // Twenty million frames (20 GB) never fit in memory: they stream, the header first.
    ChildProcess capture({CAPTURE_PROGRAM, "--simulate", "--source", "sine", "--frames", "20000000",
                          "--format", "npy"});
    ASSERT_TRUE(capture.Started());
    const std::string header = "'shape': (20000000, 256, 2)";
    ASSERT_TRUE(capture.WaitForStdout(header, 30s)) << capture.Stderr();
    capture.Signal(SIGINT);
    ASSERT_TRUE(capture.WaitForExit(30s));
    EXPECT_EQ(capture.ExitCode(), CaptureStopped) << capture.Stderr();
    const std::string& out = capture.Stdout();
    ASSERT_GE(out.size(), 128u);
    EXPECT_NE(out.substr(0, 128).find(header), std::string::npos);
    EXPECT_EQ((out.size() - 128) % 1024, 0u);
    const std::size_t frames = (out.size() - 128) / 1024;
    EXPECT_NE(capture.Stderr().find("stopped after " + std::to_string(frames) +
                                    " frames; the npy header on standard output announces "
                                    "20000000\n"),
              std::string::npos)
        << capture.Stderr();
}

// The board's clock, read once at the start of each wait for a transform: the first
// reading after the third frame went out cuts the cable there (the server is killed), and
// a Ctrl-C may come at the same moment. The pass then fails on its first poll.
struct CableCut {
    simboard_test::RunningServer* server = nullptr;
    std::size_t bytesOut = 0;
    bool interrupt = false;
    bool done = false;
};
CableCut Cut;

std::int64_t CuttingClock() {
    if (!Cut.done && Cut.bytesOut >= 128 + 3 * 1024) {
        Cut.done = true;
        Cut.server->process->Signal(SIGKILL);
        Cut.server->process->WaitForExit(10s);
        if (Cut.interrupt) RequestCaptureStop(SIGINT);
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Over XVC, lamero-capture alone turns a blank board into one that gives a configured
// board's frames: loaded at once, or through the flash.
TEST_F(CaptureProcessTest, ABlankBoardBehindAnXvcCableConfiguredByLameroCaptureGivesFrames) {
    const auto Capture = [&](const std::string& model, std::vector<std::string> extra,
                             const std::filesystem::path& out) {
        simboard_test::RunningServer server =
            simboard_test::StartServer({"--xvc", "--model", model, "--port", "0"});
        EXPECT_NE(server.port, 0) << server.process->Output();
        std::vector<std::string> argv{CAPTURE_PROGRAM,
                                      "--cable",
                                      "xvc://127.0.0.1:" + std::to_string(server.port),
                                      "--source",
                                      "sine",
                                      "--frames",
                                      "2",
                                      "--format",
                                      "raw",
                                      "-o",
                                      out.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ChildProcess capture(argv);
        EXPECT_TRUE(capture.WaitForExit(60s));
        EXPECT_EQ(capture.ExitCode(), CaptureDone) << capture.Output();
        return capture.Stderr();
    };
    Capture("xcf", {}, dir_ / "reference.raw");
    ASSERT_EQ(ReadFile(dir_ / "reference.raw").size(), 2u * 1024);
    for (const auto startup : {testbit::StartupClock::Jtag, testbit::StartupClock::Cclk}) {
        const bool flash = startup == testbit::StartupClock::Cclk;
        SCOPED_TRACE(flash ? "--flash" : "--configure");
        const auto bit = dir_ / "fft.bit";
        const std::vector<std::uint8_t> bytes = testbit::MakeBitFile({"fft_top", startup});
        std::ofstream(bit, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::string said = Capture("blank", {flash ? "--flash" : "--configure", bit.string()},
                                         dir_ / "frames.raw");
        EXPECT_NE(said.find(flash ? "the XCF flash is written" : "the FPGA is configured"),
                  std::string::npos)
            << said;
        EXPECT_EQ(ReadFile(dir_ / "frames.raw"), ReadFile(dir_ / "reference.raw"));
    }
}

// Over XVC the A/D converter streams: every frame numbered in FILE.seq, none dropped at
// 1 kHz (a frame every 0.5 s, however loaded the machine), and the ring read in one scan
// of up to four frames, which the cable's vectors carry.
TEST_F(CaptureProcessTest, OverXvcTheConverterStreamsEveryFrameNumbered) {
    simboard_test::RunningServer server = simboard_test::StartServer({"--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    const auto out = dir_ / "adc.raw";
    ChildProcess capture({CAPTURE_PROGRAM, "--cable",
                          "xvc://127.0.0.1:" + std::to_string(server.port), "--rate", "1k",
                          "--frames", "3", "--format", "raw", "-o", out.string(), "--gapless"});
    ASSERT_TRUE(capture.WaitForExit(60s));
    EXPECT_EQ(capture.ExitCode(), CaptureDone) << capture.Output();
    EXPECT_EQ(ReadFile(out).size(), 3u * 1024);
    EXPECT_EQ(ReadFile(dir_ / "adc.raw.seq"), "0\n1\n2\n");
    EXPECT_NE(capture.Stderr().find("0 frames dropped; real time 100%"), std::string::npos)
        << capture.Stderr();
}

// The configuration's clock: its first reading (the flash's erase under way) cuts the
// cable there.
simboard_test::RunningServer* CutServer = nullptr;
std::int64_t CutAtFirstConfigReading() {
    if (CutServer != nullptr) {
        CutServer->process->Signal(SIGKILL);
        CutServer->process->WaitForExit(10s);
        CutServer = nullptr;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A cable that fails while the flash is written names the cable, and says that the flash
// no longer holds a complete design.
TEST_F(CaptureProcessTest, ACableFailureWhileWritingTheFlashNamesTheCableAndTheErasedFlash) {
    ResetBoardStackForTest();
    ClearCaptureStop();
    simboard_test::RunningServer server =
        simboard_test::StartServer({"--xvc", "--model", "blank", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    const auto bit = dir_ / "fft.bit";
    const std::vector<std::uint8_t> bytes =
        testbit::MakeBitFile({"fft_top", testbit::StartupClock::Cclk});
    std::ofstream(bit, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string address = "127.0.0.1:" + std::to_string(server.port);
    CaptureOptions options;
    std::string text;
    ASSERT_EQ(ParseCaptureOptions(
                  {"lamero-capture", "--cable", "xvc://" + address, "--flash", bit.string()},
                  options, text),
              CaptureCommand::Run)
        << text;
    CutServer = &server;
    SetConfigClock(CutAtFirstConfigReading);
    std::FILE* err = std::tmpfile();
    sim::InstantClock unused;
    EXPECT_EQ(RunCapture(options, {stdout, err, false}, unused), CaptureFailed);
    SetConfigClock(nullptr);
    EXPECT_EQ(CutServer, nullptr) << "the cable was cut";
    CutServer = nullptr;
    std::rewind(err);
    std::string said;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;)
        said.append(buffer, n);
    std::fclose(err);
    EXPECT_NE(
        said.find("the cable failed while configuring the board: XVC cable " + address + ": "),
        std::string::npos)
        << said;
    EXPECT_NE(said.find("; the flash was being erased and holds no complete design: write it "
                        "again\n"),
              std::string::npos)
        << said;
    ResetBoardForTest();
}

TEST(CaptureCableTest, ACableCutMidRunKeepsTheFramesAndAStopDuringItIsAStop) {
    struct Case {
        bool interrupt;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {false, CaptureFailed,
         "lamero-capture: standard output holds the 3 frames taken, short of the 1000 its npy "
         "header announces\n"},
        {true, CaptureStopped,
         "lamero-capture: stopped after 3 frames; the npy header on standard output announces "
         "1000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interrupt ? "Ctrl-C as the cable goes" : "the cable goes");
        ResetBoardStackForTest();
        ClearCaptureStop();
        simboard_test::RunningServer server = simboard_test::StartServer({"--xvc", "--port", "0"});
        ASSERT_NE(server.port, 0) << server.process->Output();
        Cut = CableCut{&server, 0, c.interrupt, false};
        SetBoardClock(CuttingClock);
        // Standard output as a stream that counts what reaches it.
        std::string bytes;
        cookie_io_functions_t io{};
        io.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
            static_cast<std::string*>(cookie)->append(data, size);
            Cut.bytesOut += size;
            return static_cast<ssize_t>(size);
        };
        std::FILE* out = fopencookie(&bytes, "w", io);
        ASSERT_NE(out, nullptr);
        std::setvbuf(out, nullptr, _IONBF, 0);
        std::FILE* err = std::tmpfile();
        const std::vector<std::string> args{
            "lamero-capture", "--cable",  "xvc://127.0.0.1:" + std::to_string(server.port),
            "--source",       "sine",     "--frames",
            "1000",           "--format", "npy"};
        CaptureOptions options;
        std::string text;
        ASSERT_EQ(ParseCaptureOptions(args, options, text), CaptureCommand::Run) << text;
        sim::InstantClock unused;
        EXPECT_EQ(RunCapture(options, {out, err, false}, unused), c.status);
        std::fclose(out);
        std::rewind(err);
        std::string said;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;)
            said.append(buffer, n);
        std::fclose(err);
        EXPECT_TRUE(Cut.done);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The failure names the cable; a stop does not call it a failure.
        EXPECT_EQ(said.find("XVC cable 127.0.0.1:") != std::string::npos, !c.interrupt) << said;
        ASSERT_EQ(bytes.size(), 128u + 3 * 1024);
        EXPECT_NE(bytes.find("'shape': (1000, 256, 2)"), std::string::npos);
        ResetBoardForTest();
        ClearCaptureStop();
    }
}

}  // namespace
