// SPDX-License-Identifier: MIT
// The protocol and the detection against the simulated board, attached as the port.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "tests/board/board_reset.h"
#include "tests/board/reporter.h"
#include "tests/board/sim_tee.h"
#include "tests/jtag/recording_port.h"
#include "tests/jtag/tap_decoder.h"

namespace {

using simclock::Stepped;
using simclock::SteppedNow;
using simtee::TeeRead;
using simtee::TeeWrite;

// Each test starts from a reset board stack and an empty recording log. TearDown detaches the
// board before resetting, then nulls Stepped, so a later test that never sets it finds it null
// rather than pointing at this fixture's clock_.
class SimBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        recording::Log.clear();
    }
    void TearDown() override {
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
        Stepped = nullptr;
    }

    // Plugs a board of the model in and selects its port, as Start does before detecting.
    void Attach(const char* model, bool record = false) {
        // The board is detached first because assigning board_ on the next line destroys the old
        // board, and it must no longer be attached when that happens.
        sim::SetAttachedBoard(nullptr);
        board_ = sim::MakeBoard(model, clock_);
        ASSERT_NE(board_, nullptr) << model;
        sim::SetAttachedBoard(board_.get());
        // With record set, every port access goes through the simtee functions, so recording::Log
        // holds each read and write for DataScansLogged.
        if (record) {
            InstallPortPairForTest(TeeRead, TeeWrite);
        } else {
            InstallPortPairForTest(sim::AttachedRead, sim::AttachedWrite);
        }
        SelectParallelPort(0x378);
        // The log is cleared after TapReset, so it holds only accesses made with the TAP already
        // idle; DataScansLogged's preset writes rely on that starting state.
        TapReset();
        recording::Log.clear();
    }

    // Counts data-register scans in the recorded writes. The decoder is primed with three fixed
    // writes that match the note below, then fed every logged write. Each decoded scan that is not
    // an instruction scan adds one.
    std::size_t DataScansLogged() {
        tapdecode::Decoder d;
        d.Write(0x10);
        d.Write(0x12);
        d.Write(0x10);  // the log starts with the TAP in Run-Test/Idle
        std::size_t n = 0;
        for (std::uint8_t w : recording::Writes()) d.Write(w);
        for (const auto& s : d.scans()) n += s.instruction ? 0 : 1;
        return n;
    }

    // One clock serves both the board built by MakeBoard and, in the tests that set Stepped, the
    // host side's waits.
    sim::SteppedClock clock_;
    std::unique_ptr<sim::Board> board_;
    RecordingReporter reporter_;
};

// Each row names a model, the result, the exact sequence of status and box calls, and the chain
// lengths left afterwards. SetUp is rerun and the reporter replaced for every row, so no events
// carry over between models.
TEST_F(SimBoardTest, DetectionOnEachBoardModel) {
    struct Case {
        const char* model;
        bool result;
        std::vector<std::string> events;
        int ir, dr;
    };
    const std::string noDevice = "status デバイスが見つかりません";
    const Case cases[] = {
        {"xcf", true, {"status Spartan3とXCFが見つかりました"}, 14, 25},
        {"fpga", true, {"status Spartan3が見つかりました"}, 6, 24},
        {"blank",
         false,
         {"status Spartan3とXCFが見つかりました",
          "box FPGAのコンフィギュレーションを行ってください | FPGAがブランクです",
          "status FPGAがコンフィギュレーションされていません"},
         14,
         25},
        {"otherdesign",
         false,
         {"status Spartan3とXCFが見つかりました", "box FPGAが正しく動作していません | エラー",
          "status FPGAが正しく動作していません"},
         14,
         25},
        {"empty",
         false,
         {"box ターゲットボードの配線と電源を確認してください | デバイスが見つかりません",
          noDevice},
         6,
         24},
        {"tdo-low", false, {"box 対応していないデバイスの接続です | エラー", noDevice}, 6, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        SetUp();
        reporter_ = RecordingReporter{};
        Attach(c.model);
        // Starting from the FPGA-only setting means the XCF rows, at 14 and 25, show that
        // detection switches the chain lengths itself.
        SetChainConfig(false);  // as left by an earlier detection of the FPGA alone
        EXPECT_EQ(DetectAndReport(reporter_), c.result);
        EXPECT_EQ(reporter_.events, c.events);
        EXPECT_EQ(IrLength(), c.ir);
        EXPECT_EQ(DrLength(), c.dr);
    }
}

// statusWhileBoxUp copies the status at the moment the box appears. A single entry holding the
// chain message proves the status was set before the blank-FPGA box.
TEST_F(SimBoardTest, BlankFpgaBoxComesWithTheChainAlreadyShown) {
    Attach("blank");
    SetChainConfig(false);
    EXPECT_FALSE(DetectAndReport(reporter_));
    EXPECT_EQ(reporter_.statusWhileBoxUp,
              std::vector<std::string>{"Spartan3とXCFが見つかりました"});
    EXPECT_EQ(IrLength(), 14);
    EXPECT_EQ(DrLength(), 25);
}

// A good fpga detection sets the lengths to 6 and 24. The tdo-low detection that follows fails and
// must leave them untouched.
TEST_F(SimBoardTest, FailedDetectionKeepsTheLengthsOfTheLastGoodOne) {
    Attach("fpga");
    ASSERT_TRUE(DetectAndReport(reporter_));
    Attach("tdo-low");
    EXPECT_FALSE(DetectAndReport(reporter_));
    EXPECT_EQ(IrLength(), 6);
    EXPECT_EQ(DrLength(), 24);
}

TEST_F(SimBoardTest, BlocksRoundTripOnBothChains) {
    for (const char* model : {"xcf", "fpga"}) {
        SCOPED_TRACE(model);
        SetUp();
        Attach(model);
        ASSERT_TRUE(DetectAndReport(reporter_));
        std::vector<std::int16_t> coef(1024);
        std::vector<std::int16_t> input(1024);
        for (int i = 0; i < 1024; ++i) {
            // This starts at -32768 when i is 0, is still -18 at i 250 and reaches 113 at i 251,
            // so the words cross from negative to positive.
            coef[i] = static_cast<std::int16_t>(i * 131 - 32768);  // sweeps the sign bit
            // This descends from 32767 at i 0 to -29636 at i 1023, crossing zero on the way.
            input[i] = static_cast<std::int16_t>(0x7FFF - i * 61);
        }
        BoardWriteBlock(MEM_COEF, 0, 1024, coef.data());
        BoardWriteBlock(MEM_INPUT, 0, 1024, input.data());
        // The buffer is prefilled with 0x5555, so a read that stores nothing cannot pass as a
        // match.
        std::vector<std::int16_t> back(1024, 0x5555);
        BoardReadBlock(MEM_COEF, 0, 1024, back.data());
        EXPECT_EQ(back, coef);
        BoardReadBlock(MEM_INPUT, 0, 1024, back.data());
        EXPECT_EQ(back, input);
        // A block from the middle: the first word read is the addressed one.
        std::int16_t part[3] = {};
        BoardReadBlock(MEM_COEF, 500, 3, part);
        EXPECT_EQ(part[0], coef[500]);
        EXPECT_EQ(part[2], coef[502]);
        // A short write in the middle leaves its neighbours alone.
        const std::int16_t patch[2] = {-1, 1};
        BoardWriteBlock(MEM_INPUT, 600, 2, patch);
        std::int16_t around[4] = {};
        BoardReadBlock(MEM_INPUT, 599, 4, around);
        EXPECT_EQ(around[0], input[599]);
        EXPECT_EQ(around[1], -1);
        EXPECT_EQ(around[2], 1);
        EXPECT_EQ(around[3], input[602]);
    }
}

TEST_F(SimBoardTest, TransformsFinishWithinTheBound) {
    // SteppedNow now reads clock_, so the host's wait and the board's transform run on one
    // timeline and the elapsed board time can be measured.
    Stepped = &clock_;
    SetBoardClock(SteppedNow);
    for (const char* model : {"xcf", "fpga"}) {
        SCOPED_TRACE(model);
        Attach(model);
        ASSERT_TRUE(DetectAndReport(reporter_));
        BoardStart(START_ON_INPUT);
        EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
        const std::int64_t before = clock_.NowNs();
        BoardStart(9);  // 512 A/D samples at 10 kHz: 51.2 ms of board time
        EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
        EXPECT_GE(clock_.NowNs() - before, 51'200'000);
        EXPECT_TRUE(BoardIsAlive());
    }
}

// The hang design never signals done. The wait must return StillBusy only after at least the full
// bound has passed.
TEST_F(SimBoardTest, WaitOnADesignThatNeverFinishesGivesUpAfterTwoSeconds) {
    Stepped = &clock_;
    SetBoardClock(SteppedNow);
    Attach("hang");
    ASSERT_TRUE(DetectAndReport(reporter_));
    BoardStart(START_ON_INPUT);
    const std::int64_t before = clock_.NowNs();
    EXPECT_EQ(BoardWaitDone(), WaitResult::StillBusy);
    const std::int64_t waited = clock_.NowNs() - before;
    EXPECT_GE(waited, BoardWaitBoundNs);
    // At 1 us per access a 25-bit poll is about 120 us: the bound ends within a poll or two.
    EXPECT_LT(waited, BoardWaitBoundNs + 1'000'000);
}

// No detection runs here. On a board with a stuck line, the wait must give NoAnswer after exactly
// two data scans, counted from the tee's log.
TEST_F(SimBoardTest, StuckLinesEndTheWaitAfterTwoDataScans) {
    for (const char* model : {"empty", "tdo-low"}) {
        SCOPED_TRACE(model);
        Attach(model, true);
        EXPECT_EQ(BoardWaitDone(), WaitResult::NoAnswer);
        EXPECT_EQ(DataScansLogged(), 2u);
        EXPECT_FALSE(BoardIsAlive());
    }
}

TEST_F(SimBoardTest, BoardPulledAfterDetectionReadsAsAStuckHighLine) {
    Attach("unplug:0", true);  // the first start pulls the cable
    ASSERT_TRUE(DetectAndReport(reporter_));
    BoardStart(START_ON_INPUT);
    // The log is cleared after the start, so DataScansLogged counts only the scans made by the
    // wait.
    recording::Log.clear();
    EXPECT_EQ(BoardWaitDone(), WaitResult::NoAnswer);
    EXPECT_EQ(DataScansLogged(), 2u);
    std::int16_t r[4] = {};
    BoardReadBlock(MEM_OUTPUT, 0, 4, r);
    // Every word read through the pulled cable comes back as -1.
    for (std::int16_t w : r) EXPECT_EQ(w, -1);
    EXPECT_FALSE(BoardIsAlive());
}

}  // namespace
