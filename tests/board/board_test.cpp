// SPDX-License-Identifier: MIT
#include "board/board.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/board/board_fixture.h"

namespace {

using Words = std::vector<std::uint32_t>;

// The USER1 instruction scan for the chain in use, then the 24 command bits of every
// data scan, checking that a 25-bit chain's extra bit is shifted as 0.
Words CommandWords(const std::vector<tapdecode::Scan>& scans, bool withXcf) {
    Words words;
    // The XCF adds 8 instruction bits to the FPGA's 6, so 14 against 6, and one bypass bit to the
    // data register, so 25 against 24.
    const int ir = withXcf ? 14 : 6;
    const int dr = withXcf ? USER1_WIDTH + 1 : USER1_WIDTH;
    EXPECT_FALSE(scans.empty());
    if (scans.empty()) return words;
    // Every bit starts at 1, so the XCF's part of the instruction stays BYPASS; only the FPGA's
    // first six bits are then set to the USER1 pattern.
    std::vector<std::uint8_t> user1(static_cast<std::size_t>(ir), 1);
    user1[0] = 0;
    user1[2] = user1[3] = user1[4] = user1[5] = 0;  // 0,1,0,0,0,0 then BYPASS ones
    EXPECT_TRUE(scans[0].instruction);
    EXPECT_EQ(scans[0].bits, user1);
    for (std::size_t i = 1; i < scans.size(); ++i) {
        EXPECT_FALSE(scans[i].instruction) << i;
        EXPECT_EQ(static_cast<int>(scans[i].bits.size()), dr) << i;
        if (withXcf) {
            EXPECT_EQ(scans[i].bits[USER1_WIDTH], 0) << i;
        }
        // Masking with (1u << USER1_WIDTH) - 1, which is 0xFFFFFF for 24 bits, drops the 25th bit
        // that was checked just above, so both chains give the same word.
        words.push_back(static_cast<std::uint32_t>(scans[i].Value() & ((1u << USER1_WIDTH) - 1)));
    }
    return words;
}

// The expected words are the same whichever chain is used; only the scan lengths and the bypass
// bit differ, and CommandWords strips those.
TEST_F(RecordingBoardTest, CommandWordsAreTheSameOnBothChains) {
    struct Case {
        const char* name;
        void (*run)();
        Words expected;
    };
    const Case cases[] = {
        {"write block to MEM_COEF, negative words stay 16 bits",
         [] {
             // Only the low 16 bits of each command carry the data: -1 becomes 0x08FFFF, and
             // -32768 becomes 0x088000, with no sign bits spilling into the command field.
             const std::int16_t w[] = {-32768, -1, 0x1234};
             BoardWriteBlock(MEM_COEF, 0, 3, w);
         },
         {0x130000, 0x088000, 0x08FFFF, 0x081234}},
        {"mem and addr masked",
         [] {
             const std::int16_t w[] = {5};
             // Both arguments are one past their masks; the expected 0x100007 shows the memory
             // field wrapping to the same code as MEM_INPUT and the address wrapping to 7.
             BoardWriteBlock(MEM_SELECT_MASK + 1, ADDRESS_MASK + 1 + 7, 1, w);
         },
         {0x100007, 0x080005}},
        {"write of count 0 sends the address alone",
         [] { BoardWriteBlock(MEM_INPUT, 3, 0, nullptr); },
         {0x100003}},
        {"read block shifts the read word on every scan",
         [] {
             // One set-address scan (0x110000) comes first, then one 0x040000 read command for
             // each of the three words.
             std::int16_t r[3];
             BoardReadBlock(MEM_OUTPUT, 0, 3, r);
         },
         {0x110000, 0x040000, 0x040000, 0x040000}},
        {"start on the input memory", [] { BoardStart(START_ON_INPUT); }, {0x80007F}},
        {"start on the A/D at code 9", [] { BoardStart(9); }, {0xA00009}},
        {"start on the A/D at code 0", [] { BoardStart(0); }, {0xA00000}},
        {"rate code masked to 7 bits", [] { BoardStart(RATE_CODE_MASK + 0x180); }, {0xA0007F}},
        {"alive check shifts zeros", [] { (void)BoardIsAlive(); }, {0}},
        {"wait on a quiet line: status word and one poll", [] { (void)BoardWaitDone(); }, {0, 0}},
    };
    for (bool withXcf : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (withXcf ? " (xcf)" : " (alone)"));
            // TEST_F runs SetUp only once, so each case calls it again to get a fresh board state
            // and an empty log. SetChainConfig must come after SetUp, because SetUp puts back the
            // two-device chain.
            SetUp();
            SetChainConfig(withXcf);
            c.run();
            EXPECT_EQ(CommandWords(Scans(), withXcf), c.expected);
        }
    }
}

TEST_F(RecordingBoardTest, ReadBlockStoresEachCaptureInOrderWithNoExtraScan) {
    for (bool withXcf : {true, false}) {
        SCOPED_TRACE(withXcf ? "xcf" : "alone");
        SetUp();
        SetChainConfig(withXcf);
        // The lengths are read after SetChainConfig, so the scripted bit counts match the chain
        // that is actually shifted.
        const int ir = IrLength();
        const int dr = DrLength();
        ScriptCapture(0, ir);
        // All ones here would put 0xFFFF in r[0] if the set-address capture were taken as a word.
        ScriptCapture(0xFFFFFF, dr);  // the set-address scan's capture is not a word
        // Only the low 16 bits of each capture reach the caller: 0x85ABCD gives 0xABCD and
        // 0x058000 gives -32768. Bit 24 on the third capture must be dropped.
        const std::uint32_t captures[] = {0x85ABCD, 0x058000, 0x051234 | (1u << 24)};
        for (std::uint32_t c : captures) ScriptCapture(c, dr);
        // r[3] lies past the count, and its 11 must survive to show that nothing is written beyond
        // three words.
        std::int16_t r[4] = {11, 11, 11, 11};
        BoardReadBlock(MEM_OUTPUT, 0, 3, r);
        EXPECT_EQ(r[0], static_cast<std::int16_t>(0xABCD));
        EXPECT_EQ(r[1], -32768);
        EXPECT_EQ(r[2], 0x1234);
        EXPECT_EQ(r[3], 11);
        // The five scans are the USER1 instruction, the set-address scan and one scan for each
        // word read.
        EXPECT_EQ(Scans().size(), 1u + 1u + 3u);
        EXPECT_TRUE(recording::Status.empty());  // every scripted bit was read, no more
    }
}

// With a count of 0, only the USER1 instruction and the set-address scan are expected, and no word
// is stored.
TEST_F(RecordingBoardTest, ReadBlockOfCountZeroLeavesWordsAlone) {
    std::int16_t r[1] = {42};
    BoardReadBlock(MEM_OUTPUT, 0, 0, r);
    EXPECT_EQ(r[0], 42);
    EXPECT_EQ(Scans().size(), 2u);
}

TEST_F(RecordingBoardTest, ReadBlockOnStuckLinesGivesAllOnesOrZeros) {
    for (std::uint8_t level : {std::uint8_t{0x10}, std::uint8_t{0x00}}) {
        SetUp();
        // Once the scripted bits run out, every TDO read returns this level. 0x10 gives all-ones
        // captures, so each word reads 0xFFFF, which is -1.
        recording::StatusDefault = level;
        std::int16_t r[4] = {7, 7, 7, 7};
        BoardReadBlock(MEM_OUTPUT, 0, 4, r);
        for (std::int16_t w : r) EXPECT_EQ(w, level != 0 ? -1 : 0);
    }
}

TEST_F(RecordingBoardTest, WaitDoneStopsOnTheFirstPollThatIsNotBusyWithSignature) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> polls;  // captures of the polls; the last one stops
        WaitResult result;
    };
    // As these cases show, bits 16-18 must read 101 (the signature) and bit 23 is busy. 0x850000
    // is busy with the signature and 0x050000 is done; any value without 101 there is NoAnswer.
    const Case cases[] = {
        {"stuck high: signature reads 7", {0xFFFFFF}, WaitResult::NoAnswer},
        {"stuck low: signature reads 0", {0x000000}, WaitResult::NoAnswer},
        {"busy three times, then done", {0x850000, 0x85FFFF, 0x850000, 0x050000}, WaitResult::Done},
        {"busy until the signature goes", {0x850000, 0x860000}, WaitResult::NoAnswer},
        {"busy without signature", {0x800000}, WaitResult::NoAnswer},
        {"done without signature", {0x040000}, WaitResult::NoAnswer},
        {"bit 24 and bits 19-22 ignored", {0x1F50000 | 0x780000, 0x1050000}, WaitResult::Done},
    };
    for (bool withXcf : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (withXcf ? " (xcf)" : " (alone)"));
            SetUp();
            SetChainConfig(withXcf);
            ScriptCapture(0, IrLength());
            ScriptCapture(0x850000, DrLength());  // the status word's own capture is ignored
            for (std::uint32_t p : c.polls) ScriptCapture(p, DrLength());
            // A stuck-high capture lacks the signature, so an extra poll would end the wait with
            // NoAnswer, and the empty-Status check below would then fail.
            recording::StatusDefault = 0x10;  // a poll too many would read all ones: stop
            EXPECT_EQ(BoardWaitDone(), c.result);
            EXPECT_TRUE(recording::Status.empty());
            // The scans are the USER1 instruction and the status word, followed by one scan per
            // poll.
            EXPECT_EQ(Scans().size(), 2u + c.polls.size());
        }
    }
}

std::int64_t FakeNow = 0;
// The clock counts in nanoseconds, so each call moves it on by 0.1 s.
std::int64_t FakeClock() {
    return FakeNow += 100'000'000;
}  // 0.1 s per look

TEST_F(RecordingBoardTest, WaitDoneGivesUpAfterTheBoundOfContinuousBusy) {
    SetBoardClock(FakeClock);
    FakeNow = 0;
    ScriptCapture(0, IrLength());
    ScriptCapture(0, DrLength());
    // 1000 busy polls are far more than the bound allows, so the wait must stop by time and not by
    // running out of scripted captures.
    for (int i = 0; i < 1000; ++i) ScriptCapture(0x850000, DrLength());
    EXPECT_EQ(BoardWaitDone(), WaitResult::StillBusy);
    // Started at 0.1 s; the poll that saw 2.1 s gives up: 20 polls at 0.1 s apiece.
    EXPECT_EQ(Scans().size(), 2u + 20u);
}

// One slow round trip on a network cable outlasts the bound, but the busy it brings back
// may have been sampled long before: the wait polls again before it gives up.
std::int64_t SlowPollNow = 0;
// The first call gives 0, the second 0.1 s, and every call after that 2.2 s.
std::int64_t ClockWithASlowSecondPoll() {
    static const std::int64_t Looks[] = {0, 100'000'000, 2'200'000'000};
    // Clamping the index at 2 keeps every later call on the last entry instead of reading past the
    // array.
    const std::int64_t now = Looks[std::min<std::int64_t>(SlowPollNow, 2)];
    ++SlowPollNow;
    return now;
}

// Three polls are expected: busy, busy again after the slow 2.2 s round trip, and then done.
TEST_F(RecordingBoardTest, WaitDoneDoesNotGiveUpOnABusyThatASlowPollSampledBeforeTheBound) {
    SetBoardClock(ClockWithASlowSecondPoll);
    SlowPollNow = 0;
    ScriptCapture(0, IrLength());
    ScriptCapture(0, DrLength());
    ScriptCapture(0x850000, DrLength());
    ScriptCapture(0x850000, DrLength());  // began at 0.1 s, came back at 2.2 s
    ScriptCapture(0x050000, DrLength());
    EXPECT_EQ(BoardWaitDone(), WaitResult::Done);
    EXPECT_EQ(Scans().size(), 2u + 3u);
}

TEST_F(RecordingBoardTest, IsAliveLooksAtBits16To18Only) {
    struct Case {
        std::uint32_t capture;
        bool alive;
    };
    // Only 101 in bits 16-18 counts as alive. 0x070000, 0x010000 and 0x040000 each differ from it
    // in one bit.
    const Case cases[] = {
        {0x050000, true},  {0x85FFFF, true},  {0x1050000, true},  // bit 24 is not read
        {0xFFFFFF, false}, {0x000000, false}, {0x070000, false},
        {0x010000, false}, {0x040000, false},
    };
    for (bool withXcf : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.capture << (withXcf ? " xcf" : ""));
            SetUp();
            SetChainConfig(withXcf);
            ScriptCapture(0, IrLength());
            ScriptCapture(c.capture, DrLength());
            EXPECT_EQ(BoardIsAlive(), c.alive);
            EXPECT_TRUE(recording::Status.empty());
        }
    }
}

// This test uses no fixture, so it calls ResetBoardForTest itself. The start state is the 14/25
// chain with the XCF.
TEST(BoardChainConfig, LengthsStartAtTheTwoDeviceChain) {
    ResetBoardForTest();
    EXPECT_EQ(IrLength(), 14);
    EXPECT_EQ(DrLength(), 25);
    SetChainConfig(false);
    EXPECT_EQ(IrLength(), 6);
    EXPECT_EQ(DrLength(), 24);
    SetChainConfig(true);
    EXPECT_EQ(IrLength(), 14);
    EXPECT_EQ(DrLength(), 25);
}

}  // namespace
