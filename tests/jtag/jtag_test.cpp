// SPDX-License-Identifier: MIT
#include "jtag/jtag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "tests/jtag/recording_port.h"
#include "tests/jtag/tap_decoder.h"

namespace {

using recording::Access;

class JtagTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        ResetJtagForTest();
        recording::Install();
    }
    void TearDown() override { ResetPortForTest(); }

    // Selects 0x378 (data register reading 0) and forgets that read.
    static void SelectClean() {
        SelectParallelPort(0x378);
        recording::Log.clear();
    }

    static tapdecode::Decoder Decode(tapdecode::State from = tapdecode::State::Reset) {
        tapdecode::Decoder d;
        if (from == tapdecode::State::Idle) {
            for (std::uint8_t w : {0x10, 0x12, 0x10}) d.Write(w);  // one clock, TMS low
        }
        for (std::uint8_t w : recording::Writes()) d.Write(w);
        return d;
    }
};

TEST_F(JtagTest, TapResetMakesElevenWritesWithTmsHigh) {
    SelectClean();
    TapReset();
    std::vector<Access> expected{{'w', 0x378, 0x14}};
    for (int i = 0; i < 5; ++i) {
        expected.push_back({'w', 0x378, 0x16});
        expected.push_back({'w', 0x378, 0x14});
    }
    EXPECT_EQ(recording::Log, expected);
    EXPECT_FALSE(TapIdleForTest());
}

TEST_F(JtagTest, SelectAndResetOnTheDummyBackEndPrintExactLines) {
    ResetPortForTest();  // the logging dummy
    testing::internal::CaptureStdout();
    SelectParallelPort(0x378);
    TapReset();
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected = "dummy input addr 378\n";
    expected += "dummy output addr 378 data 14\n";
    for (int i = 0; i < 5; ++i) {
        expected += "dummy output addr 378 data 16\n";
        expected += "dummy output addr 378 data 14\n";
    }
    EXPECT_EQ(out, expected);
}

TEST_F(JtagTest, SelectKeepsUpperBitsAndForcesHeldLevels) {
    recording::DataReadback = 0xFF;
    SelectParallelPort(0x378);
    EXPECT_EQ(OutputShadowForTest(), 0xF7);
    ASSERT_EQ(recording::Log, (std::vector<Access>{{'r', 0x378, 0xFF}}));  // nothing written
    SetTms(0);
    EXPECT_EQ(recording::Log.back(), (Access{'w', 0x378, 0xF3}));

    // Status register is base + 1, computed in 16 bits; another base reads its own register.
    ResetJtagForTest();
    recording::Install();
    recording::Base = 0x3BC;
    recording::StatusDefault = 0x10;
    SelectParallelPort(0x3BC);
    EXPECT_EQ(ReadTdo(), 1);
    EXPECT_EQ(recording::Log.back(), (Access{'r', 0x3BD, 0x10}));
}

TEST_F(JtagTest, SetTdiWritesOnlyWhenTheLevelChanges) {
    SelectClean();
    SetTdi(1);
    SetTdi(1);
    SetTdi(2);  // compared as a whole integer: a different non-zero level writes again
    SetTdi(0);
    SetTdi(2);
    EXPECT_EQ(recording::Writes(), (std::vector<std::uint8_t>{0x11, 0x11, 0x10, 0x11}));
    // SetTms writes even when the bit does not change.
    SetTms(0);
    SetTms(0);
    EXPECT_EQ(recording::Writes().size(), 6u);
}

TEST_F(JtagTest, SelectingAnotherPortMakesTheNextTdiLevelReachTheRegister) {
    // The level last driven on 0x278 says nothing about what 0x378's register holds: the
    // first SetTdi after a selection writes whatever level it drives, or the board would
    // see the register's old level.
    const struct {
        int drivenBefore;
        std::uint8_t registerHolds;
        int level;
        std::uint8_t written;
    } cases[] = {
        {1, 0x10, 1, 0x11},  // register holds TDI low, the first bit is 1
        {0, 0x11, 0, 0x10},  // register holds TDI high, the first bit is 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ResetJtagForTest();
        recording::Install();
        SelectParallelPort(0x278);
        SetTdi(c.drivenBefore);
        recording::DataReadback = c.registerHolds;
        SelectParallelPort(0x378);
        recording::Log.clear();
        SetTdi(c.level);
        EXPECT_EQ(recording::Log, (std::vector<Access>{{'w', 0x378, c.written}}));
    }
}

TEST_F(JtagTest, ReadTdoTestsStatusBit4Only) {
    SelectClean();
    recording::Status = {0xEF, 0x10, 0x00, 0xFF};
    EXPECT_EQ(ReadTdo(), 0);
    EXPECT_EQ(ReadTdo(), 1);
    EXPECT_EQ(ReadTdo(), 0);
    EXPECT_EQ(ReadTdo(), 1);
}

TEST_F(JtagTest, OneBitShiftDrFromIdleMakesTheExactSequence) {
    SelectClean();
    TapGoIdle();
    recording::Log.clear();
    recording::Status = {0x10};
    const std::uint8_t bits[1] = {1};
    std::uint8_t captured[1] = {7};
    ShiftDr(bits, captured, 1);
    const std::vector<Access> expected{
        {'w', 0x378, 0x14}, {'w', 0x378, 0x16}, {'w', 0x378, 0x14},  // TMS 1, pulse
        {'w', 0x378, 0x10}, {'w', 0x378, 0x12}, {'w', 0x378, 0x10},  // TMS 0, pulse
        {'w', 0x378, 0x10}, {'w', 0x378, 0x12}, {'w', 0x378, 0x10},  // TMS 0, pulse
        {'w', 0x378, 0x14}, {'w', 0x378, 0x15},                      // TMS 1, TDI 1
        {'r', 0x379, 0x10}, {'w', 0x378, 0x17}, {'w', 0x378, 0x15},  // TDO, pulse
        {'w', 0x378, 0x15}, {'w', 0x378, 0x17}, {'w', 0x378, 0x15},  // TMS 1, pulse
        {'w', 0x378, 0x11}, {'w', 0x378, 0x13}, {'w', 0x378, 0x11},  // TMS 0, pulse
    };
    EXPECT_EQ(recording::Log, expected);
    EXPECT_EQ(captured[0], 1);
    EXPECT_TRUE(TapIdleForTest());
}

// Scans checked through a TAP that follows the writes: the TMS path, the bits that reach
// the shift register, the captures in order, and TDO sampled before each shifting edge.
TEST_F(JtagTest, ScansWalkTheTapAndShiftEveryBit) {
    struct Case {
        const char* name;
        bool instruction;
        bool fromReset;
        std::vector<std::uint8_t> bits;
    };
    const Case cases[] = {
        {"IR after reset runs TapGoIdle first", true, true, {1, 0, 1, 1, 0}},
        {"DR after reset", false, true, {0, 0, 1}},
        {"IR from idle", true, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"DR from idle, 25 bits", false, false, std::vector<std::uint8_t>(25, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJtagForTest();
        recording::Install();
        SelectClean();
        if (c.fromReset) {
            TapReset();
        } else {
            TapGoIdle();
        }
        recording::Log.clear();
        const int n = static_cast<int>(c.bits.size());
        // TDO alternates 1, 0, 1, 0 ... over the scan's reads.
        for (int i = 0; i < n; ++i) recording::Status.push_back(i % 2 == 0 ? 0x10 : 0xEF);
        std::vector<std::uint8_t> captured(n, 9);
        if (c.instruction) {
            ShiftIr(c.bits.data(), captured.data(), n);
        } else {
            ShiftDr(c.bits.data(), captured.data(), n);
        }
        tapdecode::Decoder d =
            Decode(c.fromReset ? tapdecode::State::Reset : tapdecode::State::Idle);
        std::vector<std::uint8_t> tms;
        if (c.fromReset) tms = {1, 1, 1, 1, 1, 0};  // TapGoIdle
        tms.push_back(1);
        if (c.instruction) tms.push_back(1);
        tms.insert(tms.end(), {0, 0});
        for (int i = 0; i < n; ++i) tms.push_back(i == n - 1 ? 1 : 0);
        tms.insert(tms.end(), {1, 0});
        const auto& seen = d.tms();
        // Decode() adds one edge of its own when starting from Idle.
        EXPECT_EQ(std::vector<std::uint8_t>(seen.end() - static_cast<long>(tms.size()), seen.end()),
                  tms);
        EXPECT_EQ(static_cast<int>(tms.size()),
                  n + (c.instruction ? 6 : 5) + (c.fromReset ? 6 : 0));
        ASSERT_EQ(d.scans().size(), 1u);
        EXPECT_EQ(d.scans()[0].instruction, c.instruction);
        EXPECT_EQ(d.scans()[0].bits, c.bits);
        EXPECT_EQ(d.state(), tapdecode::State::Idle);
        for (int i = 0; i < n; ++i) EXPECT_EQ(captured[i], i % 2 == 0 ? 1 : 0) << i;
        // Every status read happens with TCK low and before the edge of its bit.
        int reads = 0;
        std::uint8_t last = 0;
        for (const Access& a : recording::Log) {
            if (a.kind == 'r') {
                ++reads;
                EXPECT_EQ(last & 0x02, 0);
            } else {
                last = a.data;
            }
        }
        EXPECT_EQ(reads, n);
        EXPECT_TRUE(TapIdleForTest());
    }
}

TEST_F(JtagTest, FastTwoBitScanFromIdleMakesOneWritePerEdge) {
    SelectClean();
    TapGoIdle();
    recording::Log.clear();
    recording::Status = {0x10, 0x00};
    const std::uint8_t bits[2] = {1, 0};
    std::uint8_t captured[2] = {7, 7};
    ShiftDrFast(bits, captured, 2);
    const std::vector<Access> expected{
        {'w', 0x378, 0x14}, {'w', 0x378, 0x16},                      // Select-DR-Scan
        {'w', 0x378, 0x10}, {'w', 0x378, 0x12},                      // Capture-DR
        {'w', 0x378, 0x10}, {'w', 0x378, 0x12},                      // Shift-DR
        {'w', 0x378, 0x11}, {'r', 0x379, 0x10}, {'w', 0x378, 0x13},  // bit 0: TDI 1
        {'w', 0x378, 0x14}, {'r', 0x379, 0x00}, {'w', 0x378, 0x16},  // bit 1, TMS 1: Exit1
        {'w', 0x378, 0x14}, {'w', 0x378, 0x16},                      // Update-DR
        {'w', 0x378, 0x10}, {'w', 0x378, 0x12},                      // Run-Test/Idle
        {'w', 0x378, 0x10},                                          // TCK left low
    };
    EXPECT_EQ(recording::Log, expected);
    EXPECT_EQ(captured[0], 1);
    EXPECT_EQ(captured[1], 0);
    EXPECT_TRUE(TapIdleForTest());
}

// The fast scan through a TAP that follows the writes, with and without a capture, and an
// ordinary scan after it: the pins' levels (TDI above all) are what the driver believes.
TEST_F(JtagTest, FastScansShiftEveryBitAndLeaveThePinsKnown) {
    struct Case {
        const char* name;
        bool fromReset;
        bool capture;
        std::vector<std::uint8_t> bits;
        int readFrom = 0;  // TDO read for these bits only
        int readTo = 1 << 30;
    };
    std::vector<std::uint8_t> longBits(4000);
    for (std::size_t i = 0; i < longBits.size(); ++i) longBits[i] = (i * 7 / 3) % 2;
    const Case cases[] = {
        {"one bit after reset", true, true, {1}},
        {"alternating, from idle", false, true, {1, 0, 1, 0, 1, 1, 0, 0, 1}},
        {"long, no capture", false, false, longBits},
        {"ending on TDI high", false, true, {0, 0, 1}},
        {"TDO read for bits 2 to 4 only", false, true, {1, 1, 0, 0, 1, 0, 1}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetJtagForTest();
        recording::Install();
        SelectClean();
        if (c.fromReset) {
            TapReset();
        } else {
            TapGoIdle();
        }
        recording::Log.clear();
        const int n = static_cast<int>(c.bits.size());
        // From idle, an ordinary scan first leaves the driver's TDI level at the opposite
        // of the fast scan's last bit, which the scan after the fast one then drives.
        const std::uint8_t flip = static_cast<std::uint8_t>(1 - c.bits.back());
        std::vector<std::vector<std::uint8_t>> scans;
        std::uint8_t scratch[3];
        if (!c.fromReset) {
            ShiftDr(&flip, scratch, 1);
            scans.push_back({flip});
        }
        const std::size_t from = recording::Log.size();
        // TDO reads 1 at every third read.
        for (int i = 0; i < n; ++i) recording::Status.push_back(i % 3 == 0 ? 0x10 : 0xEF);
        std::vector<std::uint8_t> captured(n, 9);
        ShiftDrFast(c.bits.data(), c.capture ? captured.data() : nullptr, n, c.readFrom, c.readTo);
        const int readTo = std::min(n, c.readTo);
        scans.push_back(c.bits);
        int reads = 0;
        int writes = 0;
        std::uint8_t last = 0;
        for (std::size_t k = from; k < recording::Log.size(); ++k) {
            const Access& a = recording::Log[k];
            if (a.kind == 'r') {
                ++reads;
                EXPECT_EQ(last & 0x02, 0);  // TDO sampled with TCK low
            } else {
                ++writes;
                last = a.data;
            }
        }
        EXPECT_EQ(reads, c.capture ? readTo - c.readFrom : 0);
        // Two writes a clock and one to leave TCK low; TapGoIdle first after a reset.
        EXPECT_EQ(writes, 2 * (n + 5) + 1 + (c.fromReset ? 14 : 0));
        EXPECT_EQ(last & 0x02, 0);
        for (int i = 0; i < n; ++i) {
            const bool read = c.capture && i >= c.readFrom && i < readTo;
            EXPECT_EQ(captured[i], read ? ((i - c.readFrom) % 3 == 0) : 9) << i;
        }

        const std::uint8_t after[3] = {flip, 1, 0};
        ShiftDr(after, scratch, 3);
        scans.push_back({after, after + 3});
        const tapdecode::Decoder d =
            Decode(c.fromReset ? tapdecode::State::Reset : tapdecode::State::Idle);
        ASSERT_EQ(d.scans().size(), scans.size());
        for (std::size_t k = 0; k < scans.size(); ++k) {
            EXPECT_FALSE(d.scans()[k].instruction);
            EXPECT_EQ(d.scans()[k].bits, scans[k]) << k;
        }
        EXPECT_EQ(d.state(), tapdecode::State::Idle);
        EXPECT_EQ(OutputShadowForTest() & 0x06, 0);  // TCK and TMS low in Run-Test/Idle
    }
}

TEST_F(JtagTest, ScanOfNoBitsLeavesTheTapAlone) {
    SelectClean();
    std::uint8_t bits[1] = {1};
    std::uint8_t captured[1] = {7};
    ShiftIr(bits, captured, 0);
    ShiftDr(bits, captured, -3);
    ShiftDrFast(bits, captured, 0);
    EXPECT_TRUE(recording::Log.empty());
    EXPECT_EQ(captured[0], 7);
    EXPECT_FALSE(TapIdleForTest());
}

// The driver's accesses take the port layer's path: with the trace on, every access
// that reaches the back-end is echoed, in order.
// A data scan in parts reaches the port as exactly the accesses of the same scan made at
// once, and goes on from where the TAP is with start-up style idle clocks.
TEST_F(JtagTest, AScanInPartsIsTheWholeScanAndIdleClocksStayInRunTestIdle) {
    std::vector<std::uint8_t> bits(100);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<std::uint8_t>((i * 7 / 3) & 1);
    std::vector<std::uint8_t> cap(bits.size());
    recording::StatusDefault = 0x10;  // TDO high

    SelectClean();
    TapGoIdle();
    ShiftDr(bits.data(), cap.data(), 100);
    const std::vector<Access> whole = recording::Log;

    ResetJtagForTest();
    recording::Install();
    recording::StatusDefault = 0x10;
    SelectClean();
    TapGoIdle();
    std::fill(cap.begin(), cap.end(), 9);
    ASSERT_TRUE(ShiftDrPart(bits.data(), cap.data(), 40, true, false));
    ASSERT_TRUE(ShiftDrPart(bits.data() + 40, cap.data() + 40, 1, false, false));
    ASSERT_TRUE(ShiftDrPart(bits.data() + 41, cap.data() + 41, 59, false, true));
    EXPECT_EQ(recording::Log, whole);
    EXPECT_EQ(cap, std::vector<std::uint8_t>(100, 1));
    EXPECT_TRUE(TapIdleForTest());

    ASSERT_TRUE(TapIdleClocks(7));
    const tapdecode::Decoder d = Decode();
    ASSERT_EQ(d.scans().size(), 1u);
    EXPECT_EQ(d.scans()[0].bits, bits);
    EXPECT_EQ(d.state(), tapdecode::State::Idle);
    const std::vector<std::uint8_t> tail(d.tms().end() - 7, d.tms().end());
    EXPECT_EQ(tail, std::vector<std::uint8_t>(7, 0));
}

TEST_F(JtagTest, TraceEchoesEveryAccessOfAScan) {
    SelectClean();
    recording::StatusDefault = 0x10;
    const std::uint8_t bits[3] = {1, 0, 0};
    std::uint8_t captured[3];
    SetPortTrace(true);
    testing::internal::CaptureStdout();
    ShiftIr(bits, captured, 3);
    const std::string out = testing::internal::GetCapturedStdout();
    SetPortTrace(false);
    ASSERT_FALSE(recording::Log.empty());
    std::string expected;
    char line[64];
    for (const Access& a : recording::Log) {
        std::snprintf(line, sizeof line, "trace %s addr %x data %x\n",
                      a.kind == 'r' ? "input" : "output", static_cast<unsigned>(a.addr),
                      static_cast<unsigned>(a.data));
        expected += line;
    }
    EXPECT_EQ(out, expected);
}

TEST_F(JtagTest, OpenParallelPortSelectsThroughTheOpenedBackEnd) {
    EXPECT_FALSE(IsParallelPortOpen());
    recording::DataReadback = 0xE0;
    AttachSimulatedPort(recording::Read, recording::Write);
    OpenParallelPort(0x378);
    EXPECT_TRUE(IsParallelPortOpen());
    EXPECT_EQ(OutputShadowForTest(), 0xF0);
    ClosePortDriver();
    EXPECT_TRUE(IsParallelPortOpen());  // never goes back to false

    // A later open that finds no back-end selects nothing: no read of the new base.
    AttachSimulatedPort(nullptr, nullptr);
    testing::internal::CaptureStdout();
    OpenParallelPort(0x278);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(IsParallelPortOpen());
    EXPECT_EQ(OutputShadowForTest(), 0xF0);
}

TEST(JtagConversions, TextAndIntToBits) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> got;
        std::vector<std::uint8_t> expected;
    };
    auto text = [](const char* t, int count) {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(count) + 2, 9);
        TextToBits(v.data(), t, count);
        return v;
    };
    auto fromInt = [](std::int32_t value, int count) {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(count) + 2, 9);
        IntToBits(v.data(), value, count);
        return v;
    };
    std::vector<std::uint8_t> ones34(34, 1);
    ones34[32] = ones34[33] = 0;
    ones34.insert(ones34.end(), {9, 9});
    std::vector<std::uint8_t> at3(8, 9);
    IntToBits(at3.data(), 6, 3, 3);
    const Case cases[] = {
        {"USER1 opcode", text("000010", 6), {0, 1, 0, 0, 0, 0, 9, 9}},
        {"only '1' is one", text("1x2 10", 6), {0, 1, 0, 0, 0, 1, 9, 9}},
        {"first count characters", text("1000010", 6), {1, 0, 0, 0, 0, 1, 9, 9}},
        {"short text reads as zeros", text("11", 4), {0, 0, 1, 1, 9, 9}},
        {"5 in 4 bits", fromInt(5, 4), {1, 0, 1, 0, 9, 9}},
        {"-1 in 34 bits", fromInt(-1, 34), ones34},
        {"start offset", at3, {9, 9, 9, 0, 1, 1, 9, 9}},
        {"count 0 writes nothing", fromInt(-1, 0), {9, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(JtagConversions, BitsToInt) {
    std::vector<std::uint8_t> top(40, 0);
    top[31] = 1;
    top[32] = 1;  // past 32 bits: ignored
    std::vector<std::uint8_t> ones(32, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> v;
        int count;
        int start;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"1,0,1,0", {1, 0, 1, 0}, 4, 0, 5},
        {"bytes other than 1 count as 0", {1, 2, 1, 0}, 4, 0, 5},
        {"32 bits with the last set", top, 32, 0, INT32_MIN},
        {"count above 32 reads 32", top, 40, 0, INT32_MIN},
        {"all ones", ones, 32, 0, -1},
        {"start offset", {0, 0, 1, 1}, 2, 2, 3},
        {"count 0", {1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitsToInt(c.v.data(), c.count, c.start), c.expected) << c.name;
    }
}

}  // namespace
