// SPDX-License-Identifier: MIT
// lamero's own host side (the XVC cable, the chain detection, the USER1 protocol and the
// program's coefficient tables and test frames) against lamero-rtlboard, and
// openFPGALoader, an XVC client we did not write, detecting its chain.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/xvc_cable.h"
#include "testbit/bit_file.h"
#include "tests/board/reporter.h"
#include "tests/rtlboard/frames.h"
#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ChildProcess;
using simboard_test::StartServer;

// One limit for each child process and server wait in this file.
constexpr std::chrono::seconds Deadline(60);

// A server of the model, lamero's XVC cable connected to it and the chain detected.
class LameroOverXvc : public testing::TestWithParam<const char*> {
  protected:
    // The JTAG and board globals are reset first, so a cable or detected chain left by an earlier
    // test does not carry over; the cable is opened, installed with UseCable and the chain
    // detected before any Board call, and the bit-reverse and twiddle tables are built once, while
    // each test loads its own window.
    void SetUp() override {
        ResetJtagForTest();
        ResetBoardForTest();
        server = StartServer({"--xvc", "--model", GetParam(), "--port", "0"});
        ASSERT_NE(server.port, 0) << server.process->Output();
        ASSERT_EQ(cable.Open("127.0.0.1", server.port), XvcFailure::None) << cable.FailureText();
        UseCable(&cable);
        ASSERT_TRUE(DetectAndReport(reporter)) << testing::PrintToString(reporter.events);
        MakeBitReverseTable(bitReverse);
        MakeTwiddleTable(coef.Twiddle);
    }
    // The cable is uninstalled before the fixture's members, the cable among them, are destroyed,
    // so the JTAG layer is not left pointing at a closed cable.
    void TearDown() override {
        UseCable(nullptr);
        ResetBoardForTest();
    }

    // Only the window half of the image is rebuilt; the twiddle half from SetUp stays, and all
    // 1024 words go to MEM_COEF.
    void LoadWindow(int kind) {
        bool dirty = false;
        MakeWindowTable(kind, coef.Window, dirty);
        BoardWriteBlock(MEM_COEF, 0, 1024, coef.Words());
    }
    // One pass as the program makes it; the result frame.
    rtltest::OutputWords Pass(int code) {
        // START_ON_INPUT transforms what MEM_INPUT already holds; a rate code such as 9 has the
        // board capture from its A/D converter first. DeliverCaptures runs after the read and
        // before the frame is returned, and must succeed.
        BoardStart(code);
        EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
        std::int16_t r[512];
        BoardReadBlock(MEM_OUTPUT, 0, 512, r);
        EXPECT_TRUE(DeliverCaptures()) << cable.FailureText();
        // The signed results become the board's bit patterns, the form SimTransform produces, so
        // the frames compare with ==.
        return rtltest::Words<sim::kOutputWords>(r);
    }
    // The current image, the twiddles plus the last loaded window, in the form SimTransform takes
    // as its coefficients.
    rtltest::CoefWords Coefficients() const {
        return rtltest::Words<sim::kCoefWords>(coef.Words());
    }

    simboard_test::RunningServer server;
    XvcCable cable;
    RecordingReporter reporter;
    std::int32_t bitReverse[512];
    CoefficientImage coef{};
};

// The expected status depends on whether the model puts the flash in the chain; detection must
// report that one status event and nothing else, and the board must then answer.
TEST_P(LameroOverXvc, DetectionFindsTheBoard) {
    EXPECT_EQ(reporter.status, std::string(GetParam()) == "xcf" ? "Spartan3とXCFが見つかりました"
                                                                : "Spartan3が見つかりました");
    EXPECT_EQ(reporter.events, std::vector<std::string>{"status " + reporter.status});
    EXPECT_TRUE(BoardIsAlive());
}

// Four windows times six sources make 24 passes on one connection; each frame is written just
// before its pass, so the result must equal SimTransform's word for word.
TEST_P(LameroOverXvc, EveryTestSourceAndWindowGivesTheWordsOfSim) {
    for (int window : {Rectangular, Hanning, Hamming, Gaussian}) {
        LoadWindow(window);
        for (int source : {Sine, Pwm, Triangle, Am, Fm, Noise}) {
            std::int16_t frame[1024];
            MakeTestFrame(source, bitReverse, frame, 7);
            BoardWriteBlock(MEM_INPUT, 0, 1024, frame);
            EXPECT_EQ(
                Pass(START_ON_INPUT),
                rtltest::SimTransform(rtltest::Words<sim::kInputWords>(frame), Coefficients()))
                << "window " << window << ", source " << source;
        }
    }
}

TEST_P(LameroOverXvc, AdConverterTonesWithinOneDbOfSim) {
    LoadWindow(Hanning);
    // The A/D frame's noise depends on the board time at which the start reaches the server, while
    // SimAdFrame starts at board time 0, so only the two tone bins are compared, in power within 1
    // dB.
    const int code = 9;  // 10 kHz: the tones at bins 64 and 160
    const rtltest::OutputWords rtl = Pass(code);
    const rtltest::OutputWords expected =
        rtltest::SimTransform(rtltest::SimAdFrame(code), Coefficients());
    for (int bin : {64, 160}) {
        EXPECT_NEAR(rtltest::BinDb(rtl, bin), rtltest::BinDb(expected, bin), 1.0) << bin;
    }
}

// Every fixture test runs against both models, named after the parameter.
INSTANTIATE_TEST_SUITE_P(Models, LameroOverXvc, testing::Values("xcf", "fpga"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The loader path compiled in is used if it names an executable; otherwise PATH is searched, and
// an empty result makes the tests below fail with the setup hint.
std::string OpenFpgaLoader() {
    const std::string built = RTLBOARD_OPENFPGALOADER;
    if (!built.empty() && access(built.c_str(), X_OK) == 0) return built;
    return simboard_test::FindOnPath("openFPGALoader");
}

// openFPGALoader loads a generated .bit into lamero-rtlboard --blank over XVC; lamero's
// detection then finds the Verilog design, which transforms a sine frame as sim/ does.
TEST(RtlboardOpenFpgaLoader, LoadsTheBlankBoardAndTheVerilogDesignRuns) {
    const std::string loader = OpenFpgaLoader();
    ASSERT_FALSE(loader.empty()) << "openFPGALoader is not installed; scripts/setup installs it.";
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/lamero-rtlbitXXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    const std::string bit = std::string(dir) + "/fft_top.bit";
    const std::vector<std::uint8_t> bytes = testbit::MakeBitFile({});
    std::FILE* f = std::fopen(bit.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The write and the close are both checked, so a short file fails here rather than inside the
    // loader.
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);

    auto server = StartServer({"--blank", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    ChildProcess run({loader, "-c", "xvc-client", "--ip", "127.0.0.1", "--port",
                      std::to_string(server.port), "--index-chain", "1", bit});
    ASSERT_TRUE(run.Started()) << loader;
    ASSERT_TRUE(run.WaitForExit(Deadline)) << "openFPGALoader did not finish:\n" << run.Output();
    std::error_code ignored;
    // The temporary directory is removed as soon as the loader has run, before its result is
    // checked.
    std::filesystem::remove_all(dir, ignored);
    // The loader's output is attached to every failure that follows.
    SCOPED_TRACE(run.Output());
    EXPECT_EQ(run.ExitCode(), 0);
    // lamero's own connection is opened only once the server has logged that the loader's client
    // has gone.
    ASSERT_TRUE(server.process->WaitForStderr("client disconnected", Deadline));

    // The same reset and detection as the fixture's SetUp, done by hand because this test is not
    // in the fixture.
    ResetJtagForTest();
    ResetBoardForTest();
    XvcCable cable;
    ASSERT_EQ(cable.Open("127.0.0.1", server.port), XvcFailure::None) << cable.FailureText();
    UseCable(&cable);
    RecordingReporter reporter;
    EXPECT_TRUE(DetectAndReport(reporter));
    // The server was started without --model, and its default chain must hold both the FPGA and
    // the flash.
    EXPECT_EQ(reporter.status, "Spartan3とXCFが見つかりました");
    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    const rtltest::CoefWords coef = rtltest::ProgramCoefficients(Rectangular);
    // The unsigned image goes in as int16 words with the same bits.
    BoardWriteBlock(MEM_COEF, 0, 1024, reinterpret_cast<const std::int16_t*>(coef.data()));
    std::int16_t frame[1024];
    MakeTestFrame(Sine, bitReverse, frame, 0);
    BoardWriteBlock(MEM_INPUT, 0, 1024, frame);
    BoardStart(START_ON_INPUT);
    EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
    std::int16_t r[512];
    BoardReadBlock(MEM_OUTPUT, 0, 512, r);
    EXPECT_TRUE(DeliverCaptures()) << cable.FailureText();
    // The cable is uninstalled and the board state reset before the local cable goes out of scope;
    // the read words stay in r for the comparison.
    UseCable(nullptr);
    ResetBoardForTest();
    EXPECT_EQ(rtltest::Words<sim::kOutputWords>(r),
              rtltest::SimTransform(rtltest::Words<sim::kInputWords>(frame), coef));
}

// Against each model, openFPGALoader's log must name the FPGA's idcode and model, and the flash's
// only when the server runs the xcf model.
TEST(RtlboardOpenFpgaLoader, DetectFindsTheFlashAndTheFpga) {
    const std::string loader = OpenFpgaLoader();
    ASSERT_FALSE(loader.empty())
        << "openFPGALoader is not installed: this check needs Debian's openfpgaloader "
           "package; scripts/setup installs it.";
    for (bool withXcf : {true, false}) {
        auto server = StartServer({"--model", withXcf ? "xcf" : "fpga", "--port", "0"});
        ASSERT_NE(server.port, 0) << server.process->Output();
        ChildProcess run({loader, "-c", "xvc-client", "--ip", "127.0.0.1", "--port",
                          std::to_string(server.port), "--detect"});
        ASSERT_TRUE(run.Started()) << loader;
        ASSERT_TRUE(run.WaitForExit(Deadline)) << "openFPGALoader did not finish:\n"
                                               << run.Output();
        const std::string& log = run.Output();
        SCOPED_TRACE(log);
        EXPECT_EQ(run.ExitCode(), 0);
        EXPECT_NE(log.find("idcode 0x1414093"), std::string::npos);
        EXPECT_NE(log.find("model  xc3s200"), std::string::npos);
        EXPECT_EQ(log.find("idcode 0x5045093") != std::string::npos, withXcf);
        EXPECT_EQ(log.find("model  xcf02s") != std::string::npos, withXcf);
    }
}

}  // namespace

namespace {

// Each bad option set must make the server exit with status 2 and print its message after the
// lamero-rtlboard prefix on stderr.
TEST(RtlboardCommandLine, RefusesAModelItDoesNotHaveAndMalformedOptions) {
    struct Case {
        std::vector<std::string> options;
        const char* message;
    };
    const Case cases[] = {
        {{"--model", "otherdesign"}, "unknown model 'otherdesign' (xcf, fpga, blank or nobulk)"},
        {{"--flash", "/tmp/x"}, "--flash is lamero-simboard's option"},
        {{"--port", "65536"}, "--port takes 0 to 65535"},
        {{"--port", "0", "--unix", "/tmp/x"}, "give either --port or --unix, not both"},
        {{"--remote-bitbang"}, "unknown option or missing value: --remote-bitbang"},
        {{"--unix", ""}, "--unix needs a socket path"},
    };
    for (const Case& c : cases) {
        // argv[0] is the server binary; the case's options follow it.
        std::vector<std::string> argv{SIMBOARD_SERVER};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        ChildProcess run(argv);
        ASSERT_TRUE(run.WaitForExit(Deadline));
        EXPECT_EQ(run.ExitCode(), 2) << c.message;
        EXPECT_NE(run.Stderr().find(std::string("lamero-rtlboard: ") + c.message),
                  std::string::npos)
            << run.Stderr();
    }
}

// Every model the server takes is described under --model, and under no other option.
TEST(RtlboardCommandLine, HelpDescribesEveryModelUnderModel) {
    // The --model paragraph runs from its own line to the next line that starts an option; every
    // model name must appear inside it and none in the text after it.
    ChildProcess run({SIMBOARD_SERVER, "--help"});
    ASSERT_TRUE(run.WaitForExit(Deadline));
    EXPECT_EQ(run.ExitCode(), 0);
    const std::string& usage = run.Stdout();
    const std::size_t model = usage.find("\n  --model NAME");
    const std::size_t next = usage.find("\n  --", model + 1);
    ASSERT_NE(next, std::string::npos) << usage;
    const std::string paragraph = usage.substr(model, next - model);
    for (const char* name : {"xcf:", "fpga:", "blank:", "nobulk:"}) {
        EXPECT_NE(paragraph.find(name), std::string::npos) << name << " in\n" << paragraph;
        EXPECT_EQ(usage.find(name, next), std::string::npos) << name << " in\n" << usage;
    }
}

}  // namespace

namespace {

// The Verilated design takes microseconds per TCK cycle: a shift of a few million
// cycles runs for many seconds, and a stop must not wait for it to end.
TEST(RtlboardServer, StopActsDuringALongShift) {
    // 4 Mi bits make 524288 bytes per vector; --vector-bytes is set to twice that so the TMS and
    // TDI vectors of one shift both fit and the server accepts the request.
    const std::uint32_t bits = 4u << 20;
    const std::uint32_t vector = bits / 8;
    auto server = StartServer({"--port", "0", "--vector-bytes", std::to_string(2 * vector)});
    ASSERT_NE(server.port, 0) << server.process->Output();
    const int fd = simboard_test::ConnectTcp(server.port);
    ASSERT_GE(fd, 0);
    std::string shift = "shift:";
    // The bit count follows "shift:" as four little-endian bytes: 4194304 is 0x00400000, sent as
    // 00 00 40 00.
    for (int i = 0; i < 4; ++i) shift.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    shift.append(2 * std::size_t{vector}, '\0');  // TMS low: the TAP stays where it is
    // The server takes the whole request before it clocks a bit of it.
    EXPECT_EQ(send(fd, shift.data(), shift.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(shift.size()));
    // After 300 ms the server is in the middle of clocking the shift; it must exit within 2 s
    // after Terminate, with status 0.
    usleep(300'000);
    server.process->Terminate();
    EXPECT_TRUE(server.process->WaitForExit(std::chrono::seconds(2))) << "held off by the shift";
    EXPECT_EQ(server.process->ExitCode(), 0) << server.process->Stderr();
    close(fd);
}

// A client that sends shifts and never reads their answers is dropped while the socket
// buffers still have room for them: the slow design would take the buffers a long time
// to fill.
TEST(RtlboardServer, ClientThatNeverReadsIsDroppedAndTheNextServed) {
    // --unread-timeout 1 is the one second named in the log line awaited below.
    auto server = StartServer({"--port", "0", "--idle-timeout", "0", "--unread-timeout", "1"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    std::string shift = "shift:";
    // 64 bits is 0x40 in the count's low byte, followed by 8 bytes of TMS and 8 of TDI, all zero;
    // the answer is 8 bytes of TDO.
    shift += std::string("\x40\0\0\0", 4);  // 64 bits, TMS low
    shift.append(2 * 8, '\0');
    {
        const int fd = simboard_test::ConnectTcp(server.port);
        ASSERT_GE(fd, 0);
        // Four shifts are sent and none of their answers read.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(send(fd, shift.data(), shift.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(shift.size()));
        }
        EXPECT_TRUE(server.process->WaitForStderr("left its answers unread for 1 s",
                                                  std::chrono::seconds(10)))
            << server.process->Stderr();
        EXPECT_TRUE(simboard_test::EndsAfterItsAnswers(fd));
        close(fd);
    }
    // A new client must then get the whole 8-byte answer to the same shift.
    const int next = simboard_test::ConnectTcp(server.port);
    ASSERT_GE(next, 0);
    EXPECT_EQ(simboard_test::Exchange(next, shift, 8).size(), 8u) << "the board stayed held";
    close(next);
}

}  // namespace

namespace {

// lamero-capture over XVC against the Verilated design gives the CSV that it writes with
// the simulated board in the same process: every test source, every word and level.
TEST(RtlboardCapture, CsvOverXvcIsTheSimulatedBoardsCsv) {
    // One server serves the six captures in turn, each as a new client.
    auto server = StartServer({"--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    for (const char* source : {"sine", "pwm", "triangle", "am", "fm", "noise"}) {
        SCOPED_TRACE(source);
        // Three frames of CSV from each test source, the same options for both runs.
        const std::vector<std::string> common = {"--source", source,     "--frames",
                                                 "3",        "--format", "csv"};
        std::vector<std::string> overXvc = {RTLBOARD_CAPTURE, "--cable",
                                            "xvc://127.0.0.1:" + std::to_string(server.port)};
        std::vector<std::string> simulated = {RTLBOARD_CAPTURE, "--simulate"};
        overXvc.insert(overXvc.end(), common.begin(), common.end());
        simulated.insert(simulated.end(), common.begin(), common.end());
        ChildProcess rtl(overXvc);
        ASSERT_TRUE(rtl.WaitForExit(Deadline)) << rtl.Output();
        ChildProcess sim(simulated);
        ASSERT_TRUE(sim.WaitForExit(Deadline)) << sim.Output();
        EXPECT_EQ(rtl.ExitCode(), 0) << rtl.Stderr();
        EXPECT_EQ(sim.ExitCode(), 0) << sim.Stderr();
        // A header and 3 frames of 256 rows each.
        EXPECT_EQ(std::count(rtl.Stdout().begin(), rtl.Stdout().end(), '\n'), 1 + 3 * 256);
        // Compared with == so that a difference does not print both whole CSVs.
        EXPECT_TRUE(rtl.Stdout() == sim.Stdout()) << "the CSV over XVC differs";
    }
}

}  // namespace

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One string per line; a final newline does not add an empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A number of a JSON line of --measure-out; NaN for null.
double Field(const std::string& line, const std::string& key) {
    // The value starts after the key's two quotes, the colon and the space: for "snr_db", six
    // characters long, that is 10 characters past the match. strtod reads the number at that
    // point; a missing key fails the test and gives NaN.
    const std::size_t at = line.find("\"" + key + "\": ");
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) return NAN;
    const char* value = line.c_str() + at + key.size() + 4;
    return std::strncmp(value, "null", 4) == 0 ? NAN : std::strtod(value, nullptr);
}

// lamero-capture --measure-out over XVC against the Verilated design, and with the
// simulated board. A test waveform gives the same frames (the CSV test above checks every
// source), so the same figures to the byte. The A/D converter's frames start at whatever board time
// the start reaches, so their noise differs from run to run: the same bins on every frame, and
// figures that agree within the noise's spread.
TEST(RtlboardCapture, MeasuredFiguresOverXvcAreTheSimulatedBoards) {
    auto server = StartServer({"--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    // The process id in the name keeps concurrent runs from sharing a directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("lamero-rtl-measure-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // Each run puts the capture binary first, then the board's and the test's options, then six
    // raw frames to /dev/null with the figures written to a file whose lines are returned; each
    // pair of runs reuses the file names.
    const auto run = [&](std::vector<std::string> board, const std::vector<std::string>& args,
                         const char* name) {
        board.insert(board.begin(), RTLBOARD_CAPTURE);
        board.insert(board.end(), args.begin(), args.end());
        const auto file = dir / name;
        for (const std::string s :
             {"--frames", "6", "--format", "raw", "-o", "/dev/null", "--measure-out"})
            board.push_back(s);
        board.push_back(file.string());
        ChildProcess capture(board);
        EXPECT_TRUE(capture.WaitForExit(Deadline)) << capture.Output();
        EXPECT_EQ(capture.ExitCode(), 0) << capture.Stderr();
        return Lines(ReadText(file));
    };
    const std::vector<std::string> overXvc = {"--cable",
                                              "xvc://127.0.0.1:" + std::to_string(server.port)};
    const std::vector<std::string> simulated = {"--simulate"};

    {
        // The AM test waveform gives identical frames on both boards, so the six JSON lines must
        // match exactly.
        const auto rtl = run(overXvc, {"--source", "am"}, "rtl.jsonl");
        const auto sim = run(simulated, {"--source", "am"}, "sim.jsonl");
        ASSERT_EQ(rtl.size(), 6u);
        EXPECT_EQ(rtl, sim) << "the AM test waveform's figures";
    }

    // Without --source the frames come from the A/D converter, whose noise differs between runs,
    // so the figures are compared as means over six frames.
    for (const char* window : {"hanning", "rect"}) {
        SCOPED_TRACE(window);
        const auto rtl = run(overXvc, {"--window", window}, "rtl.jsonl");
        const auto sim = run(simulated, {"--window", window}, "sim.jsonl");
        ASSERT_EQ(rtl.size(), 6u);
        ASSERT_EQ(sim.size(), 6u);
        const struct {
            const char* key;
            double within;  // a few standard deviations of the noise's spread
        } figures[] = {{"fundamental_db", 0.1}, {"snr_db", 0.8},     {"sinad_db", 0.8},
                       {"sfdr_db", 0.8},        {"enob_bits", 0.13}, {"thd_db", 8}};
        double sumRtl[std::size(figures)] = {}, sumSim[std::size(figures)] = {};
        for (int n = 0; n < 6; ++n) {
            // The bins are exact on every frame, equal on both boards and fixed at 64 for the
            // fundamental and 160 for the spur.
            for (const char* key : {"fundamental_bin", "spur_bin"})
                EXPECT_EQ(Field(rtl[n], key), Field(sim[n], key)) << key << ", frame " << n;
            EXPECT_EQ(Field(rtl[n], "fundamental_bin"), 64);
            EXPECT_EQ(Field(rtl[n], "spur_bin"), 160);
            for (std::size_t i = 0; i < std::size(figures); ++i) {
                sumRtl[i] += Field(rtl[n], figures[i].key);
                sumSim[i] += Field(sim[n], figures[i].key);
            }
        }
        for (std::size_t i = 0; i < std::size(figures); ++i) {
            EXPECT_NEAR(sumRtl[i] / 6, sumSim[i] / 6, figures[i].within) << figures[i].key;
        }
        // The figure at index 3 is sfdr_db; beyond agreeing with the simulated board, its mean
        // must be near 20 dB.
        EXPECT_NEAR(sumRtl[3] / 6, 20, 0.8) << "SFDR";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
