// SPDX-License-Identifier: MIT
// The MPSSE command processor on the simulated board: scans reach the chain as the
// commands' edges put them there, bad commands are answered as the chip answers them,
// and the clock, the stalls and the round trips are as the chip has them.
#include "sim/mpsse/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "sim/mpsse/board_wires.h"
#include "sim/sim.h"
#include "tests/mpsse/mpsse_host.h"

namespace {

using namespace mpsse_test;
using sim::mpsse::Chip;
using sim::mpsse::Engine;

constexpr std::uint32_t kFpgaIdcode = 0x01414093;
constexpr std::uint32_t kXcfIdcode = 0x05045093;

class EngineOnBoard : public testing::Test {
  protected:
    EngineOnBoard()
        : board_(sim::MakeBoard("xcf", clock_)),
          wires_(*board_, 0x378),
          engine_(Chip::Ft2232H, wires_) {
        engine_.SetMpsse(true);
    }
    void SetUp() override { EXPECT_TRUE(Transact(engine_, kSetup).empty()); }

    // The whole chain's data register after a reset (the two IDCODEs), bit 0 first.
    std::vector<std::uint8_t> IdcodeBits(std::size_t count = 64) {
        Bytes out;
        ResetToIdle(out);
        Scan(out, false, std::vector<std::uint8_t>(count, 0));
        return ScanBits(Transact(engine_, out), count);
    }

    sim::InstantClock clock_;
    std::unique_ptr<sim::Board> board_;
    sim::mpsse::BoardWires wires_;
    Engine engine_;
};

TEST_F(EngineOnBoard, ReadsBothIdcodesAfterAReset) {
    const auto bits = IdcodeBits();
    EXPECT_EQ(ValueOf(bits, 0, 32), kFpgaIdcode);  // the FPGA is nearest TDO
    EXPECT_EQ(ValueOf(bits, 32, 32), kXcfIdcode);
}

// A command cut by the end of a USB write waits for its rest.
TEST_F(EngineOnBoard, CommandsCutAcrossWritesRunWhenWhole) {
    Bytes out;
    ResetToIdle(out);
    Scan(out, false, std::vector<std::uint8_t>(64, 0));
    for (const std::uint8_t byte : out) engine_.Write(&byte, 1);
    Bytes in(engine_.Pending());
    engine_.Read(in.data(), in.size());
    EXPECT_EQ(ValueOf(ScanBits(in, 64), 32, 32), kXcfIdcode);
}

// The XCF's IDCODE instruction (11111110) needs its last bit, a 1, from bit 7 of the TMS
// command that leaves Shift-IR.
TEST_F(EngineOnBoard, TheLastBitOfAScanGoesWithTmsAndTdiFromBit7) {
    Bytes out;
    ResetToIdle(out);
    std::vector<std::uint8_t> ir = BitsOf(0x3F, 6);  // the FPGA: BYPASS
    const auto xcf = BitsOf(0xFE, 8);                // the XCF: IDCODE
    ir.insert(ir.end(), xcf.begin(), xcf.end());
    Scan(out, true, ir);
    Scan(out, false, std::vector<std::uint8_t>(33, 0));
    const Bytes in = Transact(engine_, out);
    const Bytes dr(in.begin() + 3, in.end());  // after the IR scan's answers (1 + 1 + 1)
    const auto bits = ScanBits(dr, 33);
    EXPECT_EQ(bits[0], 0);  // the FPGA's bypass bit
    EXPECT_EQ(ValueOf(bits, 1, 32), kXcfIdcode);
}

// Through both BYPASS registers TDO repeats TDI two bits later. Data that changes on the
// rising edge reaches the target one bit late, as the target samples on that edge.
TEST_F(EngineOnBoard, DataEdgesDecideWhatTheTargetSamples) {
    struct Case {
        std::uint8_t byteOp;
        std::uint8_t bitOp;
        std::size_t delay;
    };
    for (const Case c : {Case{0x39, 0x3B, 2}, Case{0x3C, 0x3E, 3}}) {
        SCOPED_TRACE(c.byteOp);
        Bytes out;
        ResetToIdle(out);
        Scan(out, true, std::vector<std::uint8_t>(14, 1));
        const std::vector<std::uint8_t> pattern = BitsOf(0xB5E3C96A5ull, 37);
        Scan(out, false, pattern, c.byteOp, c.bitOp);
        const Bytes in = Transact(engine_, out);
        const auto bits = ScanBits(Bytes(in.begin() + 3, in.end()), pattern.size());
        for (std::size_t k = c.delay; k < pattern.size(); ++k) {
            ASSERT_EQ(bits[k], pattern[k - c.delay]) << "bit " << k;
        }
    }
}

// MSB-first commands put bit 7 on the wire first and read the first bit into bit 7.
TEST_F(EngineOnBoard, MsbFirstReadsTheFirstBitIntoBit7) {
    Bytes out;
    ResetToIdle(out);
    Tms(out, 0x01, 3);                                             // Shift-DR
    out.insert(out.end(), {0x20, 0x00, 0x00});                     // one byte in, MSB first
    out.insert(out.end(), {0x28, 0x00, 0x00});                     // the next, LSB first
    out.insert(out.end(), {0x22, 0x03});                           // four bits in, MSB first
    EXPECT_EQ(Transact(engine_, out), (Bytes{0xC9, 0x40, 0x08}));  // 0x93, 0x40, then 1000
}

TEST(EngineCommands, AnswersAsTheChipDoes) {
    struct Case {
        Chip chip;
        Bytes command;
        Bytes answer;
    };
    const Case cases[] = {
        {Chip::Ft2232H, {0xAA}, {0xFA, 0xAA}},  // the usual synchronisation
        {Chip::Ft2232H, {0xAB, 0x87}, {0xFA, 0xAB}},
        {Chip::Ft2232H, {0x00}, {0xFA, 0x00}},
        {Chip::Ft2232H, {0x30, 0x00}, {0xFA, 0x30, 0xFA, 0x00}},  // in and out on one edge
        {Chip::Ft2232H, {0x5B, 0x00}, {0xFA, 0x5B, 0xFA, 0x00}},  // TMS with TDI data
        {Chip::Ft2232H, {0x8A, 0x8B, 0x8C, 0x8D, 0x96, 0x97}, {}},
        {Chip::Ft2232H, {0x9E, 0x00, 0x00}, {0xFA, 0x9E, 0xFA, 0x00, 0xFA, 0x00}},
        {Chip::Ft232H, {0x9E, 0x00, 0x00}, {}},
        {Chip::Ft2232D, {0x8A}, {0xFA, 0x8A}},  // no high-speed commands
        {Chip::Ft2232D, {0x97, 0x8D}, {0xFA, 0x97, 0xFA, 0x8D}},
        {Chip::Ft2232H, {0xAA, 0x80, 0x08, 0x0B, 0x81}, {0xFA, 0xAA, 0xFC}},  // on after it
        {Chip::Ft2232H, {0x82, 0x30, 0x70, 0x83}, {0xBF}},  // high byte: inputs pulled up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << sim::mpsse::ChipName(c.chip) << " " << testing::PrintToString(c.command));
        sim::mpsse::NoWires wires;
        Engine engine(c.chip, wires);
        engine.SetMpsse(true);
        EXPECT_EQ(Transact(engine, c.command), c.answer);
        EXPECT_EQ(engine.Count().badCommands,
                  static_cast<std::uint64_t>(std::count(c.answer.begin(), c.answer.end(), 0xFA)));
    }
}

TEST(EngineCommands, OutsideMpsseModeTheBytesGoNowhere) {
    sim::mpsse::NoWires wires;
    Engine engine(Chip::Ft2232H, wires);
    EXPECT_TRUE(Transact(engine, {0xAA, 0x81}).empty());
    engine.SetMpsse(true);
    EXPECT_EQ(Transact(engine, {0xAA}), (Bytes{0xFA, 0xAA}));
    engine.SetMpsse(false);
    EXPECT_TRUE(Transact(engine, {0xAA}).empty());
}

TEST_F(EngineOnBoard, LoopbackReturnsTdiAndOffReturnsTheBoard) {
    Bytes out = {0x84};
    ResetToIdle(out);  // Run-Test/Idle: TDO is not driven and reads high
    out.insert(out.end(), {0x39, 0x01, 0x00, 0x5A, 0xC3, 0x85, 0x39, 0x01, 0x00, 0x5A, 0xC3});
    EXPECT_EQ(Transact(engine_, out), (Bytes{0x5A, 0xC3, 0xFF, 0xFF}));
}

// Without TCK as an output no edge reaches the target, whose TAP stays in
// Test-Logic-Reset with TDO undriven.
TEST_F(EngineOnBoard, ATckThatIsNoOutputClocksNothing) {
    EXPECT_TRUE(Transact(engine_, {0x80, 0x08, 0x0A}).empty());
    const auto bits = IdcodeBits();
    EXPECT_EQ(ValueOf(bits, 0, 64), ~0ull);
}

TEST(EngineClock, TckFromTheDivisorAndDivideBy5) {
    struct Case {
        Chip chip;
        Bytes setup;
        double hz;
    };
    const Case cases[] = {
        {Chip::Ft2232H, {0x86, 0x00, 0x00}, 6e6},  // divide-by-5 on from power-up
        {Chip::Ft2232H, {0x8A, 0x86, 0x00, 0x00}, 30e6},
        {Chip::Ft2232H, {0x8A, 0x86, 0x01, 0x00}, 15e6},
        {Chip::Ft232H, {0x8A, 0x8B, 0x86, 0x01, 0x00}, 3e6},
        {Chip::Ft2232D, {0x86, 0x00, 0x00}, 6e6},
        {Chip::Ft2232D, {0x86, 0xFF, 0xFF}, 12e6 / 131072},
    };
    for (const Case& c : cases) {
        sim::mpsse::NoWires wires;
        Engine engine(c.chip, wires);
        engine.SetMpsse(true);
        Transact(engine, c.setup);
        EXPECT_DOUBLE_EQ(engine.TckHz(), c.hz) << testing::PrintToString(c.setup);
    }
}

TEST(EngineClock, ShiftingTimeCountsTckPeriodsAndThreePhaseTakesHalfAgainAsLong) {
    sim::mpsse::NoWires wires;
    Engine engine(Chip::Ft2232H, wires);
    engine.SetMpsse(true);
    Transact(engine, {0x80, 0x08, 0x0B, 0x8A, 0x86, 0x02, 0x00});  // 10 MHz
    Transact(engine, {0x19, 0x00, 0x00, 0xFF, 0x8E, 0x01});        // 8 + 2 cycles
    EXPECT_EQ(engine.Count().tckCycles, 10u);
    EXPECT_EQ(engine.Count().shiftNs, 1000u);
    Transact(engine, {0x8C, 0x8F, 0x00, 0x00});  // 8 cycles of 150 ns
    EXPECT_EQ(engine.Count().tckCycles, 18u);
    EXPECT_EQ(engine.Count().shiftNs, 2200u);
}

// A wait nothing ends stops the processor until the commands are purged: GPIOL1 is
// pulled high here, and no return clock answers adaptive clocking.
TEST(EngineStall, AWaitThatNeverEndsHoldsEverythingAfterItUntilAPurge) {
    struct Case {
        Bytes wait;
        bool stalls;
    };
    const Case cases[] = {
        {{0x88}, false},
        {{0x89}, true},
        {{0x94}, false},
        {{0x95}, true},
        {{0x9C, 0x00, 0x00}, false},
        {{0x96, 0x8E, 0x00}, true},
        {{0x96, 0x19, 0x00, 0x00, 0xAB}, true},
        {{0x96, 0x97, 0x8E, 0x00}, false},
        {{0x80, 0x00, 0x20, 0x88}, true},  // GPIOL1 driven low
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.wait));
        sim::mpsse::NoWires wires;
        Engine engine(Chip::Ft2232H, wires);
        engine.SetMpsse(true);
        Bytes out = c.wait;
        out.push_back(0xAA);
        const Bytes in = Transact(engine, out);
        EXPECT_EQ(engine.Stalled(), c.stalls);
        EXPECT_EQ(in.empty(), c.stalls);
        engine.PurgeCommands();
        EXPECT_FALSE(engine.Stalled());
        EXPECT_EQ(Transact(engine, {0xAA}), (Bytes{0xFA, 0xAA}));
    }
}

TEST_F(EngineOnBoard, CountsRoundTripsAndAnswersLeftForTheLatencyTimer) {
    Bytes scan;
    ResetToIdle(scan);
    Scan(scan, false, std::vector<std::uint8_t>(64, 0));
    Bytes flushed = scan;
    flushed.push_back(0x87);

    Transact(engine_, flushed);  // one write, one read
    EXPECT_EQ(engine_.Count().roundTrips, 1u);
    EXPECT_EQ(engine_.Count().unflushedReads, 0u);

    // Two writes, the answer taken in two reads: still one round trip.
    engine_.Write(scan.data(), 10);
    engine_.Write(flushed.data() + 10, flushed.size() - 10);
    std::uint8_t half[5];
    EXPECT_EQ(engine_.Read(half, 5), 5u);
    EXPECT_EQ(Transact(engine_, {}).size(), 4u);
    EXPECT_EQ(engine_.Count().roundTrips, 2u);

    Transact(engine_, scan);  // no Send Immediate
    EXPECT_EQ(engine_.Count().roundTrips, 3u);
    EXPECT_EQ(engine_.Count().unflushedReads, 1u);

    Transact(engine_, {0x87});  // nothing to send, and nothing read: no round trip
    EXPECT_EQ(engine_.Count().idleFlushes, 1u);
    EXPECT_EQ(engine_.Count().roundTrips, 3u);
    EXPECT_EQ(engine_.Count().bytesRead, 27u);
}

}  // namespace
