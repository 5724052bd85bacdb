// SPDX-License-Identifier: MIT
// The board protocol and the detection over the XVC cable, against lamero-simboard --xvc:
// the same outcomes and the same result frames, word for word, as the printer-port path
// on the same board model.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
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
#include "tests/board/board_reset.h"
#include "tests/board/reporter.h"
#include "tests/simboard/running_server.h"

namespace {

struct Outcome {
    bool ready;
    std::vector<std::string> events;
    int irLength;
};

// The detection through the cable in use.
Outcome Detect() {
    RecordingReporter reporter;
    const bool ready = DetectAndReport(reporter);
    return {ready, reporter.events, IrLength()};
}

class XvcBoardTest : public testing::Test {
  protected:
    void SetUp() override { ResetBoardStackForTest(); }
    void TearDown() override {
        UseCable(nullptr);
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
    }

    // The board model served over XVC, with the cable open and in use.
    void Serve(const std::string& model) {
        server_ = simboard_test::StartServer({"--xvc", "--model", model, "--port", "0"});
        ASSERT_NE(server_.port, 0) << server_.process->Output();
        ASSERT_EQ(cable_.Open("127.0.0.1", server_.port), XvcFailure::None) << cable_.FailureText();
        UseCable(&cable_);
    }

    // The same model on the printer port, in this process.
    void Attach(const std::string& model) {
        board_ = sim::MakeBoard(model, clock_);
        ASSERT_NE(board_, nullptr);
        sim::SetAttachedBoard(board_.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
        OpenParallelPort(0x378);
        ASSERT_TRUE(IsParallelPortOpen());
    }

    simboard_test::RunningServer server_;
    XvcCable cable_;
    sim::InstantClock clock_;
    std::unique_ptr<sim::Board> board_;
};

class XvcDetection : public XvcBoardTest, public testing::WithParamInterface<const char*> {};

TEST_P(XvcDetection, GivesThePrinterPortOutcome) {
    const std::string model = GetParam();
    Attach(model);
    TapReset();
    const Outcome onPort = Detect();
    ResetBoardForTest();

    Serve(model);
    TapReset();
    const Outcome onXvc = Detect();
    EXPECT_EQ(onXvc.ready, onPort.ready);
    EXPECT_EQ(onXvc.events, onPort.events);
    EXPECT_EQ(onXvc.irLength, onPort.irLength);
    EXPECT_TRUE(DeliverCaptures());
    // Each outcome's own text, so that the five models really differ.
    const std::map<std::string, std::string> lastEvent = {
        {"xcf", "status Spartan3とXCFが見つかりました"},
        {"fpga", "status Spartan3が見つかりました"},
        {"blank", "status FPGAがコンフィギュレーションされていません"},
        {"otherdesign", "status FPGAが正しく動作していません"},
        {"empty", "status デバイスが見つかりません"},
    };
    ASSERT_FALSE(onXvc.events.empty());
    EXPECT_EQ(onXvc.events.back(), lastEvent.at(model));
}

INSTANTIATE_TEST_SUITE_P(Models, XvcDetection,
                         testing::Values("xcf", "fpga", "blank", "otherdesign", "empty"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

struct Frames {
    std::vector<std::vector<std::int16_t>> results;
};

// Coefficients for the window, then frames 0..n-1 of the source: write, start, wait, read.
Frames RunSource(int source, int window, int n) {
    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    CoefficientImage image{};
    MakeTwiddleTable(image.Twiddle);
    bool dirty = false;
    MakeWindowTable(window, image.Window, dirty);
    BoardWriteBlock(MEM_COEF, 0, 1024, image.Words());
    Frames frames;
    for (int i = 0; i < n; ++i) {
        std::int16_t input[1024];
        MakeTestFrame(source, bitReverse, input, i);
        BoardWriteBlock(MEM_INPUT, 0, 1024, input);
        BoardStart(START_ON_INPUT);
        EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
        std::int16_t result[512];
        BoardReadBlock(MEM_OUTPUT, 0, 512, result);
        frames.results.emplace_back(result, result + 512);
    }
    return frames;
}

TEST_F(XvcBoardTest, TestSourcesGiveThePrinterPortFramesWordForWord) {
    Attach("fpga");
    TapReset();
    ASSERT_TRUE(Detect().ready);
    std::vector<Frames> onPort;
    for (int source : {Sine, Pwm, Fm}) onPort.push_back(RunSource(source, Rectangular, 3));

    Serve("fpga");
    TapReset();
    ASSERT_TRUE(Detect().ready);
    std::size_t at = 0;
    for (int source : {Sine, Pwm, Fm}) {
        SCOPED_TRACE(source);
        const Frames onXvc = RunSource(source, Rectangular, 3);
        EXPECT_EQ(onXvc.results, onPort[at++].results);
        EXPECT_NE(onXvc.results[0], onXvc.results[1]);
    }
    EXPECT_TRUE(DeliverCaptures());
}

// One write block is one round trip at the default vector size, one 512-word read another,
// each poll of the wait one more.
TEST_F(XvcBoardTest, BlocksAndPollsCostOneRoundTripEach) {
    Serve("xcf");
    TapReset();
    ASSERT_TRUE(Detect().ready);
    std::int16_t words[1024] = {};
    XvcCounts before = cable_.Counts();
    BoardWriteBlock(MEM_COEF, 0, 1024, words);
    EXPECT_EQ(cable_.Counts().roundTrips - before.roundTrips, 1);
    EXPECT_EQ(cable_.Counts().messages - before.messages, 1);

    before = cable_.Counts();
    BoardReadBlock(MEM_OUTPUT, 0, 512, words);
    EXPECT_EQ(cable_.Counts().roundTrips - before.roundTrips, 1);

    before = cable_.Counts();
    BoardStart(START_ON_INPUT);
    EXPECT_EQ(cable_.Counts().roundTrips - before.roundTrips, 1);
    before = cable_.Counts();
    ASSERT_EQ(BoardWaitDone(), WaitResult::Done);
    const std::int64_t polls = cable_.Counts().roundTrips - before.roundTrips;
    EXPECT_GE(polls, 1);
    EXPECT_EQ(cable_.Counts().messages - before.messages, polls);
}

}  // namespace
