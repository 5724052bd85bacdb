// One pass against the simulated board: what goes to the board in which order, and what
// the pass says when the design or the cable lets it down.
#include "acquire/pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "dsp/testframe.h"
#include "jtag/cable.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "sim/transform.h"
#include "tests/board/reporter.h"
#include "tests/board/sim_tee.h"
#include "tests/jtag/recording_port.h"
#include "tests/jtag/tap_decoder.h"

namespace {

using simtee::Stepped;
using simtee::SteppedNow;
using simtee::TeeRead;
using simtee::TeeWrite;

// A network cable that has gone: nothing it carries comes back.
class DeadCable final : public Cable {
  public:
    void Reset() override {}
    void GoIdle() override {}
    void Scan(bool, const std::uint8_t*, std::uint8_t* captured, int count) override {
        std::fill(captured, captured + count, std::uint8_t{0});
    }
    bool Deliver() override { return false; }
};

class PassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        ResetJtagForTest();
        ResetBoardForTest();
        recording::Log.clear();
        Stepped = &clock_;
        SetBoardClock(SteppedNow);
        MakeBitReverseTable(bitReverse_);
        MakeTwiddleTable(image_.Twiddle);
    }
    void TearDown() override {
        UseCable(nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetPortForTest();
        ResetBoardForTest();
        Stepped = nullptr;
    }

    void Attach(const char* model) {
        board_ = sim::MakeBoard(model, clock_);
        ASSERT_NE(board_, nullptr);
        sim::SetAttachedBoard(board_.get());
        InstallPortPairForTest(TeeRead, TeeWrite);
        SelectParallelPort(0x378);
        RecordingReporter reporter;
        ASSERT_TRUE(DetectAndReport(reporter));
        recording::Log.clear();
    }

    void UseWindow(int kind) { MakeWindowTable(kind, image_.Window, dirty_); }

    PassOutcome Pass(int source, std::int32_t frame, int rateItem = 3) {
        recording::Log.clear();
        return RunBoardPass(image_, dirty_, bitReverse_, {source, rateItem, frame}, frames_);
    }

    std::vector<std::int16_t> Result() const {
        return {frames_.resultFrame, frames_.resultFrame + 512};
    }

    // The simulated design's transform of the last input frame with the image on the PC.
    std::vector<std::int16_t> Transformed() const {
        std::uint16_t in[1024], coef[1024], out[512];
        std::memcpy(in, frames_.testFrame, sizeof in);
        std::memcpy(coef, image_.Words(), sizeof coef);
        sim::TransformFrame(std::span<const std::uint16_t, 1024>(in),
                            std::span<const std::uint16_t, 1024>(coef),
                            std::span<std::uint16_t, 512>(out));
        std::vector<std::int16_t> result(512);
        std::memcpy(result.data(), out, sizeof out);
        return result;
    }

    // The data words of the pass's scans, USER1's 24 bits without the XCF's bypass bit.
    static std::vector<std::uint32_t> DataWords() {
        tapdecode::Decoder d;
        d.Write(0x10);
        d.Write(0x12);
        d.Write(0x10);  // a pass starts with the TAP in Run-Test/Idle
        for (std::uint8_t w : recording::Writes()) d.Write(w);
        std::vector<std::uint32_t> words;
        for (const auto& s : d.scans()) {
            if (!s.instruction) words.push_back(static_cast<std::uint32_t>(s.Value() & 0xFFFFFF));
        }
        return words;
    }

    sim::SteppedClock clock_;
    std::unique_ptr<sim::Board> board_;
    std::int32_t bitReverse_[512] = {};
    CoefficientImage image_ = {};
    bool dirty_ = false;
    PassFrames frames_;
};

int CountSetAddress(const std::vector<std::uint32_t>& words, int mem) {
    return static_cast<int>(std::count_if(words.begin(), words.end(), [mem](std::uint32_t w) {
        return (w & CMD_SET_ADDRESS) != 0 &&
               static_cast<int>((w >> MEM_SELECT_SHIFT) & MEM_SELECT_MASK) == mem;
    }));
}

TEST_F(PassTest, TheCoefficientImageGoesOnlyWhenTheWindowIsDirty) {
    Attach("xcf");
    UseWindow(Hanning);
    ASSERT_EQ(Pass(Sine, 5), PassOutcome::Done);
    EXPECT_FALSE(dirty_);
    EXPECT_EQ(CountSetAddress(DataWords(), MEM_COEF), 1);
    const std::vector<std::int16_t> hanning = Result();

    // A new table that is not marked dirty stays on the PC: the board keeps Hanning.
    bool ignored = false;
    MakeWindowTable(Rectangular, image_.Window, ignored);
    ASSERT_EQ(Pass(Sine, 5), PassOutcome::Done);
    EXPECT_EQ(CountSetAddress(DataWords(), MEM_COEF), 0);
    EXPECT_EQ(Result(), hanning);

    dirty_ = true;
    ASSERT_EQ(Pass(Sine, 5), PassOutcome::Done);
    EXPECT_EQ(CountSetAddress(DataWords(), MEM_COEF), 1);
    EXPECT_NE(Result(), hanning);
}

TEST_F(PassTest, ATestSourceTransformsTheFrameOfItsNumber) {
    Attach("xcf");
    UseWindow(Rectangular);
    for (int source : {Sine, Pwm, Noise}) {
        for (std::int32_t frame : {0, 7}) {
            SCOPED_TRACE(testing::Message() << "source " << source << " frame " << frame);
            ASSERT_EQ(Pass(source, frame), PassOutcome::Done);
            std::int16_t expectedInput[1024];
            if (source != Noise) {
                MakeTestFrame(source, bitReverse_, expectedInput, frame);
                EXPECT_TRUE(std::equal(expectedInput, expectedInput + 1024, frames_.testFrame));
            }
            // The result is the board's transform of the frame the pass wrote.
            EXPECT_EQ(Result(), Transformed());
            const std::vector<std::uint32_t> words = DataWords();
            EXPECT_EQ(CountSetAddress(words, MEM_INPUT), 1);
            EXPECT_EQ(std::count(words.begin(), words.end(),
                                 static_cast<std::uint32_t>(CMD_START | START_ON_INPUT_BITS)),
                      1);
        }
    }
}

TEST_F(PassTest, AnAdPassStartsAtTheRateCodeAndWritesNoFrame) {
    Attach("xcf");
    UseWindow(Hanning);
    ASSERT_EQ(Pass(Sine, 0), PassOutcome::Done);
    for (int item = 0; item < 7; ++item) {
        SCOPED_TRACE(item);
        ASSERT_EQ(Pass(AdConverter, 0, item), PassOutcome::Done);
        const std::vector<std::uint32_t> words = DataWords();
        EXPECT_EQ(CountSetAddress(words, MEM_INPUT), 0);
        EXPECT_EQ(
            std::count(words.begin(), words.end(),
                       static_cast<std::uint32_t>(CMD_START | CMD_FROM_ADC | RateCodeTable[item])),
            1);
        EXPECT_EQ(CountSetAddress(words, MEM_OUTPUT), 1);
    }
}

TEST_F(PassTest, ADesignThatNeverFinishesEndsThePassUnread) {
    Attach("hang");
    UseWindow(Rectangular);
    EXPECT_EQ(Pass(Sine, 0), PassOutcome::NotDone);
    EXPECT_EQ(CountSetAddress(DataWords(), MEM_OUTPUT), 0);
}

TEST_F(PassTest, ABoardThatGoesAwayIsNoAnswerNotAFrame) {
    Attach("unplug:1");
    UseWindow(Rectangular);
    EXPECT_EQ(Pass(Sine, 5), PassOutcome::Done);
    EXPECT_EQ(Pass(Sine, 6), PassOutcome::NoAnswer);
    EXPECT_EQ(CountSetAddress(DataWords(), MEM_OUTPUT), 0);
}

// The coefficient image that a failed cable did not deliver is still due: the next pass
// that reaches the board writes it, and its frame is the transform with that image.
TEST_F(PassTest, AFailedCableIsReportedNotTakenForAFrame) {
    Attach("xcf");
    UseWindow(Rectangular);
    DeadCable dead;
    UseCable(&dead);
    EXPECT_EQ(Pass(Sine, 0), PassOutcome::CableFailed);
    EXPECT_TRUE(dirty_);
    UseCable(nullptr);
    ASSERT_EQ(Pass(Sine, 0), PassOutcome::Done);
    EXPECT_FALSE(dirty_);
    EXPECT_EQ(CountSetAddress(DataWords(), MEM_COEF), 1);
    EXPECT_EQ(Result(), Transformed());
}

}  // namespace
