// SPDX-License-Identifier: MIT
// The MPSSE cable against a recording transport: the exact command bytes of the set-up, a
// scan, the TAP walks and the idle clocks; the batching into writes and reads; and, through
// a small interpreter of the same commands, that every scan reaches the TAP whole and its
// captures come back in place.
#include "jtag/mpsse_cable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/jtag/recording_transport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class MpsseCableTest : public testing::Test {
  protected:
    MpsseCable& Open(MpsseLayout layout = {}, std::uint32_t tckHz = 0) {
        cable_ = std::make_unique<MpsseCable>(std::make_unique<RecordingTransport>(s_));
        opened_ = cable_->Open(FtdiTarget{0x0403, 0x6010, "S1", 1}, layout, tckHz);
        return *cable_;
    }
    // The writes after the set-up.
    std::vector<Bytes> Batches() const { return {s_.writes.begin() + 1, s_.writes.end()}; }

    TransportScript s_;
    std::unique_ptr<MpsseCable> cable_;
    FtdiFailure opened_ = FtdiFailure::NoDevice;
};

TEST(MpsseDivisorTest, TckNeverAboveTheRequest) {
    struct Case {
        bool highSpeed;
        std::uint32_t hz;
        std::uint16_t divisor;
        std::uint32_t granted;
    };
    const Case cases[] = {
        {true, 15'000'000, 1, 15'000'000}, {true, 16'666'666, 1, 15'000'000},
        {true, 30'000'000, 0, 30'000'000}, {true, 14'999'999, 2, 10'000'000},
        {true, 1'000, 29'999, 1'000},      {true, 100, 0xFFFF, 457},
        {false, 6'000'000, 0, 6'000'000},  {false, 15'000'000, 0, 6'000'000},
        {false, 1'000'000, 5, 1'000'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MpsseDivisor(c.highSpeed, c.hz), c.divisor) << c.hz;
        EXPECT_EQ(MpsseTckHz(c.highSpeed, c.divisor), c.granted) << c.hz;
    }
}

TEST_F(MpsseCableTest, SetUpPerChipAndLayout) {
    struct Case {
        const char* name;
        FtdiChip chip;
        MpsseLayout layout;
        std::uint32_t tckHz;
        Bytes setup;
        std::uint32_t granted;
    };
    const Case cases[] = {
        {"high-speed default 15 MHz, low byte only",
         FtdiChip::Ft2232H,
         {0x0008, 0x000B},
         0,
         {0x8A, 0x97, 0x8D, 0x85, 0x86, 0x01, 0x00, 0x80, 0x08, 0x0B, 0xAA, 0x87},
         15'000'000},
        {"high byte driven (HS2)",
         FtdiChip::Ft232H,
         {0x00E8, 0x60EB},
         0,
         {0x8A, 0x97, 0x8D, 0x85, 0x86, 0x01, 0x00, 0x80, 0xE8, 0xEB, 0x82, 0x00, 0x60, 0xAA, 0x87},
         15'000'000},
        {"FT2232D: no high-speed commands, 6 MHz",
         FtdiChip::Ft2232D,
         {0x0008, 0x000B},
         0,
         {0x85, 0x86, 0x00, 0x00, 0x80, 0x08, 0x0B, 0xAA, 0x87},
         6'000'000},
        {"asked 100 kHz",
         FtdiChip::Ft4232H,
         {0x0008, 0x000B},
         100'000,
         {0x8A, 0x97, 0x8D, 0x85, 0x86, 0x2B, 0x01, 0x80, 0x08, 0x0B, 0xAA, 0x87},
         100'000},
    };
    for (const Case& c : cases) {
        s_ = TransportScript{};
        s_.chip = c.chip;
        MpsseCable& cable = Open(c.layout, c.tckHz);
        EXPECT_EQ(opened_, FtdiFailure::None) << c.name << ": " << cable.FailureText();
        ASSERT_EQ(s_.writes.size(), 1u) << c.name;
        EXPECT_EQ(s_.writes[0], c.setup) << c.name;
        EXPECT_EQ(s_.reads, std::vector<std::size_t>{2}) << c.name;
        EXPECT_EQ(cable.TckHz(), c.granted) << c.name;
        EXPECT_EQ(s_.target.channel, 1) << c.name;
        EXPECT_EQ(s_.target.serial, "S1") << c.name;
    }
}

TEST_F(MpsseCableTest, OpeningFailures) {
    struct Case {
        const char* name;
        FtdiChip chip;
        FtdiFailure openFailure;
        Bytes sync;
        std::uint32_t tckHz;
        FtdiFailure expected;
        const char* inText;
        int opens;
    };
    const Case cases[] = {
        {"no device",
         FtdiChip::Ft2232H,
         FtdiFailure::NoDevice,
         {0xFA, 0xAA},
         0,
         FtdiFailure::NoDevice,
         "scripted",
         1},
        {"busy",
         FtdiChip::Ft2232H,
         FtdiFailure::Busy,
         {0xFA, 0xAA},
         0,
         FtdiFailure::Busy,
         "scripted",
         1},
        {"permission",
         FtdiChip::Ft2232H,
         FtdiFailure::PermissionDenied,
         {0xFA, 0xAA},
         0,
         FtdiFailure::PermissionDenied,
         "scripted",
         1},
        {"no driver",
         FtdiChip::Ft2232H,
         FtdiFailure::NoDriver,
         {0xFA, 0xAA},
         0,
         FtdiFailure::NoDriver,
         "scripted",
         1},
        {"FT232R refused by name",
         FtdiChip::R,
         FtdiFailure::None,
         {0xFA, 0xAA},
         0,
         FtdiFailure::NoMpsse,
         "FT232R",
         1},
        {"engine not in MPSSE mode",
         FtdiChip::Ft2232H,
         FtdiFailure::None,
         {0x31, 0x60},
         0,
         FtdiFailure::NotSynchronised,
         "31 60",
         1},
        {"TCK above the design's ceiling, before any USB call",
         FtdiChip::Ft2232H,
         FtdiFailure::None,
         {0xFA, 0xAA},
         20'000'000,
         FtdiFailure::TckTooFast,
         "16.7 MHz",
         0},
    };
    for (const Case& c : cases) {
        s_ = TransportScript{};
        s_.chip = c.chip;
        s_.openFailure = c.openFailure;
        s_.syncAnswer = c.sync;
        MpsseCable& cable = Open({}, c.tckHz);
        EXPECT_EQ(opened_, c.expected) << c.name;
        EXPECT_EQ(cable.Failure(), c.expected) << c.name;
        EXPECT_NE(cable.FailureText().find(c.inText), std::string::npos)
            << c.name << ": " << cable.FailureText();
        EXPECT_EQ(s_.opens, c.opens) << c.name;
        // A device that opened is let go at once; a failed cable queues nothing.
        if (c.openFailure == FtdiFailure::None && c.opens == 1) {
            EXPECT_EQ(s_.closes, 1) << c.name;
        }
        std::uint8_t bits[4] = {1, 0, 1, 1};
        std::uint8_t captured[4] = {9, 9, 9, 9};
        cable.Scan(false, bits, captured, 4);
        EXPECT_FALSE(cable.Deliver()) << c.name;
        EXPECT_EQ(Bytes(captured, captured + 4), Bytes(4, 0)) << c.name;
        EXPECT_LE(s_.writes.size(), 1u) << c.name;
    }
}

// From Test-Logic-Reset: the way to Run-Test/Idle, the walk into Shift-DR, eight bits as a
// byte, four as bits, the last on TMS with the walk back, and Send Immediate at the end.
TEST_F(MpsseCableTest, ScanBytesAndCaptures) {
    s_.replies = {0xA5, 0x50, 0x20};
    MpsseCable& cable = Open();
    const std::uint8_t bits[13] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1};
    std::uint8_t captured[13] = {};
    cable.Scan(false, bits, captured, 13);
    ASSERT_TRUE(cable.Deliver()) << cable.FailureText();
    const Bytes scan = {0x4B, 0x05, 0x1F,  // Reset, Run-Test/Idle
                        0x4B, 0x02, 0x01,  // Select, Capture, Shift-DR
                        0x39, 0x00, 0x00, 0x81, 0x3B,
                        0x03, 0x0B, 0x6B, 0x02, 0x83,  // the last bit (1), Update, Run-Test/Idle
                        0x87};
    EXPECT_EQ(Batches(), std::vector<Bytes>{scan});
    EXPECT_EQ(s_.reads, (std::vector<std::size_t>{2, 3}));
    // 0xA5 LSB first; 0x50 holds four bits at the top (0101); 0x20 three TMS clocks with
    // the first one's TDO at bit 5.
    const std::uint8_t expected[13] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1};
    EXPECT_EQ(Bytes(captured, captured + 13), Bytes(expected, expected + 13));
}

TEST_F(MpsseCableTest, InstructionScanOfOneBitAndTheWalksAlone) {
    s_.replies = {0x00};
    MpsseCable& cable = Open();
    cable.GoIdle();
    const std::uint8_t bit = 0;
    std::uint8_t captured = 7;
    cable.Scan(true, &bit, &captured, 1);
    cable.Reset();
    ASSERT_TRUE(cable.Deliver());
    const Bytes batch = {0x4B, 0x05, 0x1F, 0x4B, 0x03, 0x03, 0x6B,
                         0x02, 0x03, 0x4B, 0x04, 0x1F, 0x87};
    EXPECT_EQ(Batches(), std::vector<Bytes>{batch});
    EXPECT_EQ(captured, 0);
}

// Idle clocks and walks bring nothing back: no Send Immediate and no read.
TEST_F(MpsseCableTest, IdleClocksWithoutReads) {
    MpsseCable& cable = Open();
    cable.GoIdle();
    EXPECT_TRUE(cable.Idle(20));
    ASSERT_TRUE(cable.Deliver());
    const Bytes batch = {0x4B, 0x05, 0x1F, 0x19, 0x01, 0x00, 0x00, 0x00, 0x1B, 0x03, 0x00};
    EXPECT_EQ(Batches(), std::vector<Bytes>{batch});
    EXPECT_EQ(s_.reads.size(), 1u);  // the opening one only
    EXPECT_EQ(cable.Counts().roundTrips, 1);
    EXPECT_TRUE(cable.Deliver());  // nothing queued: nothing written
    EXPECT_EQ(s_.writes.size(), 2u);
}

// Many scans, captures and idle clocks through the interpreter: the TAP sees every scan
// whole and each capture holds the TDO of its own bits. A batch goes in one write and one
// read while the chip can hold it, else in pieces each read before the next is written,
// no more than its buffers force, none holding more commands past a full reply buffer
// than the chip's command buffer takes.
TEST_F(MpsseCableTest, BatchesReachTheTapWholeOnEveryChip) {
    struct Case {
        FtdiChip chip;
        std::size_t toHost, fromHost;
    };
    for (const Case c : {Case{FtdiChip::Ft2232H, 4096, 4096}, Case{FtdiChip::Ft232H, 1024, 1024},
                         Case{FtdiChip::Ft2232D, 128, 128}}) {
        s_ = TransportScript{};
        s_.chip = c.chip;
        s_.interpret = true;
        s_.toHost = c.toHost;
        MpsseCable& cable = Open();
        std::mt19937 random(5);
        const int lengths[] = {1, 7, 8, 9, 6, 32, 1000, 15410, 3, 64, 25, 25, 25, 25};
        std::vector<std::vector<std::uint8_t>> bits, captured;
        std::vector<bool> instruction;
        for (const int n : lengths) {
            bits.emplace_back(n);
            for (auto& b : bits.back()) b = random() & 1;
            captured.emplace_back(n, 9);
            instruction.push_back(n < 10);
        }
        for (std::size_t i = 0; i < bits.size(); ++i) {
            cable.Scan(instruction[i], bits[i].data(), captured[i].data(),
                       static_cast<int>(bits[i].size()));
            if (i == 3 || i == 7) cable.Idle(3000);
        }
        ASSERT_TRUE(cable.Deliver()) << cable.FailureText();

        const auto& scans = s_.tap.scans();
        ASSERT_EQ(scans.size(), bits.size());
        std::int64_t k = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            EXPECT_EQ(scans[i].instruction, instruction[i]);
            EXPECT_EQ(scans[i].bits, bits[i]) << "scan " << i;
            for (std::size_t b = 0; b < bits[i].size(); ++b, ++k)
                ASSERT_EQ(captured[i][b], TransportScript::Pattern(k))
                    << "scan " << i << " bit " << b;
        }
        EXPECT_EQ(s_.tap.state(), tapdecode::State::Idle);
        std::size_t replies = 0;
        for (std::size_t r = 1; r < s_.reads.size(); ++r) replies += s_.reads[r];
        EXPECT_EQ(s_.reads.size(), s_.writes.size());
        EXPECT_LE(s_.reads.size() - 1, (replies + c.toHost - 1) / c.toHost) << FtdiChipName(c.chip);
        EXPECT_LE(s_.commandsPastFull, c.fromHost) << FtdiChipName(c.chip);
        for (std::size_t w = 1; w < s_.writes.size(); ++w) EXPECT_EQ(s_.writes[w].back(), 0x87);
    }
}

// A data scan in parts stays in Shift-DR between them; the TAP sees one scan.
TEST_F(MpsseCableTest, ScanInPartsIsOneScan) {
    s_.interpret = true;
    MpsseCable& cable = Open();
    std::vector<std::uint8_t> bits(100), first(40), second(60);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (i * 5 % 3) & 1;
    EXPECT_TRUE(cable.ScanDrPart(bits.data(), first.data(), 40, true, false));
    EXPECT_TRUE(cable.ScanDrPart(bits.data() + 40, second.data(), 60, false, true));
    EXPECT_TRUE(cable.ScanDrPart(nullptr, nullptr, 0, true, true));  // queues nothing
    ASSERT_TRUE(cable.Deliver());
    ASSERT_EQ(s_.tap.scans().size(), 1u);
    EXPECT_EQ(s_.tap.scans()[0].bits, bits);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(i < 40 ? first[i] : second[i - 40], TransportScript::Pattern(i)) << i;
}

// A cable pulled mid-run: Deliver fails, the captures read 0, the device is let go and the
// cable stays failed.
TEST_F(MpsseCableTest, PulledMidRun) {
    s_.interpret = true;
    s_.failReadNumber = 2;
    MpsseCable& cable = Open();
    std::uint8_t bits[16] = {1, 1, 1};
    std::uint8_t captured[16] = {};
    cable.Scan(false, bits, captured, 16);
    ASSERT_TRUE(cable.Deliver());
    cable.Scan(false, bits, captured, 16);
    EXPECT_FALSE(cable.Deliver());
    EXPECT_EQ(cable.Failure(), FtdiFailure::Lost);
    EXPECT_NE(cable.FailureText().find("pulled"), std::string::npos);
    EXPECT_EQ(Bytes(captured, captured + 16), Bytes(16, 0));
    EXPECT_EQ(s_.closes, 1);
    const std::size_t writes = s_.writes.size();
    cable.Scan(false, bits, captured, 16);
    EXPECT_FALSE(cable.Deliver());
    EXPECT_EQ(s_.writes.size(), writes);
}

TEST_F(MpsseCableTest, CloseLetsTheDeviceGoAndOpenTakesItAgain) {
    MpsseCable& cable = Open();
    cable.Close();
    EXPECT_EQ(s_.closes, 1);
    EXPECT_NE(cable.Failure(), FtdiFailure::None);
    EXPECT_FALSE(cable.Deliver());
    EXPECT_EQ(cable.Open(FtdiTarget{}, {}, 0), FtdiFailure::None);
    EXPECT_EQ(s_.opens, 2);
}

#ifndef _WIN32
// The system's transport on this machine, which has no USB: libftdi1 finds no such device
// and says so at once (a build without libftdi1 says that it lacks it).
TEST(SystemFtdiTransportTest, NoDeviceHere) {
    const auto transport = MakeFtdiTransport();
    FtdiChip chip = FtdiChip::Unknown;
    std::string why;
    const FtdiFailure expected =
        LAMERO_WITH_LIBFTDI1 ? FtdiFailure::NoDevice : FtdiFailure::NoDriver;
    EXPECT_EQ(transport->Open({0x0403, 0xFFFE, {}, 0}, chip, why), expected) << why;
    EXPECT_FALSE(why.empty());
    std::vector<FtdiDeviceInfo> devices;
    if (LAMERO_WITH_LIBFTDI1) {
        EXPECT_EQ(transport->List(devices, why), FtdiFailure::None) << why;
        EXPECT_TRUE(devices.empty());
    }
}
#endif

}  // namespace
