// SPDX-License-Identifier: MIT
// Every board model as the pins show it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sim/sim.h"
#include "tests/sim/cable.h"

namespace {

struct CaptureCase {
    const char* model;
    // Each case is a board model and the word its chain returns when 32 ones are shifted through
    // the instruction registers after a reset.
    std::uint32_t capture;  // 32-bit IR scan of all ones after a reset
};

// FPGA capture in bits 0..5 (DONE in bit 5, then 10001), the flash's 00000001 in bits
// 6..13 when present, then the ones shifted in.
const CaptureCase kCaptures[] = {
    {"xcf", 0xFFFFC071},         {"fpga", 0xFFFFFFF1},   {"blank", 0xFFFFC051},
    {"otherdesign", 0xFFFFC071}, {"empty", 0xFFFFFFFF},  {"tdo-low", 0x00000000},
    {"hang", 0xFFFFC071},        {"unplug", 0xFFFFC071}, {"unplug:0", 0xFFFFC071},
};

// For each listed model, the cable is brought to Run-Test/Idle and 32 ones are shifted through the
// instruction path; what comes back on TDO is compared whole. "blank" is 0xFFFFC051 where "xcf" is
// 0xFFFFC071: the low six bits are 010001 rather than 110001, so only the DONE bit differs, and
// bits 6..13 read 00000001 in both.
TEST(Models, InstructionCaptures) {
    for (const CaptureCase& c : kCaptures) {
        sim::InstantClock clock;
        auto board = sim::MakeBoard(c.model, clock);
        // ASSERT stops the loop, so a model in the table that fails to build ends the test rather
        // than dereferencing null.
        ASSERT_NE(board, nullptr) << c.model;
        simtest::Cable cable(*board);
        cable.GoIdle();
        EXPECT_EQ(cable.Ir(0xFFFFFFFF, 32), c.capture) << c.model;
    }
}

// The first listed model must be the default. A name seen twice makes set::insert return false, so
// the expectation fails.
TEST(Models, NamesAndTheDefault) {
    const auto& models = sim::Models();
    ASSERT_FALSE(models.empty());
    EXPECT_EQ(models.front().name, sim::DefaultModel);
    std::set<std::string> names;
    sim::InstantClock clock;
    for (const auto& m : models) {
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        EXPECT_FALSE(m.description.empty()) << m.name;
        EXPECT_NE(sim::MakeBoard(m.name, clock), nullptr) << m.name;
    }
    // These must all be refused: names are case-sensitive, and a space anywhere is rejected. An
    // unplug count must be plain decimal digits, with no sign and no trailing text, and small
    // enough to parse; the 20-digit count is too large.
    for (const char* bad : {"", "XCF", "nope", "unplug:", "unplug:-1", "unplug:x", "unplug:3x",
                            "unplug: 3", "unplug:99999999999999999999", "xcf "}) {
        EXPECT_EQ(sim::MakeBoard(bad, clock), nullptr) << '"' << bad << '"';
    }
    EXPECT_NE(sim::MakeBoard("unplug:12", clock), nullptr);
}

// Writing zero to the data register changes nothing. Every listed port reads 0xFF, including ports
// outside the 0x378 block.
TEST(Models, EmptySocketReadsAllOnesEverywhere) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("empty", clock);
    board->Write(0x378, 0x00);
    for (std::uint16_t port : {0x378, 0x379, 0x37A, 0x278, 0x3BC}) {
        EXPECT_EQ(board->Read(port), 0xFF) << std::hex << port;
    }
}

// With TDO held low, 64 ones shifted through the data path come back as zero, and the status
// register reads 0x6F.
TEST(Models, TdoLowReadsZeroWhateverIsShifted) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("tdo-low", clock);
    simtest::Cable cable(*board);
    cable.GoIdle();
    EXPECT_EQ(cable.Dr(0xFFFFFFFFFFFFFFFF, 64), 0u);
    EXPECT_EQ(board->Read(0x379), 0x6F);
}

TEST(Models, OtherDesignAnswersWithoutTheSignature) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("otherdesign", clock);
    simtest::Cable cable(*board);
    simtest::User1Host host(cable, true);
    cable.GoIdle();
    host.SelectUser1();
    // For none of these command words may the reply carry 0x5 in bits 16..18, the pattern the hang
    // test expects under mask 0x70000.
    for (std::uint32_t word : {0x000000u, 0x100000u, 0x40000u, 0x80007Fu, 0u}) {
        EXPECT_NE(host.Word(word) & 0x70000, 0x50000u) << std::hex << word;
    }
}

// On a stepped clock, a minute passes with the test-frame pass started and WaitDone(50) still
// returns -1. A later start with code 9 still shows 0x5 in bits 16..18 and bit 23 set.
TEST(Models, HangKeepsBusyAndSignature) {
    sim::SteppedClock clock;
    auto board = sim::MakeBoard("hang", clock);
    simtest::Cable cable(*board);
    simtest::User1Host host(cable, true);
    cable.GoIdle();
    host.Start(-1);
    clock.Advance(60'000'000'000);  // a minute
    EXPECT_EQ(host.WaitDone(50), -1);
    host.Start(9);
    EXPECT_EQ(host.Word(0) & 0xF70000, 0x850000u);
}

// "unplug:N" runs N transforms normally, and the start after them finds the cable gone. Bare
// "unplug" acts as five frames.
TEST(Models, UnplugAfterNFramesBecomesAnEmptySocket) {
    struct Case {
        const char* model;
        int frames;  // transforms that run before the cable goes
    };
    for (const Case c : {Case{"unplug:2", 2}, Case{"unplug:0", 0}, Case{"unplug", 5}}) {
        SCOPED_TRACE(c.model);
        sim::InstantClock clock;
        auto board = sim::MakeBoard(c.model, clock);
        simtest::Cable cable(*board);
        simtest::User1Host host(cable, true);
        cable.GoIdle();
        for (int frame = 0; frame < c.frames; ++frame) {
            // Test-frame passes (-1) alternate with code 9, so both kinds of start count toward N.
            host.Start(frame % 2 == 0 ? -1 : 9);
            EXPECT_EQ(host.WaitDone(), 1) << frame;
            // Bit 4 of the status register is left out of the comparison, so only the other seven
            // bits must read as 0x6F.
            EXPECT_EQ(board->Read(0x379) & ~0x10, 0x6F);
        }
        host.Start(-1);
        EXPECT_EQ(board->Read(0x378), 0xFF);
        EXPECT_EQ(board->Read(0x379), 0xFF);
        std::uint16_t words[4];
        host.ReadBlock(1, 0, words, 4);
        for (std::uint16_t w : words) EXPECT_EQ(w, 0xFFFF);
        cable.GoIdle();
        // A fresh GoIdle after the unplug still captures all ones, so the board does not return.
        EXPECT_EQ(cable.Ir(0, 32), 0xFFFFFFFFu) << "it stays away";
    }
}

}  // namespace
