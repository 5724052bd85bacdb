// SPDX-License-Identifier: MIT
// One pass against the simulated board: what goes to the board in which order, and what
// the pass says when the design or the cable lets it down.
#include "acquire/pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "board/bulk.h"
#include "board/bulk_path.h"
#include "board/detect.h"
#include "dsp/dsp_testing.h"
#include "dsp/testframe.h"
#include "jtag/cable.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "sim/transform.h"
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

// The simulated board behind a cable that spoils one bit of one USER2 data scan, as the
// TAP takes it at the rising edge: TDI flipped (a header that fails its check), or TMS
// high (the scan leaves Shift-DR there: a write cut short). Scans are counted from the
// first USER2 data scan after Arm.
namespace spoil {
enum class Kind { FlipTdi, Cut };
inline Kind What = Kind::FlipTdi;
inline int Scan = -1;  // which USER2 data scan; -1: none
inline int Bit = 0;
inline tapdecode::State Tap = tapdecode::State::Reset;
inline bool TckHigh = false;
inline bool User2 = false;
inline std::vector<std::uint8_t> Ir;
inline int Seen = 0;
inline int At = 0;

inline void Arm(Kind what, int scan, int bit) {
    What = what;
    Scan = scan;
    Bit = bit;
    Seen = 0;
}

inline void Write(std::uint16_t port, std::uint8_t value) {
    const bool tck = (value & 0x02) != 0;
    if (port == 0x378 && tck && !TckHigh) {
        using tapdecode::State;
        if (Tap == State::ShiftDr && User2 && Seen - 1 == Scan && At == Bit) {
            value ^= What == Kind::FlipTdi ? 0x01 : (value & 0x04) == 0 ? 0x04 : 0x00;
            Scan = -1;
        }
        const bool tms = (value & 0x04) != 0;
        if (Tap == State::CaptureIr) Ir.clear();
        if (Tap == State::ShiftIr) Ir.push_back(value & 0x01);
        if (Tap == State::CaptureDr && User2) ++Seen;
        At = Tap == State::ShiftDr ? At + 1 : 0;
        Tap = tapdecode::Next(Tap, tms);
        if (Tap == State::UpdateIr) User2 = Ir.size() >= 2 && Ir[0] == 1 && Ir[1] == 1;
    }
    if (port == 0x378) TckHigh = tck;
    simtee::TeeWrite(port, value);
}
}  // namespace spoil

class PassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        recording::Log.clear();
        Stepped = &clock_;
        SetBoardClock(SteppedNow);
        MakeBitReverseTable(bitReverse_);
        MakeTwiddleTable(image_.Twiddle);
    }
    void TearDown() override {
        UseCable(nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
        Stepped = nullptr;
    }

    // A fresh board of the model, on the stepped clock unless another is given.
    void Attach(const char* model, sim::Clock* clock = nullptr) {
        board_ = sim::MakeBoard(model, clock != nullptr ? *clock : clock_);
        ASSERT_NE(board_, nullptr);
        sim::SetAttachedBoard(board_.get());
        InstallPortPairForTest(TeeRead, TeeWrite);
        SelectParallelPort(0x378);
        RecordingReporter reporter;
        ASSERT_TRUE(DetectAndReport(reporter));
        recording::Log.clear();
        dirty_ = true;  // a board just attached holds no coefficient image yet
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

    // What the pass's scans did on the board, through either path: the memories of its
    // block writes and reads in order, and its start words.
    struct Traffic {
        std::vector<int> writes;
        std::vector<int> reads;
        std::vector<std::uint32_t> starts;
        int user2Blocks = 0;  // blocks that went through the bulk register
    };
    static Traffic PassTraffic() {
        tapdecode::Decoder d;
        d.Write(0x10);
        d.Write(0x12);
        d.Write(0x10);  // a pass starts with the TAP in Run-Test/Idle
        for (std::uint8_t w : recording::Writes()) d.Write(w);
        Traffic t;
        bool user2 = false;
        int mem = -1;  // the memory a USER1 set-address word chose, until its first word
        for (const auto& s : d.scans()) {
            if (s.instruction) {
                user2 = s.bits[0] == 1 && s.bits[1] == 1;  // USER2 000011, USER1 000010
                continue;
            }
            if (user2) {
                if (s.bits.size() <= static_cast<std::size_t>(BULK_CAPTURE_BITS)) continue;
                std::uint32_t header = 0;
                for (int i = 0; i < 32; ++i) header |= std::uint32_t{s.bits[1 + i]} << i;
                const int m = static_cast<int>((header >> BULK_SELECT_SHIFT) & BULK_SELECT_MASK);
                ((header & BULK_WRITE) != 0 ? t.writes : t.reads).push_back(m);
                ++t.user2Blocks;
                continue;
            }
            const auto word = static_cast<std::uint32_t>(s.Value() & 0xFFFFFF);
            if ((word & CMD_SET_ADDRESS) != 0) {
                mem = static_cast<int>((word >> MEM_SELECT_SHIFT) & MEM_SELECT_MASK);
            } else if ((word & CMD_START) != 0) {
                t.starts.push_back(word);
            } else if (mem >= 0 && (word & (CMD_WRITE | CMD_READ)) != 0) {
                ((word & CMD_WRITE) != 0 ? t.writes : t.reads).push_back(mem);
                mem = -1;
            }
        }
        return t;
    }

    sim::SteppedClock clock_;
    std::unique_ptr<sim::Board> board_;
    std::int32_t bitReverse_[512] = {};
    CoefficientImage image_ = {};
    bool dirty_ = false;
    PassFrames frames_;
};

int Count(const std::vector<int>& mems, int mem) {
    return static_cast<int>(std::count(mems.begin(), mems.end(), mem));
}

// Every behaviour of the pass on both paths: the board with the bulk register, and the
// same board without it, where every block goes word by word through USER1.
const char* const BothPaths[] = {"xcf", "nobulk"};

TEST_F(PassTest, TheCoefficientImageGoesOnlyWhenTheWindowIsDirty) {
    for (const char* model : BothPaths) {
        SCOPED_TRACE(model);
        Attach(model);
        UseWindow(Hanning);
        ASSERT_EQ(Pass(Sine, 5), PassOutcome::Done);
        EXPECT_FALSE(dirty_);
        EXPECT_EQ(Count(PassTraffic().writes, MEM_COEF), 1);
        const std::vector<std::int16_t> hanning = Result();

        // A new table that is not marked dirty stays on the PC: the board keeps Hanning.
        bool ignored = false;
        MakeWindowTable(Rectangular, image_.Window, ignored);
        ASSERT_EQ(Pass(Sine, 5), PassOutcome::Done);
        EXPECT_EQ(Count(PassTraffic().writes, MEM_COEF), 0);
        EXPECT_EQ(Result(), hanning);

        dirty_ = true;
        ASSERT_EQ(Pass(Sine, 5), PassOutcome::Done);
        EXPECT_EQ(Count(PassTraffic().writes, MEM_COEF), 1);
        EXPECT_NE(Result(), hanning);
    }
}

// The image a run starts with goes the way the passes' blocks go: in one scan through the
// bulk register where the board has it, else word by word through USER1 with the
// accesses of the USER1 write itself. The design holds it afterwards either way, and a
// failed cable is said as such.
TEST_F(PassTest, TheStartUpImageTakesThePathOfThePasses) {
    for (const char* model : BothPaths) {
        SCOPED_TRACE(model);
        const bool bulk = std::string(model) == "xcf";
        UseWindow(Hanning);
        // The USER1 write alone, on a board just detected.
        Attach(model);
        ASSERT_TRUE(BoardWriteBlock(MEM_COEF, 0, 1024, image_.Words()));
        const std::vector<recording::Access> user1 = recording::Log;

        Attach(model);
        ASSERT_EQ(WriteStartCoefficients(image_), PassOutcome::Done);
        const Traffic traffic = PassTraffic();
        EXPECT_EQ(traffic.writes, std::vector<int>{MEM_COEF});
        EXPECT_EQ(traffic.user2Blocks, bulk ? 1 : 0);
        if (bulk) {
            EXPECT_LT(recording::Log.size(), user1.size() / 2);
        } else {
            EXPECT_TRUE(recording::Log == user1)
                << recording::Log.size() << " accesses against " << user1.size();
        }
        dirty_ = false;
        ASSERT_EQ(Pass(Sine, 3), PassOutcome::Done);
        EXPECT_EQ(Count(PassTraffic().writes, MEM_COEF), 0);
        EXPECT_EQ(Result(), Transformed());

        DeadCable dead;
        UseCable(&dead);
        EXPECT_EQ(WriteStartCoefficients(image_), PassOutcome::CableFailed);
        UseCable(nullptr);
    }
}

TEST_F(PassTest, ATestSourceTransformsTheFrameOfItsNumber) {
    for (const char* model : BothPaths) {
        Attach(model);
        UseWindow(Rectangular);
        ASSERT_EQ(Pass(Sine, 0), PassOutcome::Done);  // with the coefficient image
        for (int source : {Sine, Pwm, Noise}) {
            for (std::int32_t frame : {0, 7}) {
                SCOPED_TRACE(testing::Message()
                             << model << " source " << source << " frame " << frame);
                ASSERT_EQ(Pass(source, frame), PassOutcome::Done);
                std::int16_t expectedInput[1024];
                if (source != Noise) {
                    MakeTestFrame(source, bitReverse_, expectedInput, frame);
                    EXPECT_TRUE(std::equal(expectedInput, expectedInput + 1024, frames_.testFrame));
                }
                // The result is the board's transform of the frame the pass wrote.
                EXPECT_EQ(Result(), Transformed());
                const Traffic t = PassTraffic();
                EXPECT_EQ(t.writes, std::vector<int>{MEM_INPUT});
                EXPECT_EQ(t.reads, std::vector<int>{MEM_OUTPUT});
                EXPECT_EQ(t.starts, std::vector<std::uint32_t>{CMD_START | START_ON_INPUT_BITS});
                EXPECT_EQ(t.user2Blocks, std::string(model) == "xcf" ? 2 : 0);
            }
        }
    }
}

TEST_F(PassTest, AnAdPassStartsAtTheRateCodeAndWritesNoFrame) {
    for (const char* model : BothPaths) {
        Attach(model);
        UseWindow(Hanning);
        ASSERT_EQ(Pass(Sine, 0), PassOutcome::Done);
        for (int item = 0; item < 7; ++item) {
            SCOPED_TRACE(testing::Message() << model << " rate item " << item);
            ASSERT_EQ(Pass(AdConverter, 0, item), PassOutcome::Done);
            const Traffic t = PassTraffic();
            EXPECT_TRUE(t.writes.empty());
            EXPECT_EQ(t.starts, std::vector<std::uint32_t>{static_cast<std::uint32_t>(
                                    CMD_START | CMD_FROM_ADC | RateCodeTable[item])});
            EXPECT_EQ(t.reads, std::vector<int>{MEM_OUTPUT});
        }
    }
}

TEST_F(PassTest, ADesignThatNeverFinishesEndsThePassUnread) {
    Attach("hang");
    UseWindow(Rectangular);
    EXPECT_EQ(Pass(Sine, 0), PassOutcome::NotDone);
    EXPECT_TRUE(PassTraffic().reads.empty());
}

// After a transform that never ended, the design is still busy and refuses the bulk
// writes of the next Start's passes: that is the same transform not done, not a board
// that has gone.
TEST_F(PassTest, ADesignStillBusyIsNotDoneAgainNotNoAnswer) {
    Attach("hang");
    UseWindow(Rectangular);
    EXPECT_EQ(Pass(Sine, 0), PassOutcome::NotDone);
    dirty_ = true;  // a new Start writes the coefficient image again
    EXPECT_EQ(Pass(Sine, 1), PassOutcome::NotDone);
    EXPECT_TRUE(dirty_) << "the refused image stays due";
    EXPECT_EQ(Pass(AdConverter, 2), PassOutcome::NotDone);
}

TEST_F(PassTest, ABoardThatGoesAwayIsNoAnswerNotAFrame) {
    Attach("unplug:1");
    UseWindow(Rectangular);
    EXPECT_EQ(Pass(Sine, 5), PassOutcome::Done);
    EXPECT_EQ(Pass(Sine, 6), PassOutcome::NoAnswer);
    EXPECT_TRUE(PassTraffic().reads.empty());
}

// The bulk path changes how the words travel, never which: for every source and window
// its frames are the USER1 path's, word for word, on the chain with the XCF (compared
// with the same board without the register) and on the FPGA alone (where the bulk
// register has no bypass bit ahead of it).
TEST_F(PassTest, BulkFramesAreTheUser1FramesWordForWord) {
    constexpr int Sources[] = {AdConverter, Sine, Pwm, Triangle, Am, Fm, Noise};
    constexpr int Windows[] = {Rectangular, Hanning, Hamming, Gaussian};
    std::vector<std::vector<std::int16_t>> frames[2];
    // The converter's frames follow each other without a gap on a clock that stands still,
    // so both boards sample the same signal however long their transfers take.
    sim::InstantClock still[2];
    for (int m = 0; m < 2; ++m) {
        Attach(m == 0 ? "xcf" : "nobulk", &still[m]);
        ResetRand15ForTest();  // the same noise frames on both
        ASSERT_EQ(BulkPathInUse(), m == 0);
        std::int32_t n = 0;
        for (const int window : Windows) {
            UseWindow(window);
            dirty_ = true;
            for (const int source : Sources) {
                ASSERT_EQ(Pass(source, n++, 6), PassOutcome::Done);
                frames[m].push_back(Result());
            }
        }
    }
    ASSERT_EQ(frames[0].size(), std::size(Sources) * std::size(Windows));
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        SCOPED_TRACE(testing::Message() << "window " << i / std::size(Sources) << " source "
                                        << i % std::size(Sources));
        EXPECT_EQ(frames[0][i], frames[1][i]);
    }
    // The A/D frames are not all alike, or the comparison would prove little.
    EXPECT_NE(frames[0][0], frames[0][std::size(Sources)]);

    Attach("fpga");
    ASSERT_TRUE(BulkPathInUse());
    for (const int window : Windows) {
        UseWindow(window);
        dirty_ = true;
        for (const int source : Sources) {
            if (source == AdConverter) continue;
            SCOPED_TRACE(testing::Message()
                         << "FPGA alone, window " << window << " source " << source);
            ASSERT_EQ(Pass(source, 3), PassOutcome::Done);
            EXPECT_EQ(Result(), Transformed());
            // The coefficient image goes with the window's first test source.
            EXPECT_EQ(PassTraffic().user2Blocks, source == Sine ? 3 : 2);
        }
    }
}

// Against a board without the bulk register a Start and its passes make today's port
// accesses, and one USER2 probe more: the detection and two passes compared with the same
// steps made from the USER1 operations alone. The clocks stand still, so every wait ends
// at its first poll on both.
TEST_F(PassTest, WithoutTheRegisterARunIsTodaysAccessesAndOneProbe) {
    sim::InstantClock still[2];
    std::vector<recording::Access> detection[2];
    std::vector<recording::Access> passes[2];
    std::vector<std::int16_t> frames[2];
    UseWindow(Hanning);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "lamero" : "USER1 alone");
        ResetJtagForTest();
        ResetBoardForTest();
        SetBoardClock(SteppedNow);
        board_ = sim::MakeBoard("nobulk", still[run]);
        sim::SetAttachedBoard(board_.get());
        InstallPortPairForTest(TeeRead, TeeWrite);
        SelectParallelPort(0x378);
        recording::Log.clear();
        std::int16_t result[512];
        if (run == 0) {
            ASSERT_EQ(DetectBoard().outcome, Detected::Ready);
            EXPECT_FALSE(BulkPathInUse());
            detection[run] = recording::Log;
            recording::Log.clear();
            dirty_ = true;
            ASSERT_EQ(RunBoardPass(image_, dirty_, bitReverse_, {AdConverter, 6, 0}, frames_),
                      PassOutcome::Done);
            ASSERT_EQ(RunBoardPass(image_, dirty_, bitReverse_, {Sine, 6, 1}, frames_),
                      PassOutcome::Done);
            std::copy(frames_.resultFrame, frames_.resultFrame + 512, result);
        } else {
            std::uint8_t ones[32];
            std::uint8_t captured[32];
            std::fill(ones, ones + 32, std::uint8_t{1});
            TapReset();
            ShiftIr(ones, captured, 32);
            SetChainConfig(true);
            ASSERT_TRUE(BoardIsAlive());
            detection[run] = recording::Log;
            recording::Log.clear();
            BoardWriteBlock(MEM_COEF, 0, 1024, image_.Words());
            BoardStart(RateCodeTable[6]);
            ASSERT_EQ(BoardWaitDone(), WaitResult::Done);
            BoardReadBlock(MEM_OUTPUT, 0, 512, result);
            std::int16_t input[1024];
            MakeTestFrame(Sine, bitReverse_, input, 1);
            BoardWriteBlock(MEM_INPUT, 0, 1024, input);
            BoardStart(START_ON_INPUT);
            ASSERT_EQ(BoardWaitDone(), WaitResult::Done);
            BoardReadBlock(MEM_OUTPUT, 0, 512, result);
        }
        passes[run] = recording::Log;
        frames[run].assign(result, result + 512);
    }
    EXPECT_TRUE(passes[0] == passes[1])
        << passes[0].size() << " accesses against " << passes[1].size();
    EXPECT_EQ(frames[0], frames[1]);
    // The detection's accesses, then the probe's: USER2, and 32 zero bits.
    ASSERT_GT(detection[0].size(), detection[1].size());
    EXPECT_TRUE(std::equal(detection[1].begin(), detection[1].end(), detection[0].begin()));
    tapdecode::Decoder d;
    for (const std::uint8_t w : {0x10, 0x12, 0x10}) d.Write(w);  // from Run-Test/Idle
    for (std::size_t i = detection[1].size(); i < detection[0].size(); ++i) {
        if (detection[0][i].kind == 'w') d.Write(detection[0][i].data);
    }
    ASSERT_EQ(d.scans().size(), 2u);
    const std::vector<std::uint8_t> user2{1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(d.scans()[0].instruction);
    EXPECT_EQ(d.scans()[0].bits, user2);
    EXPECT_FALSE(d.scans()[1].instruction);
    EXPECT_EQ(d.scans()[1].bits, std::vector<std::uint8_t>(32, 0));
    EXPECT_EQ(d.state(), tapdecode::State::Idle);
}

// A header the design refuses, and a write cut before its last word (which leaves the
// memory as it was), end the pass as a board that went away ends it.
TEST_F(PassTest, ARefusedHeaderOrACutWriteIsALostBoard) {
    const int FirstWord = 1 + 32 + 1;  // start bit, header, the XCF's bypass bit
    const struct {
        const char* name;
        spoil::Kind what;
        int scan;  // of the pass's USER2 data scans: 0 the frame, 1 its check, 2 the read
        int bit;
    } cases[] = {
        {"the frame's header fails its check", spoil::Kind::FlipTdi, 0, 5},
        {"the read's header fails its check", spoil::Kind::FlipTdi, 2, 20},
        {"the frame's write cut in its 500th word", spoil::Kind::Cut, 0, FirstWord + 16 * 499},
        {"the frame's write cut in its last word", spoil::Kind::Cut, 0, FirstWord + 16 * 1023 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Attach("xcf");
        UseWindow(Rectangular);
        ASSERT_EQ(Pass(Sine, 1), PassOutcome::Done);
        const std::vector<std::int16_t> before(frames_.testFrame, frames_.testFrame + 1024);
        spoil::Tap = tapdecode::State::Idle;
        spoil::TckHigh = false;
        spoil::User2 = false;
        spoil::Arm(c.what, c.scan, c.bit);
        InstallPortPairForTest(TeeRead, spoil::Write);
        EXPECT_EQ(Pass(Sine, 2), PassOutcome::NoAnswer);
        EXPECT_EQ(spoil::Scan, -1) << "the bit was spoilt";
        InstallPortPairForTest(TeeRead, TeeWrite);
        if (c.what == spoil::Kind::Cut) {
            // The input memory still holds the frame of the pass before.
            std::int16_t input[1024];
            ASSERT_EQ(BulkReadBlock(MEM_INPUT, 0, 1024, input), BulkAnswer::Moved);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), input));
        }
        // The board itself is fine: the next pass runs.
        EXPECT_EQ(Pass(Sine, 3), PassOutcome::Done);
        EXPECT_EQ(Result(), Transformed());
    }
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
    EXPECT_EQ(Count(PassTraffic().writes, MEM_COEF), 1);
    EXPECT_EQ(Result(), Transformed());
}

}  // namespace
