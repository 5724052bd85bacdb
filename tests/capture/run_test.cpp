// SPDX-License-Identifier: MIT
// lamero-capture's run against the simulated board: the frames in each format, the
// lines on standard error, the exit statuses, and what is left on disk when it fails.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "acquire/pass.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "capture/capture.h"
#include "capture/stop.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "sim/transform.h"
#include "tests/capture/capture_fixture.h"

namespace {

// The board's time moves 1 us per port access; BoardWaitDone's bound reads the same time.
// A Ctrl-C arrives at the chosen reading of that bound, inside a pass's wait, and
// AtReading runs there.
using simclock::Stepped;
int Readings = 0;
int InterruptAtReading = -1;
std::function<void(int)> AtReading;

std::int64_t TestNow() {
    if (++Readings == InterruptAtReading) RequestCaptureStop(SIGINT);
    if (AtReading) AtReading(Readings);
    return Stepped->NowNs();
}

class CaptureRunTest : public CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        Readings = 0;
        InterruptAtReading = -1;
        AtReading = nullptr;
        SetBoardClock(TestNow);
    }
    void TearDown() override {
        CaptureTest::TearDown();
        AtReading = nullptr;
    }

    // The result frame the board gives for test waveform source, frame n, rectangular
    // window: the simulation's own transform of the frame.
    static std::vector<std::int16_t> Expected(int source, std::int32_t n) {
        std::int32_t bitReverse[512];
        CoefficientImage image;
        bool dirty = false;
        MakeRunTables(Rectangular, bitReverse, image, dirty);
        std::int16_t frame[1024];
        MakeTestFrame(source, bitReverse, frame, n);
        std::uint16_t in[1024], coef[1024], out[512];
        std::memcpy(in, frame, sizeof in);
        std::memcpy(coef, image.Words(), sizeof coef);
        sim::TransformFrame(std::span<const std::uint16_t, 1024>(in),
                            std::span<const std::uint16_t, 1024>(coef),
                            std::span<std::uint16_t, 512>(out));
        return std::vector<std::int16_t>(reinterpret_cast<std::int16_t*>(out),
                                         reinterpret_cast<std::int16_t*>(out) + 512);
    }

    // The words of an npy file of result frames, checked for its header.
    static std::vector<std::int16_t> NpyWords(const std::string& bytes, int frames) {
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
        const std::string shape = "'shape': (" + std::to_string(frames) + ", 256, 2)";
        EXPECT_NE(bytes.find(shape), std::string::npos) << bytes.substr(0, 128);
        EXPECT_EQ(bytes.size(), 128u + 1024u * frames);
        if (bytes.size() < 128) return {};
        std::vector<std::int16_t> words((bytes.size() - 128) / 2);
        std::memcpy(words.data(), bytes.data() + 128, words.size() * 2);
        return words;
    }
};

TEST_F(CaptureRunTest, NpyHoldsTheTransformOfEachTestFrameFromFrameZero) {
    const auto file = dir_ / "sine.npy";
    ASSERT_EQ(Run({"--simulate", "--source", "sine", "--frames", "3", "--format", "npy", "-o",
                   file.string()}),
              CaptureDone);
    const std::vector<std::int16_t> words = NpyWords(ReadFile(file), 3);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::int16_t> frame(words.begin() + 512 * n,
                                              words.begin() + 512 * (n + 1));
        EXPECT_EQ(frame, Expected(Sine, n));
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sine.npy.part"));
    EXPECT_EQ(ReadAll(out_), "");
    EXPECT_EQ(ReadAll(err_),
              "lamero-capture: board found: Spartan3 with XCF; blocks through the USER2 bulk "
              "register (Spartan3とXCFが見つかりました)\n");
}

// The trace is the window's: every port access on standard output, and lamero-capture
// adds which path the blocks take, right after the detection's accesses. The board line
// says the same.
TEST_F(CaptureRunTest, TraceEchoesEveryPortAccessAndSaysThePath) {
    const struct {
        const char* model;
        const char* path;
        const char* boardLine;
    } cases[] = {
        {"--simulate", "trace path USER2", "; blocks through the USER2 bulk register ("},
        {"--simulate=nobulk", "trace path USER1", "; blocks word by word through USER1 ("},
    };
    int passAccesses[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.model);
        const auto file = dir_ / "traced.csv";
        std::fclose(err_);
        err_ = std::tmpfile();
        testing::internal::CaptureStdout();
        const int status = Run({c.model, "--trace", "--source", "sine", "-o", file.string()});
        const std::string trace = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, CaptureDone);
        EXPECT_EQ(ReadAll(out_), "");
        std::istringstream lines(trace);
        std::string line;
        std::vector<std::string> other;
        int accesses = 0;
        int pathAt = -1;
        while (std::getline(lines, line)) {
            if (line.starts_with("trace input addr 379 data ") ||
                line.starts_with("trace output addr 378 data ") ||
                line == "trace input addr 378 data 0") {
                ++accesses;
            } else {
                if (line.starts_with("trace path ")) pathAt = accesses;
                other.push_back(line);
            }
        }
        EXPECT_EQ(other, std::vector<std::string>{c.path});
        // The detection and the probe come before the path line, the pass after it.
        EXPECT_GT(pathAt, 100);
        passAccesses[i] = accesses - pathAt;
        // The frame is the board's, as without the trace.
        EXPECT_NE(ReadFile(file).find("\n0,0,0,"), std::string::npos);
        EXPECT_NE(ReadAll(err_).find(c.boardLine), std::string::npos);
    }
    // The same pass, coefficient image included: the bulk path in well under half the
    // accesses.
    EXPECT_GT(passAccesses[1], 100000);
    EXPECT_LT(passAccesses[0], passAccesses[1] / 2);
}

TEST_F(CaptureRunTest, CsvAndRawCarryTheSameWordsAsNpy) {
    ASSERT_EQ(Run({"--simulate", "--source", "triangle", "--rate", "50k", "--frames", "2",
                   "--format", "npy"}),
              CaptureDone);
    const std::vector<std::int16_t> words = NpyWords(ReadAll(out_), 2);

    std::fclose(out_);
    out_ = std::tmpfile();
    ASSERT_EQ(Run({"--simulate", "--source", "triangle", "--frames", "2", "--format", "raw"}),
              CaptureDone);
    const std::string raw = ReadAll(out_);
    ASSERT_EQ(raw.size(), 2048u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto lo = static_cast<std::uint8_t>(raw[2 * i]);
        const auto hi = static_cast<std::uint8_t>(raw[2 * i + 1]);
        ASSERT_EQ(static_cast<std::int16_t>(lo | hi << 8), words[i]) << i;
    }

    std::fclose(out_);
    out_ = std::tmpfile();
    ASSERT_EQ(Run({"--simulate", "--source", "triangle", "--rate", "50k", "--frames", "2"}),
              CaptureDone);
    std::istringstream csv(ReadAll(out_));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "frame,bin,frequency_hz,re,im,db");
    int rows = 0;
    while (std::getline(csv, line)) {
        long long frame, bin, re, im;
        double hz;
        char db[32];
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld,%lld,%lf,%lld,%lld,%31s", &frame, &bin, &hz, &re,
                              &im, db),
                  6)
            << line;
        EXPECT_EQ(frame, rows / 256);
        EXPECT_EQ(bin, rows % 256);
        EXPECT_DOUBLE_EQ(hz, bin * 50000.0 / 512.0);
        EXPECT_EQ(re, words[2 * rows]);
        EXPECT_EQ(im, words[2 * rows + 1]);
        // The level as the plot gives it: 10 log10((re^2 + im^2) / 2^30), -inf for none.
        const double level = std::strtod(db, nullptr);
        if (re == 0 && im == 0) {
            EXPECT_STREQ(db, "-inf") << line;
        } else {
            const long double power = static_cast<long double>(re * re + im * im) / (1LL << 30);
            EXPECT_NEAR(level, static_cast<double>(10 * std::log10(power)), 1e-9) << line;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 512);
}

TEST_F(CaptureRunTest, CtrlCEndsAfterTheFrameInProgressWithACompleteFile) {
    // The interrupt comes while the third frame's transform runs.
    ASSERT_EQ(Run({"--simulate", "--source", "pwm", "--frames", "1"}), CaptureDone);
    const int readingsPerPass = Readings;
    ASSERT_GT(readingsPerPass, 0);
    Readings = 0;
    InterruptAtReading = 2 * readingsPerPass + 1;
    const auto file = dir_ / "cut.npy";
    EXPECT_EQ(Run({"--simulate", "--source", "pwm", "--frames", "100", "--format", "npy", "-o",
                   file.string()}),
              CaptureStopped);
    const std::string bytes = ReadFile(file);
    const int frames = static_cast<int>((bytes.size() - 128) / 1024);
    EXPECT_EQ(frames, 3);
    const std::vector<std::int16_t> words = NpyWords(bytes, frames);
    EXPECT_EQ(std::vector<std::int16_t>(words.end() - 512, words.end()), Expected(Pwm, frames - 1));
    EXPECT_NE(ReadAll(err_).find("stopped after " + std::to_string(frames) + " frames"),
              std::string::npos);
}

TEST_F(CaptureRunTest, AFailureBeforeAnyFrameLeavesNoFileAndSaysWhyInBothLanguages) {
    struct Case {
        const char* model;
        const char* says;
    };
    const Case cases[] = {
        {"hang",
         "lamero-capture: the FPGA never reported the transform done "
         "(FPGAからFFT完了の応答がありません)\n"},
        {"empty",
         "lamero-capture: no device found: check the target board's wiring and power "
         "(デバイスが見つかりません: ターゲットボードの配線と電源を確認してください)\n"},
        {"blank",
         "lamero-capture: the FPGA is blank: configure it with the FFT design "
         "(FPGAがブランクです: FPGAのコンフィギュレーションを行ってください)\n"},
        {"otherdesign",
         "lamero-capture: the FPGA does not answer as the FFT design does "
         "(エラー: FPGAが正しく動作していません)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::fclose(err_);
        err_ = std::tmpfile();
        const auto file = dir_ / "frames.csv";
        EXPECT_EQ(Run({std::string("--simulate=") + c.model, "--frames", "4", "-o", file.string()}),
                  CaptureFailed);
        const std::string err = ReadAll(err_);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "frames.csv.part"));
    }
}

TEST_F(CaptureRunTest, NoPortIsAFailureWithTheWindowsText) {
    EXPECT_EQ(Run({"--frames", "1"}), CaptureFailed);
    EXPECT_EQ(ReadAll(err_),
              "lamero-capture: no printer port could be opened "
              "(パラレルポートがオープンしていません)\n");
}

#if !defined(_WIN32)
TEST_F(CaptureRunTest, ADeviceOrPipeIsWrittenInPlaceNeverReplaced) {
    // Staging beside a device and renaming over it would replace /dev/null with a file.
    // Two CSV frames (about 13 kB) fit the pipe's buffer, so nothing needs to read while
    // the run writes; the read end is open first, so the run's open does not wait.
    const auto fifo = dir_ / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(Run({"--simulate", "--source", "sine", "--frames", "2", "-o", fifo.string()}),
              CaptureDone);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(readEnd);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pipe.part"));
    EXPECT_EQ(received.rfind("frame,bin,frequency_hz,re,im,db\n", 0), 0u);
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 1 + 2 * 256);
}
#endif

TEST_F(CaptureRunTest, ABoardLostMidRunKeepsTheFramesTakenAndStillFails) {
    // The board goes after two transforms: the file holds those two, complete, under the
    // asked name (or on standard output, a file here), and the run fails all the same.
    const std::string failure =
        "lamero-capture: the board stopped answering: no device found: check the target "
        "board's wiring and power "
        "(デバイスが見つかりません: ターゲットボードの配線と電源を確認してください)\n";
    const auto file = dir_ / "kept.npy";
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "-o" : "standard output");
        std::fclose(err_);
        err_ = std::tmpfile();
        std::vector<std::string> args{
            "--simulate=unplug:2", "--source", "sine", "--frames", "100", "--format", "npy"};
        if (named) args.insert(args.end(), {"-o", file.string()});
        EXPECT_EQ(Run(args), CaptureFailed);
        const std::vector<std::int16_t> words = NpyWords(named ? ReadFile(file) : ReadAll(out_), 2);
        ASSERT_EQ(words.size(), 1024u);
        EXPECT_EQ(std::vector<std::int16_t>(words.begin(), words.begin() + 512), Expected(Sine, 0));
        EXPECT_EQ(std::vector<std::int16_t>(words.begin() + 512, words.end()), Expected(Sine, 1));
        const std::string err = ReadAll(err_);
        EXPECT_NE(
            err.find(failure + "lamero-capture: " + (named ? file.string() : "standard output") +
                     " holds the 2 frames taken\n"),
            std::string::npos)
            << err;
    }
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"kept.npy"});
}

TEST_F(CaptureRunTest, AnOutputThatCannotBeCreatedIsRefusedBeforeTheBoardIsOpened) {
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    const Case cases[] = {
        {dir_ / "no" / "such.csv", "No such file or directory"},
#if defined(_WIN32)
        {dir_ / "plain" / "such.csv", "No such file or directory"},
#else
        {dir_ / "plain" / "such.csv", "Not a directory"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::fclose(err_);
        err_ = std::tmpfile();
        EXPECT_EQ(Run({"--simulate", "--source", "sine", "-o", c.file.string()}), CaptureFailed);
        // No "board found" line: the board was never opened.
        EXPECT_EQ(ReadAll(err_),
                  "lamero-capture: cannot create " + c.file.string() + ": " + c.reason + "\n");
    }
}

TEST_F(CaptureRunTest, NpyToStandardOutputInAFileIsWrittenAsItComesAndCompletedInPlace) {
    // Standard output sent to a file, after what the shell already wrote there: the
    // frames reach the file as they are taken (nothing is held back), and the header,
    // where the output began, gets its count at the end.
    long sizeDuringThirdPass = -1;
    ASSERT_EQ(Run({"--simulate", "--source", "sine", "--frames", "1"}), CaptureDone);
    const int readingsPerPass = Readings;
    Readings = 0;
    std::fclose(out_);
    out_ = std::tmpfile();
    std::fputs("before", out_);
    AtReading = [&](int reading) {
        if (reading != 2 * readingsPerPass + 1) return;
        std::fflush(out_);
        std::fseek(out_, 0, SEEK_END);
        sizeDuringThirdPass = std::ftell(out_);
    };
    ASSERT_EQ(Run({"--simulate", "--source", "sine", "--frames", "4", "--format", "npy"}),
              CaptureDone);
    EXPECT_EQ(sizeDuringThirdPass, 6 + 128 + 2 * 1024);
    const std::string bytes = ReadAll(out_);
    ASSERT_EQ(bytes.substr(0, 6), "before");
    const std::vector<std::int16_t> words = NpyWords(bytes.substr(6), 4);
    EXPECT_EQ(std::vector<std::int16_t>(words.end() - 512, words.end()), Expected(Sine, 3));
}

#if !defined(_WIN32)
TEST_F(CaptureRunTest, NpyToAPipeCarriesTheCountAskedForAndIsRefusedWithoutOne) {
    // A pipe, or a file opened for appending, cannot go back to its header: it gets the
    // count of --frames first, and a run without one (--seconds) is refused before the
    // board is opened. A run cut short leaves fewer frames than its header announces,
    // and says so. The frames fit the pipe's buffer, so nothing needs to read meanwhile.
    struct Case {
        const char* output;
        const char* amount;
        int interruptInPass;  // 0: none
        int status;
        int frames;  // in the header and after it; -1: nothing written
        int follow;  // frames after the header
        const char* says;
    };
    const std::string refused =
        "lamero-capture: npy to standard output needs --frames: its header carries the frame "
        "count, and a pipe or device cannot go back to write it (use -o FILE, --frames N or "
        "--format raw)\n";
    const Case cases[] = {
        {"pipe", "--frames=3", 0, CaptureDone, 3, 3, "lamero-capture: board found"},
        {"pipe", "--frames=100", 3, CaptureStopped, 100, 3,
         "lamero-capture: stopped after 3 frames; the npy header on standard output announces "
         "100\n"},
        {"pipe", "--seconds=0.001", 0, CaptureUsage, -1, 0, refused.c_str()},
        {"append", "--frames=2", 0, CaptureDone, 2, 2, "lamero-capture: board found"},
        {"append", "--seconds=0.001", 0, CaptureUsage, -1, 0, refused.c_str()},
    };
    ASSERT_EQ(Run({"--simulate", "--source", "am", "--frames", "1"}), CaptureDone);
    const int readingsPerPass = Readings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " " + c.amount);
        ClearCaptureStop();
        Readings = 0;
        InterruptAtReading =
            c.interruptInPass > 0 ? (c.interruptInPass - 1) * readingsPerPass + 1 : -1;
        std::fclose(err_);
        err_ = std::tmpfile();
        std::fclose(out_);
        int fds[2] = {-1, -1};
        const auto appended = dir_ / "appended.npy";
        if (std::string(c.output) == "pipe") {
            ASSERT_EQ(pipe(fds), 0);
            out_ = fdopen(fds[1], "wb");
        } else {
            std::ofstream(appended, std::ios::binary) << "before";
            out_ = std::fopen(appended.c_str(), "ab");
        }
        ASSERT_NE(out_, nullptr);
        EXPECT_EQ(Run({"--simulate", "--source", "am", "--format", "npy", c.amount}), c.status);
        std::fclose(out_);
        std::string bytes;
        if (fds[0] >= 0) {
            char buffer[4096];
            for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
            close(fds[0]);
        } else {
            bytes = ReadFile(appended);
            ASSERT_EQ(bytes.substr(0, 6), "before");
            bytes.erase(0, 6);
        }
        out_ = std::tmpfile();
        const std::string err = ReadAll(err_);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        if (c.frames < 0) {
            EXPECT_EQ(bytes, "");
            EXPECT_EQ(err.find("board found"), std::string::npos) << err;
            continue;
        }
        ASSERT_GE(bytes.size(), 128u);
        const std::string shape = "'shape': (" + std::to_string(c.frames) + ", 256, 2)";
        EXPECT_NE(bytes.substr(0, 128).find(shape), std::string::npos) << bytes.substr(0, 128);
        ASSERT_EQ(bytes.size(), 128u + 1024u * c.follow);
        for (int n = 0; n < c.follow; ++n) {
            std::vector<std::int16_t> frame(512);
            std::memcpy(frame.data(), bytes.data() + 128 + 1024 * n, 1024);
            EXPECT_EQ(frame, Expected(Am, n)) << n;
        }
    }
}
#endif

TEST_F(CaptureRunTest, AnIpv6CableAddressIsWrittenInBrackets) {
    // Port 1 on the loopback: refused at once (or no IPv6 at all), either way a cable
    // failure that names the address.
    EXPECT_EQ(Run({"--cable", "xvc://[::1]:1", "-o", (dir_ / "never.csv").string()}),
              CaptureFailed);
    EXPECT_EQ(ReadAll(err_).rfind("lamero-capture: XVC cable [::1]:1: ", 0), 0u) << ReadAll(err_);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{});
}

}  // namespace

namespace {

#if !defined(_WIN32)  // the host's NumPy cannot be started from a Windows build under Wine
// --measure-out's figures, recomputed with numpy from the npy file of the same run by the
// definitions in measure/README.md: every figure of every frame within 0.01 dB, every bin
// the same, for each window and for the cases the definitions have to decide.
TEST_F(CaptureRunTest, MeasuredFiguresAgreeWithNumpyOnEveryFrame) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* rate;
        const char* window;
        const char* hz;
        const char* check = "";  // the band and full scale, for the check
    } cases[] = {
        {"rectangular", {"--window", "rect"}, "10000", "rect", ""},
        {"Hanning", {"--window", "hanning"}, "10000", "hanning", ""},
        {"Hamming", {"--window", "hamming"}, "10000", "hamming", ""},
        {"Gaussian", {"--window", "gauss"}, "10000", "gauss", ""},
        {"flat top", {"--window", "flattop"}, "10000", "flattop", ""},
        {"Blackman-Harris between bins", {"--window", "bh4", "--rate", "50k"}, "50000", "bh4", ""},
        // Every window with levels in a unit and a band beside today's figures.
        {"rectangular in dBFS",
         {"--window", "rect", "--unit", "dbfs", "--band", "1000:1500"},
         "10000",
         "rect",
         "''",
         "--unit=dbfs --band=1000:1500"},
        {"Hanning in dBV",
         {"--window", "hanning", "--unit", "dbv", "--full-scale", "2", "--band", "0:5000"},
         "10000",
         "hanning",
         "''",
         "--unit=dbv --full-scale=2 --band=0:5000"},
        {"Hamming in dBm",
         {"--window", "hamming", "--unit", "dbm", "--full-scale", "0.5", "--band", "3000:3200"},
         "10000",
         "hamming",
         "''",
         "--unit=dbm --full-scale=0.5 --band=3000:3200"},
        {"Gaussian in dBV",
         {"--window", "gauss", "--unit", "dbv", "--band", "1000:1500"},
         "10000",
         "gauss",
         "''",
         "--unit=dbv --band=1000:1500"},
        {"flat top in dBm between bins",
         {"--window", "flattop", "--rate", "50k", "--unit", "dbm", "--full-scale", "10"},
         "50000",
         "flattop",
         "''",
         "--unit=dbm --full-scale=10"},
        {"Blackman-Harris in dBV",
         {"--window", "bh4", "--unit", "dbv", "--full-scale", "2.5", "--band", "2000:4000"},
         "10000",
         "bh4",
         "''",
         "--unit=dbv --full-scale=2.5 --band=2000:4000"},
        {"tones between bins, leaking", {"--window", "rect", "--rate", "50k"}, "50000", "rect", ""},
        {"the tone beside the Gaussian's DC lobe",
         {"--window", "gauss", "--rate", "100k"},
         "100000",
         "gauss",
         ""},
        {"both tones aliased", {"--window", "hanning", "--rate", "1k"}, "1000", "hanning", ""},
        {"harmonics on the fundamental and DC", {"--rate", "5k"}, "5000", "hanning", ""},
        {"the quieter tone set as the fundamental", {"--measure=3125"}, "10000", "hanning", "3125"},
        {"a band around the tone, in volts",
         {"--window", "flattop", "--band", "1000:1500", "--full-scale", "2.5"},
         "10000",
         "flattop",
         "''",
         "--band=1000:1500 --full-scale=2.5"},
        // Frames 0 and 1 have nothing away from DC: every figure is null.
        {"the sine test waveform", {"--source", "sine"}, "10000", "rect", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto npy = dir_ / "frames.npy", jsonl = dir_ / "figures.jsonl";
        std::vector<std::string> args = {"--simulate", "--frames",      "4",
                                         "--format",   "npy",           "-o",
                                         npy.string(), "--measure-out", jsonl.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(Run(args), CaptureDone) << ReadAll(err_);
        const std::string command = std::string(LAMERO_PYTHON) + " '" + LAMERO_SOURCE_DIR +
                                    "/tests/capture/check_measure.py' '" + npy.string() + "' '" +
                                    jsonl.string() + "' " + c.rate + " " + c.window + " " + c.hz +
                                    " " + c.check + " 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
        EXPECT_EQ(pclose(pipe), 0) << said;
        EXPECT_NE(said.find("4 frames"), std::string::npos) << said;
    }
}
#endif

// The summary on standard error: each figure's mean and spread over the frames, and no
// figures file unless one is asked for.
TEST_F(CaptureRunTest, MeasureWritesTheMeanAndSpreadOfEachFigureAtTheEnd) {
    const auto npy = dir_ / "frames.npy";
    ASSERT_EQ(
        Run({"--simulate", "--frames", "5", "--format", "npy", "-o", npy.string(), "--measure"}),
        CaptureDone);
    // The default board streams: the frames' numbers beside the file, and what was dropped.
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"frames.npy", "frames.npy.seq"}));
    std::istringstream err(ReadAll(err_));
    std::string line;
    std::getline(err, line);  // the board
    std::getline(err, line);
    EXPECT_EQ(line, "lamero-capture: 0 frames dropped; real time 100%");
    std::getline(err, line);
    EXPECT_EQ(line,
              "lamero-capture: measured 5 frames (main lobe +-2 bins; mean, standard "
              "deviation, min, max):");
    std::vector<std::string> names;
    while (std::getline(err, line)) {
        std::istringstream fields(line);
        std::string name, unit, sd, min, max;
        double mean = 0, spread = 0, low = 0, high = 0;
        ASSERT_TRUE(fields >> name >> mean >> unit >> sd >> spread >> min >> low >> max >> high)
            << line;
        names.push_back(name);
        EXPECT_LE(low, mean) << line;
        EXPECT_GE(high, mean) << line;
        EXPECT_GE(spread, 0) << line;
        if (name == "SFDR") {
            EXPECT_NEAR(mean, 20, 0.8) << line;
        } else if (name == "fundamental") {
            EXPECT_EQ(mean, 1250) << line;
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"fundamental", "level", "SNR", "THD", "SINAD",
                                               "SFDR", "ENOB"}));
}

TEST_F(CaptureRunTest, AFiguresFileThatCannotBeCreatedIsRefusedBeforeTheBoardIsOpened) {
    const auto missing = dir_ / "no-such-folder" / "figures.jsonl";
    EXPECT_EQ(Run({"--simulate", "--measure-out", missing.string()}), CaptureFailed);
    const std::string err = ReadAll(err_);
    EXPECT_EQ(err.find("board found"), std::string::npos) << err;
    EXPECT_NE(err.find("no-such-folder"), std::string::npos) << err;
    EXPECT_EQ(ReadAll(out_), "");
}

#if !defined(_WIN32)
// Two outputs that reach one file would leave only the one renamed last; an output over
// the .bit file would replace it. Names are compared by what they reach: links, hard
// links, other spellings, and standard output sent to a file.
TEST_F(CaptureRunTest, OutputsThatReachOneFileAreRefusedBeforeTheBoardIsOpened) {
    const std::string kept = (dir_ / "kept.csv").string();
    std::ofstream(kept) << "kept";
    const std::string soft = (dir_ / "soft.csv").string();
    const std::string hard = (dir_ / "hard.csv").string();
    ASSERT_EQ(symlink(kept.c_str(), soft.c_str()), 0);
    ASSERT_EQ(link(kept.c_str(), hard.c_str()), 0);
    std::filesystem::create_directories(dir_ / "sub");
    const std::string fresh = (dir_ / "new.csv").string();
    const std::string freshAgain = (dir_ / "sub" / ".." / "new.csv").string();
    const char* const same = "-o and --measure-out name the same file";
    const struct {
        std::vector<std::string> args;
        bool stdoutToKept;
        const char* says;
    } cases[] = {
        {{"-o", kept, "--measure-out", kept}, false, same},
        {{"-o", kept, "--measure-out", soft}, false, same},
        {{"-o", hard, "--measure-out", kept}, false, same},
        {{"-o", fresh, "--measure-out", freshAgain}, false, same},
        {{"--configure", kept, "--frames", "1", "-o", soft}, false, "is the .bit file"},
        {{"--flash", hard, "--frames", "1", "--measure-out", kept}, false, "is the .bit file"},
        // Last: standard output stays on the file from here on.
        {{"--measure-out", soft}, true, "standard output goes to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"--simulate", "--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::fclose(err_);
        err_ = std::tmpfile();
        if (c.stdoutToKept) {
            std::fclose(out_);
            out_ = std::fopen(kept.c_str(), "ab");
            ASSERT_NE(out_, nullptr);
        }
        EXPECT_EQ(Run(args), CaptureUsage);
        const std::string err = ReadAll(err_);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(err.find("board found"), std::string::npos) << err;
        EXPECT_EQ(ReadFile(kept), "kept");
        EXPECT_EQ(Listing(dir_),
                  (std::vector<std::string>{"hard.csv", "kept.csv", "soft.csv", "sub"}));
    }
    // Any number of writers may share a device.
    EXPECT_EQ(Run({"--simulate", "--frames", "1", "-o", "/dev/null", "--measure-out", "/dev/null"}),
              CaptureDone);
}

// The figures go where -o's frames would: a folder is refused before the board is opened,
// a named pipe is written where it stands (its reader open first, so the open does not
// wait), never replaced by a file renamed over it.
TEST_F(CaptureRunTest, FiguresToAFolderAreRefusedAndToAPipeAreWrittenInPlace) {
    EXPECT_EQ(Run({"--simulate", "--frames", "2", "--measure-out", dir_.string()}), CaptureFailed);
    std::string err = ReadAll(err_);
    EXPECT_NE(err.find(dir_.string() + " is a folder"), std::string::npos) << err;
    EXPECT_EQ(err.find("board found"), std::string::npos) << err;

    const auto fifo = dir_ / "figures";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    EXPECT_EQ(Run({"--simulate", "--frames", "2", "--measure-out", fifo.string()}), CaptureDone);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(readEnd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(readEnd);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(received.rfind("{\"frame\": 0,", 0), 0u) << received;
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 2);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"figures"});
}

// Figures that cannot be completed at the end (here: a folder took the name meanwhile)
// fail the run, though every frame was taken.
TEST_F(CaptureRunTest, FiguresThatCannotBeCompletedFailTheRun) {
    const auto figures = dir_ / "figures.jsonl";
    AtReading = [&figures](int) { std::filesystem::create_directories(figures); };
    EXPECT_EQ(Run({"--simulate", "--frames", "2", "--measure-out", figures.string()}),
              CaptureFailed);
    const std::string err = ReadAll(err_);
    EXPECT_NE(err.find(figures.string()), std::string::npos) << err;
    EXPECT_NE(err.find("measured 2 frames"), std::string::npos) << err;
}
#endif

// A board that streams: every frame carries its number, in the CSV's frame column and in
// FILE.seq beside npy and raw; the frames the board dropped are said at the end, and
// --gapless makes them a failure. The board's time moves 1 us per port access, a printer
// port's speed: it keeps up at 1 kHz and drops frames at 100 kHz.
TEST_F(CaptureRunTest, AStreamNumbersEveryFrameAndSaysWhatWasDropped) {
    const auto npy = dir_ / "slow.npy";
    ASSERT_EQ(
        Run({"--simulate", "--rate", "1k", "--frames", "3", "--format", "npy", "-o", npy.string()}),
        CaptureDone);
    EXPECT_EQ(ReadFile(dir_ / "slow.npy.seq"), "0\n1\n2\n");
    EXPECT_NE(ReadAll(err_).find("lamero-capture: 0 frames dropped; real time 100%\n"),
              std::string::npos);

    for (const bool gapless : {false, true}) {
        SCOPED_TRACE(gapless);
        std::fclose(out_);
        std::fclose(err_);
        out_ = std::tmpfile();
        err_ = std::tmpfile();
        std::vector<std::string> args = {"--simulate", "--rate", "100k", "--frames", "12"};
        if (gapless) args.push_back("--gapless");
        EXPECT_EQ(Run(args), gapless ? CaptureFailed : CaptureDone);
        // The CSV's frame column: the board's numbers, rising, below 12.
        std::istringstream csv(ReadAll(out_));
        std::string row;
        std::getline(csv, row);
        std::vector<int> numbers;
        while (std::getline(csv, row)) {
            const int n = std::stoi(row.substr(0, row.find(',')));
            if (numbers.empty() || numbers.back() != n) numbers.push_back(n);
        }
        ASSERT_FALSE(numbers.empty());
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        EXPECT_EQ(numbers.front(), 0);
        EXPECT_LT(numbers.back(), 12);
        const int dropped = 12 - static_cast<int>(numbers.size());
        EXPECT_GT(dropped, 0);
        const std::string err = ReadAll(err_);
        EXPECT_NE(err.find("lamero-capture: " + std::to_string(dropped) + " frames dropped; "),
                  std::string::npos)
            << err;
    }
}

#if !defined(_WIN32)  // the host's NumPy cannot be started from a Windows build under Wine
// The tone's phase from frame to frame in numpy, from the npy file and its sequence
// numbers alone: no sample missing or taken twice within the stream, at both speeds.
TEST_F(CaptureRunTest, AStreamsToneRunsOnAcrossFramesInNumpy) {
    for (const char* rate : {"1k", "100k"}) {
        SCOPED_TRACE(rate);
        const auto npy = dir_ / "tone.npy";
        ASSERT_EQ(Run({"--simulate", "--rate", rate, "--frames", "8", "--window", "hanning",
                       "--format", "npy", "-o", npy.string()}),
                  CaptureDone);
        const std::string command = std::string(LAMERO_PYTHON) + " '" + LAMERO_SOURCE_DIR +
                                    "/tests/capture/check_stream.py' '" + npy.string() + "' " +
                                    (rate[0] == '1' && rate[1] == 'k' ? "1000" : "100000") +
                                    " 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
        EXPECT_EQ(pclose(pipe), 0) << said;
        EXPECT_NE(said.find("continuous"), std::string::npos) << said;
    }
}
#endif

}  // namespace
