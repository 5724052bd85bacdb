// SPDX-License-Identifier: MIT
// Configuration against the simulated board: a blank board becomes one whose FFT design
// answers, on the printer-port path and over XVC; a flash written here brings the design
// back after a power cycle; a broken bitstream leaves the FPGA blank.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "config/configure.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/xvc_cable.h"
#include "port/port.h"
#include "port/port_testing.h"
#include "sim/port_board.h"
#include "sim/sim.h"
#include "testbit/bit_file.h"
#include "tests/board/board_reset.h"
#include "tests/board/stepped_now.h"
#if defined(SIMBOARD_SERVER)
#include "tests/simboard/running_server.h"
#endif

namespace {

using simclock::Stepped;
using simclock::SteppedNow;

BitFile Generated(const std::string& design, testbit::StartupClock startup,
                  testbit::Flaw flaw = testbit::Flaw::None) {
    BitFile file;
    const BitFileProblem problem =
        ParseBitFile(testbit::MakeBitFile({design, startup, flaw}), file);
    EXPECT_EQ(problem, BitFileProblem::None);
    return file;
}

// A design the flash's master serial load brings up, told apart from the file's.
std::vector<std::uint8_t> BlinkyForTheFlash() {
    testbit::BitOptions options;
    options.design = "blinky";
    options.startup = testbit::StartupClock::Cclk;
    return testbit::MakeBitstream(options);
}

Detected Detect() {
    TapReset();
    return DetectBoard().outcome;
}

class SimConfigTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        Stepped = &clock_;
        SetConfigClock(SteppedNow);
        SetBoardClock(SteppedNow);
    }
    void TearDown() override {
        UseCable(nullptr);
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
        SetConfigClock(nullptr);
        Stepped = nullptr;
    }

    // The model on the printer port, opened.
    sim::PortBoard& Attach(const std::string& model) {
        board_ = sim::MakeBoard(model, clock_);
        sim::SetAttachedBoard(board_.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
        OpenParallelPort(0x378);
        EXPECT_TRUE(IsParallelPortOpen());
        return dynamic_cast<sim::PortBoard&>(*board_);
    }

    sim::SteppedClock clock_;
    std::unique_ptr<sim::Board> board_;
};

TEST_F(SimConfigTest, ABlankBoardLoadedThroughThePrinterPortRunsTheFftDesign) {
    Attach("blank");
    ASSERT_EQ(Detect(), Detected::Blank);
    const BitFile file = Generated("fft_top", testbit::StartupClock::Jtag);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Fpga, {}).result, ConfigResult::Done);
    EXPECT_EQ(Detect(), Detected::Ready);
    // The design starts with its memories cleared and runs a transform.
    std::int16_t words[4] = {1, 2, 3, 4};
    BoardReadBlock(MEM_COEF, 0, 4, words);
    EXPECT_EQ(std::vector<std::int16_t>(words, words + 4), std::vector<std::int16_t>(4, 0));
    BoardStart(START_ON_INPUT);
    EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
}

TEST_F(SimConfigTest, WhatTheBitstreamHoldsIsWhatTheBoardRuns) {
    const struct {
        const char* what;
        std::string design;
        testbit::Flaw flaw;
        ConfigResult result;
        Detected detected;
    } cases[] = {
        {"another design", "blinky", testbit::Flaw::None, ConfigResult::Done,
         Detected::OtherDesign},
        {"a bad CRC", "fft_top", testbit::Flaw::BadCrc, ConfigResult::CrcError, Detected::Blank},
    };
    for (const auto& c : cases) {
        // The board ran the FFT design before: JPROGRAM clears it either way.
        Attach("xcf");
        const BitFile file = Generated(c.design, testbit::StartupClock::Jtag, c.flaw);
        EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Fpga, {}).result, c.result) << c.what;
        EXPECT_EQ(Detect(), c.detected) << c.what;
    }
}

TEST_F(SimConfigTest, AFileForAnotherPartOrCutShortIsRefusedBeforeTheBoardIsTouched) {
    for (const testbit::Flaw flaw : {testbit::Flaw::WrongDevice, testbit::Flaw::Cut}) {
        BitFile file;
        EXPECT_EQ(ParseBitFile(testbit::MakeBitFile({"fft_top", testbit::StartupClock::Jtag, flaw}),
                               file),
                  flaw == testbit::Flaw::Cut ? BitFileProblem::Cut : BitFileProblem::WrongPart);
    }
}

// A cancelled load clears the FPGA; with a design in the flash the FPGA loads that, and
// the detection right after the cancel sees it.
TEST_F(SimConfigTest, ACancelledLoadSaysWhatTheFpgaRunsAfterIt) {
    for (const bool designInFlash : {false, true}) {
        SCOPED_TRACE(designInFlash);
        sim::PortBoard& board = Attach("xcf");
        if (designInFlash) board.Flash()->SetContents(BlinkyForTheFlash());
        const BitFile file = Generated("fft_top", testbit::StartupClock::Jtag);
        int reports = 0;
        const ConfigOutcome outcome = ConfigureBoard(
            file, ConfigTarget::Fpga, [&](ConfigStep, double) { return ++reports < 5; });
        EXPECT_EQ(outcome.result, ConfigResult::Cancelled);
        EXPECT_EQ(outcome.cancel,
                  designInFlash ? CancelState::FpgaFromFlash : CancelState::FpgaBlank);
        EXPECT_EQ(Detect(), designInFlash ? Detected::OtherDesign : Detected::Blank);
    }
}

// With a design in the flash and the mode pins on master serial, the FPGA would load
// the flash's design while CFG_IN brings the file's.
TEST_F(SimConfigTest, LoadingThroughJtagWinsOverADesignInTheFlash) {
    sim::PortBoard& board = Attach("xcf");
    board.Flash()->SetContents(BlinkyForTheFlash());
    const BitFile file = Generated("fft_top", testbit::StartupClock::Jtag);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Fpga, {}).result, ConfigResult::Done);
    EXPECT_EQ(Detect(), Detected::Ready);
    EXPECT_FALSE(board.Flash()->Programming());
}

TEST_F(SimConfigTest, AWriteProtectedFlashIsRefusedBeforeItsErase) {
    sim::PortBoard& board = Attach("xcf");
    board.Flash()->SetContents(BlinkyForTheFlash());
    board.Flash()->SetWriteProtected(true);
    const std::vector<std::uint8_t> before = board.Flash()->Contents();
    const std::int64_t start = clock_.NowNs();
    const BitFile file = Generated("fft_top", testbit::StartupClock::Cclk);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Flash, {}).result, ConfigResult::WriteProtected);
    EXPECT_LT(clock_.NowNs() - start, 1'000'000) << "not after an erase's wait";
    EXPECT_EQ(board.Flash()->Contents(), before);
    EXPECT_FALSE(board.Flash()->Programming());
}

// A cancel while verifying leaves the whole design in the flash: the next power-up
// brings it. A cancel while programming leaves no complete design.
TEST_F(SimConfigTest, ACancelWhileWritingTheFlashSaysWhatTheFlashHolds) {
    const struct {
        ConfigStep step;
        CancelState cancel;
        Detected afterPowerCycle;
    } cases[] = {
        {ConfigStep::Program, CancelState::FlashIncomplete, Detected::Blank},
        {ConfigStep::Verify, CancelState::FlashUnverified, Detected::Ready},
    };
    for (const auto& c : cases) {
        sim::PortBoard& board = Attach("blank");
        const BitFile file = Generated("fft_top", testbit::StartupClock::Cclk);
        const ConfigOutcome outcome =
            ConfigureBoard(file, ConfigTarget::Flash,
                           [&](ConfigStep s, double f) { return !(s == c.step && f > 0.5); });
        EXPECT_EQ(outcome.result, ConfigResult::Cancelled);
        EXPECT_EQ(outcome.cancel, c.cancel);
        EXPECT_EQ(Detect(), Detected::Blank) << "the FPGA keeps what it ran";
        board.PowerCycle();
        EXPECT_EQ(Detect(), c.afterPowerCycle);
    }
}

// The board's time stands still: the model counts TCK periods, and the waits end by
// their clocks, as on a cable that clocks at its rate while the host's clock says
// little. Erase, program, read and the reload all keep their times.
TEST_F(SimConfigTest, AFlashWrittenWhileTheClockStandsStillKeepsEveryWaitInClocks) {
    sim::InstantClock still;
    board_ = sim::MakeBoard("blank", still);
    sim::SetAttachedBoard(board_.get());
    AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
    OpenParallelPort(0x378);
    SetConfigClock(+[]() -> std::int64_t { return 0; });
    const BitFile file = Generated("fft_top", testbit::StartupClock::Cclk);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Flash, {}).result, ConfigResult::Done);
    EXPECT_EQ(Detect(), Detected::Ready);
}

TEST_F(SimConfigTest, AFlashWrittenHereBringsTheDesignAtEveryPowerUp) {
    sim::PortBoard& board = Attach("blank");
    const BitFile file = Generated("fft_top", testbit::StartupClock::Cclk);
    std::vector<ConfigStep> steps;
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Flash,
                             [&](ConfigStep s, double) {
                                 if (steps.empty() || steps.back() != s) steps.push_back(s);
                                 return true;
                             })
                  .result,
              ConfigResult::Done);
    EXPECT_EQ(steps, (std::vector<ConfigStep>{ConfigStep::Erase, ConfigStep::Program,
                                              ConfigStep::Verify, ConfigStep::Start}));
    EXPECT_EQ(Detect(), Detected::Ready);
    board.PowerCycle();
    EXPECT_EQ(Detect(), Detected::Ready);
}

// The start-up clock is read from the bitstream's COR: a file for the other route is
// refused before the board is touched, which the flash's contents show.
TEST_F(SimConfigTest, ABitstreamForTheOtherRouteIsRefusedBeforeTheBoardIsTouched) {
    sim::PortBoard& board = Attach("xcf");
    const std::vector<std::uint8_t> flash = board.Flash()->Contents();
    const BitFile jtag = Generated("fft_top", testbit::StartupClock::Jtag);
    const BitFile cclk = Generated("fft_top", testbit::StartupClock::Cclk);
    EXPECT_EQ(BitStartupClock(jtag), StartupClock::Jtag);
    EXPECT_EQ(BitStartupClock(cclk), StartupClock::Cclk);
    EXPECT_EQ(ConfigureBoard(jtag, ConfigTarget::Flash, {}).result,
              ConfigResult::WrongStartupClock);
    EXPECT_EQ(ConfigureBoard(cclk, ConfigTarget::Fpga, {}).result, ConfigResult::WrongStartupClock);
    EXPECT_EQ(board.Flash()->Contents(), flash);
    EXPECT_EQ(Detect(), Detected::Ready);
}

#if defined(SIMBOARD_SERVER)
// Over XVC: the same board served by lamero-simboard.
class XvcConfigTest : public SimConfigTest {
  protected:
    void Serve(const std::string& model, const std::vector<std::string>& more = {}) {
        std::vector<std::string> options{"--xvc", "--model", model, "--port", "0"};
        options.insert(options.end(), more.begin(), more.end());
        server_ = simboard_test::StartServer(options);
        ASSERT_NE(server_.port, 0) << server_.process->Output();
        ASSERT_EQ(cable_.Open("127.0.0.1", server_.port), XvcFailure::None) << cable_.FailureText();
        UseCable(&cable_);
        SetConfigClock(nullptr);  // the server's board runs on real time
    }
    simboard_test::RunningServer server_;
    XvcCable cable_;
};

TEST_F(XvcConfigTest, ABlankBoardLoadedOverXvcRunsTheFftDesign) {
    Serve("blank");
    ASSERT_EQ(Detect(), Detected::Blank);
    const BitFile file = Generated("fft_top", testbit::StartupClock::Jtag);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Fpga, {}).result, ConfigResult::Done)
        << cable_.FailureText();
    EXPECT_EQ(Detect(), Detected::Ready);
    // The bitstream went as whole vectors: a few messages, not one per scan part.
    EXPECT_LT(cable_.Counts().roundTrips, 40);
}

// The flash lasts: through a power cycle of the served board (SIGUSR1), and into the
// next run of the server that keeps its flash in a file.
TEST_F(XvcConfigTest, AFlashWrittenOverXvcBringsTheDesignAtEveryPowerUp) {
    const std::string flash = testing::TempDir() + "config_test_flash.bin";
    std::remove(flash.c_str());
    Serve("blank", {"--flash", flash});
    const BitFile file = Generated("fft_top", testbit::StartupClock::Cclk);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Flash, {}).result, ConfigResult::Done)
        << cable_.FailureText();
    EXPECT_EQ(Detect(), Detected::Ready);
    // A word in the design's memory tells the power cycle: the design comes back cleared.
    const std::int16_t word = 0x1234;
    BoardWriteBlock(MEM_COEF, 0, 1, &word);
    server_.process->Signal(SIGUSR1);
    EXPECT_EQ(Detect(), Detected::Ready);
    std::int16_t back = -1;
    BoardReadBlock(MEM_COEF, 0, 1, &back);
    EXPECT_EQ(back, 0);

    UseCable(nullptr);
    cable_.Close();
    server_ = {};
    Serve("blank", {"--flash", flash});
    EXPECT_EQ(Detect(), Detected::Ready);
    std::remove(flash.c_str());
}
#endif

}  // namespace
