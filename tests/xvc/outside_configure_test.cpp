// SPDX-License-Identifier: MIT
// Outside tools configure the simulated board over XVC, and lamero's own detection and
// board protocol then find the design: openFPGALoader, which we did not write, loads a
// generated .bit through lamero-simboard --xvc --model blank. The board also powers up
// from a flash file and power-cycles on SIGUSR1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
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
#include "port/port.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "testbit/bit_file.h"
#include "tests/board/board_reset.h"
#include "tests/board/reporter.h"
#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ChildProcess;

constexpr std::chrono::seconds Deadline(120);
const std::string kFound = "status Spartan3とXCFが見つかりました";
const std::string kBlank = "status FPGAがコンフィギュレーションされていません";

std::string OpenFpgaLoader() {
    const std::string built = XVC_OPENFPGALOADER;
    if (!built.empty() && access(built.c_str(), X_OK) == 0) return built;
    return simboard_test::FindOnPath("openFPGALoader");
}

// A directory of its own for the test's files, removed at the end.
class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/lamero-cfgXXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string file = path_ + "/" + name;
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr) return "";
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok ? file : "";
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The last event of lamero's detection through the cable in use.
std::string Detect() {
    RecordingReporter reporter;
    DetectAndReport(reporter);
    return reporter.events.empty() ? "" : reporter.events.back();
}

// The coefficient image for the rectangular window, then one sine frame.
std::vector<std::int16_t> SineFrame() {
    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    CoefficientImage image{};
    MakeTwiddleTable(image.Twiddle);
    bool dirty = false;
    MakeWindowTable(Rectangular, image.Window, dirty);
    BoardWriteBlock(MEM_COEF, 0, 1024, image.Words());
    std::int16_t input[1024];
    MakeTestFrame(Sine, bitReverse, input, 0);
    BoardWriteBlock(MEM_INPUT, 0, 1024, input);
    BoardStart(START_ON_INPUT);
    EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
    std::int16_t result[512];
    BoardReadBlock(MEM_OUTPUT, 0, 512, result);
    return {result, result + 512};
}

class OutsideConfigure : public testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        ASSERT_FALSE(dir_.Path().empty());
    }
    void TearDown() override {
        UseCable(nullptr);
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
    }

    void Serve(const std::vector<std::string>& extra) {
        std::vector<std::string> options = {"--xvc", "--model", "blank", "--port", "0"};
        options.insert(options.end(), extra.begin(), extra.end());
        server_ = simboard_test::StartServer(options);
        ASSERT_NE(server_.port, 0) << server_.process->Output();
    }
    // lamero's cable, connected for one detection (and more), then closed again so that
    // an outside tool can have the server.
    std::string DetectOverXvc() {
        ResetBoardForTest();
        XvcCable cable;
        if (cable.Open("127.0.0.1", server_.port) != XvcFailure::None) return cable.FailureText();
        UseCable(&cable);
        TapReset();
        const std::string last = Detect();
        if (last == kFound) frame_ = SineFrame();
        EXPECT_TRUE(DeliverCaptures());
        UseCable(nullptr);
        cable.Close();
        EXPECT_TRUE(server_.process->WaitForStderr("client disconnected", Deadline));
        return last;
    }
    // The same frame on the printer-port path of the configured model.
    std::vector<std::int16_t> PrinterPortFrame() {
        ResetBoardForTest();
        board_ = sim::MakeBoard("xcf", clock_);
        sim::SetAttachedBoard(board_.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
        OpenParallelPort(0x378);
        TapReset();
        EXPECT_EQ(Detect(), kFound);
        return SineFrame();
    }

    TempDir dir_;
    simboard_test::RunningServer server_;
    std::vector<std::int16_t> frame_;
    sim::InstantClock clock_;
    std::unique_ptr<sim::Board> board_;
};

TEST_F(OutsideConfigure, OpenFpgaLoaderLoadsTheFpgaAndLameroFindsTheDesign) {
    const std::string loader = OpenFpgaLoader();
    ASSERT_FALSE(loader.empty())
        << "openFPGALoader is not installed (looked for '" << XVC_OPENFPGALOADER
        << "' and on PATH). This check needs Debian's openfpgaloader package; scripts/setup "
           "installs it.";
    const std::string bit = dir_.Write("fft_top.bit", testbit::MakeBitFile({}));
    ASSERT_FALSE(bit.empty());
    Serve({});
    ASSERT_EQ(DetectOverXvc(), kBlank);

    ChildProcess run({loader, "-c", "xvc-client", "--ip", "127.0.0.1", "--port",
                      std::to_string(server_.port), "--index-chain", "1", bit});
    ASSERT_TRUE(run.Started()) << loader;
    ASSERT_TRUE(run.WaitForExit(Deadline)) << "openFPGALoader did not finish:\n" << run.Output();
    SCOPED_TRACE(run.Output());
    EXPECT_EQ(run.ExitCode(), 0);
    ASSERT_TRUE(server_.process->WaitForStderr("client disconnected", Deadline));

    EXPECT_EQ(DetectOverXvc(), kFound);
    const std::vector<std::int16_t> onXvc = frame_;
    EXPECT_EQ(onXvc, PrinterPortFrame());

    // A power cycle with the flash erased leaves the FPGA blank again.
    server_.process->Signal(SIGUSR1);
    EXPECT_EQ(DetectOverXvc(), kBlank);
}

// Debian's openFPGALoader 0.10 cannot write an XCF through its XVC client: after
// "Erase flash" it reads the flash's status with a scan that has no data to send, and
// the client copies that from a null pointer. This records what it does, so that a
// version that works shows up here (and can then judge the flash model).
TEST_F(OutsideConfigure, OpenFpgaLoaderDiesWritingTheXcfOverXvc) {
    const std::string loader = OpenFpgaLoader();
    ASSERT_FALSE(loader.empty()) << "openFPGALoader is not installed";
    testbit::BitOptions options;
    options.startup = testbit::StartupClock::Cclk;
    const std::string bit = dir_.Write("fft_flash.bit", testbit::MakeBitFile(options));
    ASSERT_FALSE(bit.empty());
    Serve({});
    ChildProcess run({loader, "-c", "xvc-client", "--ip", "127.0.0.1", "--port",
                      std::to_string(server_.port), "--index-chain", "0", "-f", bit});
    ASSERT_TRUE(run.Started()) << loader;
    ASSERT_TRUE(run.WaitForExit(Deadline)) << run.Output();
    SCOPED_TRACE(run.Output());
    EXPECT_EQ(run.ExitCode(), 128 + SIGSEGV);
    EXPECT_NE(run.Output().find("Erase flash"), std::string::npos);
}

TEST_F(OutsideConfigure, TheBoardPowersUpFromItsFlashFile) {
    struct Case {
        const char* name;
        testbit::BitOptions options;
        std::string expected;
    };
    testbit::BitOptions cclk;
    cclk.startup = testbit::StartupClock::Cclk;
    testbit::BitOptions badCrc = cclk;
    badCrc.flaw = testbit::Flaw::BadCrc;
    for (const Case& c : {Case{"cclk", cclk, kFound}, Case{"jtag start-up clock", {}, kBlank},
                          Case{"bad crc", badCrc, kBlank}}) {
        SCOPED_TRACE(c.name);
        const std::string flash = dir_.Write("flash.bin", testbit::MakeBitstream(c.options));
        ASSERT_FALSE(flash.empty());
        Serve({"--flash", flash});
        EXPECT_EQ(DetectOverXvc(), c.expected);
        // A power cycle: the FPGA loads from the flash again, or stays blank.
        server_.process->Signal(SIGUSR1);
        EXPECT_EQ(DetectOverXvc(), c.expected);
        server_.process->Terminate();
        EXPECT_TRUE(server_.process->WaitForExit(Deadline));
    }
}

}  // namespace
