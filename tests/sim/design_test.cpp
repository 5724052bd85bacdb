// SPDX-License-Identifier: MIT
// The FFT design's register contract, driven through USER1 from the pins.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sim/port_board.h"
#include "tests/sim/cable.h"

namespace {

// The value of bits 16..18 of a captured status word when the design is present; tests compare s &
// 0x70000 against it.
constexpr std::uint32_t kSignature = 0x50000;
// Bit 23 of the status word, set while a transform or an ADC frame is running.
constexpr std::uint32_t kBusy = 0x800000;

// A linear congruential sequence whose arithmetic wraps modulo 2^32, keeping bits 16..31 of each
// state. For seed 1 the first state is 1103527590, so the first word is 16838 (0x41C6). Each seed
// gives a repeatable and distinct sequence.
std::vector<std::uint16_t> Pattern(int count, std::uint32_t seed) {
    std::vector<std::uint16_t> v(count);
    for (auto& w : v) {
        seed = seed * 1103515245u + 12345u;
        w = static_cast<std::uint16_t>(seed >> 16);
    }
    return v;
}

class RoundTrip : public testing::TestWithParam<bool> {};

// All three memories are written before any is read back, so a write that lands in the wrong
// memory shows up as a mismatch.
TEST_P(RoundTrip, EveryMemoryKeepsWhatWasWritten) {
    const bool withXcf = GetParam();
    sim::InstantClock clock;
    auto board = sim::MakeBoard(withXcf ? "xcf" : "fpga", clock);
    simtest::Cable cable(*board);
    simtest::User1Host host(cable, withXcf);
    cable.GoIdle();
    const auto coef = Pattern(1024, 1);
    const auto input = Pattern(1024, 2);
    const auto output = Pattern(512, 3);
    host.WriteBlock(3, 0, coef.data(), 1024);
    host.WriteBlock(0, 0, input.data(), 1024);
    host.WriteBlock(1, 0, output.data(), 512);
    std::vector<std::uint16_t> back(1024);
    host.ReadBlock(3, 0, back.data(), 1024);
    EXPECT_EQ(back, coef);
    host.ReadBlock(0, 0, back.data(), 1024);
    EXPECT_EQ(back, input);
    // ReadBlock fills only count words, so back is shrunk to 512 so that it compares equal to
    // output.
    back.resize(512);
    host.ReadBlock(1, 0, back.data(), 512);
    EXPECT_EQ(back, output);
    // Words with the sign bit set come back without touching bits 16..23.
    const std::uint16_t negative[] = {0x8000, 0xFFFF};
    host.WriteBlock(0, 700, negative, 2);
    std::uint16_t two[2];
    host.ReadBlock(0, 700, two, 2);
    EXPECT_EQ(two[0], 0x8000);
    EXPECT_EQ(two[1], 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Chains, RoundTrip, testing::Bool(),
                         [](const auto& info) { return info.param ? "xcf" : "fpga"; });

class StatusWord : public testing::Test {
  protected:
    // Coefficient memory (select 3) is filled with 0xC000 + i, so every word read back names its
    // own address. USER1 is then left selected, so tests can call Word directly.
    StatusWord() : board(sim::MakeBoard("xcf", clock)), cable(*board), host(cable, true) {
        cable.GoIdle();
        std::vector<std::uint16_t> words(1024);
        for (int i = 0; i < 1024; ++i) words[i] = static_cast<std::uint16_t>(0xC000 + i);
        host.WriteBlock(3, 0, words.data(), 1024);
        host.SelectUser1();
    }
    sim::SteppedClock clock;
    std::unique_ptr<sim::Board> board;
    simtest::Cable cable;
    simtest::User1Host host;
};

TEST_F(StatusWord, CaptureAfterSetAddressShowsThatWordAndReadsAdvance) {
    // 0x100000 is the set-address command and 3 * 0x10000 is select 3, the same word SetAddress(3,
    // 100) builds.
    host.Word(0x130000 + 100);  // MEM_COEF, address 100
    // A scan captures the status from before its own command, so this read shows word 100 and the
    // next read shows 101.
    EXPECT_EQ(host.Word(0x40000), kSignature | (0xC000 + 100));
    EXPECT_EQ(host.Word(0x40000), kSignature | (0xC000 + 101));
    // A status read (no command) does not advance.
    EXPECT_EQ(host.Word(0), kSignature | (0xC000 + 102));
    EXPECT_EQ(host.Word(0), kSignature | (0xC000 + 102));
    // The signature shows whatever the previous scan carried.
    EXPECT_EQ(host.Word(0xFFFFFF & ~0x800000u) & 0x70000, kSignature);
}

TEST_F(StatusWord, WritesAdvanceAndAddressesWrap) {
    // The write goes to 1023; the counter then wraps, so the next status shows address 0's fixture
    // word.
    host.Word(0x130000 + 1023);
    host.Word(0x80000 + 0x1111);  // address 1023, then wraps to 0
    EXPECT_EQ(host.Word(0) & 0xFFFF, 0xC000u) << "the address counter wraps to 0";
    host.Word(0x130000 + 1023);
    EXPECT_EQ(host.Word(0) & 0xFFFF, 0x1111u);
}

TEST_F(StatusWord, OutputMemoryRepeatsAboveItsSizeAndSelectTwoIsEmpty) {
    // Address 512 + 5 in the 512-word output memory reads back the word written at 5.
    host.Word(0x110000 + 5);
    host.Word(0x80000 + 0x2222);
    host.Word(0x110000 + 512 + 5);
    EXPECT_EQ(host.Word(0) & 0xFFFF, 0x2222u);
    host.Word(0x120000 + 5);
    host.Word(0x80000 + 0x3333);  // lost: select 2 decodes to no memory
    host.Word(0x120000 + 5);
    // With select 2 the captured data bits are zero, leaving only the signature.
    EXPECT_EQ(host.Word(0), kSignature);
    // The lost write must not appear at address 5 of any real memory.
    for (int mem : {0, 1, 3}) {
        host.Word(0x100000 + mem * 0x10000 + 5);
        EXPECT_NE(host.Word(0) & 0xFFFF, 0x3333u) << mem;
    }
}

TEST_F(StatusWord, MemoriesSurviveATapResetAndANewSession) {
    // The words checked here were written by the fixture's constructor, before this reset.
    cable.GoIdle();  // what a Stop and a new Start do to the chain
    simtest::User1Host again(cable, true);
    std::array<std::uint16_t, 3> back{};
    again.ReadBlock(3, 1021, back.data(), 3);
    EXPECT_EQ(back, (std::array<std::uint16_t, 3>{0xC000 + 1021, 0xC000 + 1022, 0xC000 + 1023}));
}

// Busy timing on a clock that barely moves per access and is stepped by hand between
// status reads, so the edge is seen to within a microsecond.
TEST(BusyTiming, AdcFrameKeepsBusyFor512SamplePeriods) {
    struct Case {
        int code;
        std::int64_t frameNs;  // 512 samples at 100 kHz / (code + 1)
    };
    // frameNs is 512 * 10,000 ns * (code + 1). For code 9 that is 512 * 100,000 ns = 51,200,000
    // ns.
    for (const Case c : {Case{0, 5'120'000}, Case{9, 51'200'000}, Case{99, 512'000'000}}) {
        sim::SteppedClock clock(1);
        auto board = sim::MakeBoard("xcf", clock);
        simtest::Cable cable(*board);
        simtest::User1Host host(cable, true);
        cable.GoIdle();
        host.SelectUser1();
        host.Word(0xA00000 + c.code);
        const std::int64_t started = clock.NowNs();
        std::int64_t lastBusy = 0;
        for (;;) {
            const std::uint32_t s = host.Word(0);
            ASSERT_EQ(s & 0x70000, kSignature);
            if (!(s & kBusy)) break;
            // Polls are 1000 ns apart, so the busy edge lies between lastBusy and firstDone.
            lastBusy = clock.NowNs() - started;
            ASSERT_LT(lastBusy, 2 * c.frameNs) << "busy never cleared";
            clock.Advance(1000);
        }
        const std::int64_t firstDone = clock.NowNs() - started;
        EXPECT_LE(lastBusy, c.frameNs) << c.code;
        EXPECT_GE(firstDone, c.frameNs) << c.code;
        // The limit allows one 1000 ns step past the frame, plus the small advance the scans make
        // themselves.
        EXPECT_LT(firstDone, c.frameNs + 1200) << c.code;
    }
}

TEST_F(StatusWord, MemoryTransformFinishesWithinAFewPolls) {
    // Start(-1) sends the start word 0x80007F.
    host.Start(-1);
    EXPECT_EQ(host.Word(0) & kBusy, kBusy) << "busy from the update of the start word";
    host.Word(0x80007F);  // a start while busy is ignored
    int polls = 0;
    while (host.Word(0) & kBusy) ASSERT_LT(++polls, 3);
    // WaitDone spends one scan on a discarded capture, so a design that is already idle returns on
    // its first poll.
    EXPECT_EQ(host.WaitDone(), 1);
}

}  // namespace
