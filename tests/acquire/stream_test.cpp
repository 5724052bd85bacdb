// SPDX-License-Identifier: MIT
// Streaming against the simulated board: the frames equal the passes' frames of the same
// samples, a host held back counts exactly the frames the design dropped and then picks
// up, and only a design with the ring and the A/D source stream.
#include "acquire/stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board_testing.h"
#include "board/bulk_path.h"
#include "board/detect.h"
#include "dsp/dsp_testing.h"
#include "dsp/testframe.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/port_board.h"
#include "tests/board/reporter.h"

namespace {

constexpr int Rate100k = 6;
constexpr std::int64_t FrameNs = 512 * 10'000;
constexpr std::int64_t TransformNs = 100'000;

class StreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        ResetJtagForTest();
        ResetBoardForTest();
        MakeTwiddleTable(image_.Twiddle);
        MakeBitReverseTable(bitReverse_);
        MakeWindowTable(Hanning, image_.Window, dirty_);
    }
    void TearDown() override {
        sim::SetAttachedBoard(nullptr);
        ResetPortForTest();
        ResetBoardForTest();
    }

    void Attach(std::unique_ptr<sim::Board> board) {
        board_ = std::move(board);
        sim::SetAttachedBoard(board_.get());
        InstallPortPairForTest(sim::AttachedRead, sim::AttachedWrite);
        SelectParallelPort(0x378);
        RecordingReporter reporter;
        ASSERT_TRUE(DetectAndReport(reporter));
        dirty_ = true;
    }

    std::vector<std::int16_t> PassFrame() {
        EXPECT_EQ(RunBoardPass(image_, dirty_, bitReverse_, {AdConverter, Rate100k, 0}, frames_),
                  PassOutcome::Done);
        return {frames_.resultFrame, frames_.resultFrame + 512};
    }

    std::unique_ptr<sim::Board> board_;
    CoefficientImage image_ = {};
    std::int32_t bitReverse_[512] = {};
    bool dirty_ = true;
    PassFrames frames_;
};

TEST_F(StreamTest, FramesEqualThePassesFramesOfTheSameSamples) {
    // On the instant clock a pass's A/D frame starts where the one before ended.
    sim::InstantClock clock;
    Attach(sim::MakeBoard("xcf", clock));
    std::vector<std::vector<std::int16_t>> passes;
    for (int n = 0; n < 3; ++n) passes.push_back(PassFrame());

    Attach(sim::MakeBoard("xcf", clock));
    ASSERT_TRUE(PassCanStream(AdConverter));
    FrameStream stream;
    ASSERT_EQ(stream.Start(image_, dirty_, Rate100k, Hanning), PassOutcome::Done);
    EXPECT_FALSE(dirty_);
    std::vector<std::vector<std::int16_t>> streamed;
    std::vector<std::uint32_t> seqs;
    for (int scans = 0; streamed.size() < 3; ++scans) {
        ASSERT_LT(scans, 10);
        ASSERT_EQ(stream.Next(), PassOutcome::Done);
        for (int i = 0; i < stream.Frames(); ++i) {
            streamed.emplace_back(stream.Frame(i), stream.Frame(i) + 512);
            seqs.push_back(stream.Seq(i));
        }
    }
    EXPECT_EQ(seqs, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(streamed, passes);
    EXPECT_EQ(stream.Missing(), 0);
}

TEST_F(StreamTest, AHeldBackHostCountsWhatTheDesignDroppedAndPicksUp) {
    sim::SteppedClock clock(0);  // scans take no time; the test moves it
    Attach(sim::MakeBoard("xcf", clock));
    FrameStream stream;
    ASSERT_EQ(stream.Start(image_, dirty_, Rate100k, Hanning), PassOutcome::Done);
    std::vector<std::uint32_t> seqs;
    const auto drain = [&] {
        // The state scan, then the read of what it found.
        for (int scan = 0; scan < 2; ++scan) {
            ASSERT_EQ(stream.Next(), PassOutcome::Done);
            for (int i = 0; i < stream.Frames(); ++i) seqs.push_back(stream.Seq(i));
        }
    };
    clock.Advance(FrameNs + TransformNs);
    drain();
    // Held back for 12 frames: four wait in the ring, eight find it full.
    clock.Advance(12 * FrameNs);
    drain();
    EXPECT_EQ(seqs, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    for (int k = 0; k < 3; ++k) {
        clock.Advance(FrameNs);
        drain();
    }
    EXPECT_EQ(seqs, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 13, 14, 15}));
    EXPECT_EQ(stream.Missing(), 8);
    EXPECT_EQ(stream.DesignDropped(), 8u);
    // Stopped, it brings nothing more and says so.
    stream.Stop();
    clock.Advance(4 * FrameNs);
    EXPECT_EQ(stream.Next(), PassOutcome::NotDone);
}

TEST_F(StreamTest, OnlyTheRingAndTheConverterStream) {
    sim::InstantClock clock;
    Attach(sim::MakeBoard("xcf", clock));
    EXPECT_TRUE(PassCanStream(AdConverter));
    EXPECT_FALSE(PassCanStream(Sine));
    // The bulk register of version 1, and none at all: passes, as before.
    sim::BoardConfig before;
    before.stream = false;
    Attach(std::make_unique<sim::PortBoard>(clock, 0x378, before));
    EXPECT_TRUE(PassUsesBulkPath());
    EXPECT_FALSE(PassCanStream(AdConverter));
    Attach(sim::MakeBoard("nobulk", clock));
    EXPECT_FALSE(PassCanStream(AdConverter));
}

}  // namespace
