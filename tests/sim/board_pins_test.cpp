// SPDX-License-Identifier: MIT
// The printer-port registers and the JTAG chain as raw scans see them.
#include <gtest/gtest.h>

#include "sim/port_board.h"
#include "tests/sim/cable.h"

namespace {

constexpr std::uint32_t kXcfId = 0x05045093;
constexpr std::uint32_t kFpgaId = 0x01414093;

TEST(PortRegisters, DataLatchStatusLevelsAndOtherAddresses) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock, 0x278);
    EXPECT_EQ(board->Read(0x278), 0x00) << "data register at power-up";
    board->Write(0x278, 0xE5);
    EXPECT_EQ(board->Read(0x278), 0xE5);
    // TCK stays low (bit 1 of 0xE5 is 0); outside a shift TDO floats and reads 1.
    EXPECT_EQ(board->Read(0x279), 0x7F);
    for (std::uint16_t port : {0x378, 0x379, 0x3BC, 0x3BD, 0x27A, 0x277}) {
        EXPECT_EQ(board->Read(port), 0xFF) << std::hex << port;
    }
    board->Write(0x378, 0x12);  // another base: nothing there to latch it
    EXPECT_EQ(board->Read(0x278), 0xE5);
}

TEST(PortRegisters, StatusShowsOnlyTdoChanging) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("fpga", clock);
    simtest::Cable cable(*board);
    cable.Reset();
    for (char c : std::string("0100")) cable.Step(c == '1');  // Shift-DR, IDCODE captured
    std::uint32_t id = 0;
    for (int i = 0; i < 32; ++i) {
        const std::uint8_t s = board->Read(0x379);
        EXPECT_EQ(s & ~0x10, 0x6F);
        if (s & 0x10) id |= 1u << i;
        cable.Pulse();
    }
    EXPECT_EQ(id, kFpgaId);
}

TEST(PortRegisters, TdoChangesOnlyAfterTheFallingEdge) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("fpga", clock);
    simtest::Cable cable(*board);
    cable.Reset();
    for (char c : std::string("0100")) cable.Step(c == '1');  // Shift-DR with IDCODE
    // The FPGA's IDCODE ends in ...1011: bits 0 and 1 are 1, bit 2 is 0.
    ASSERT_TRUE(cable.Tdo());
    cable.Pulse();
    ASSERT_TRUE(cable.Tdo());
    board->Write(0x378, 0x10 | 0x02);  // TCK up: bit 1 shifts out, bit 2 is next
    EXPECT_TRUE(cable.Tdo()) << "TDO must hold while TCK is high";
    board->Write(0x378, 0x10 | 0x02 | 0x04);  // TMS changes while TCK is high: no effect
    board->Write(0x378, 0x10 | 0x04);         // TCK down
    EXPECT_FALSE(cable.Tdo()) << "IDCODE bit 2 after the falling edge";
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    EXPECT_EQ(pb.Chain()[0].State(), sim::TapState::ShiftDr) << "TMS is sampled on the rising edge";
    board->Write(0x378, 0x10 | 0x02 | 0x04);  // TCK up with TMS high: to Exit1-DR
    board->Write(0x378, 0x10 | 0x04);
    EXPECT_EQ(pb.Chain()[0].State(), sim::TapState::Exit1Dr);
}

struct ChainCase {
    const char* model;
    int irLength;
    int bypassLength;
    int user1Length;
};

class ChainLengths : public testing::TestWithParam<ChainCase> {};

// Shifts ones through, then a single 0, and counts the clocks until it comes out.
int MeasureLength(simtest::Cable& cable, bool ir) {
    cable.Step(true);
    if (ir) cable.Step(true);
    cable.Step(false);
    cable.Step(false);
    cable.ShiftStay(~0ull, 64);
    cable.Tdi(false);
    cable.Pulse();
    int n = 1;
    cable.Tdi(true);
    while (cable.Tdo() && n < 100) {
        cable.Pulse();
        ++n;
    }
    cable.ShiftStay(~0ull, 64);  // leave all ones behind
    cable.Step(true);
    cable.Step(true);
    cable.Step(false);
    return n;
}

TEST_P(ChainLengths, SeenThroughRawScans) {
    const ChainCase& c = GetParam();
    sim::InstantClock clock;
    auto board = sim::MakeBoard(c.model, clock);
    simtest::Cable cable(*board);
    cable.GoIdle();
    EXPECT_EQ(MeasureLength(cable, true), c.irLength);
    // The measurement left all ones in every IR: BYPASS everywhere.
    EXPECT_EQ(MeasureLength(cable, false), c.bypassLength);
    cable.Ir(0x3FC2 & ((1u << c.irLength) - 1), c.irLength);
    EXPECT_EQ(MeasureLength(cable, false), c.user1Length);
}

INSTANTIATE_TEST_SUITE_P(Models, ChainLengths,
                         testing::Values(ChainCase{"xcf", 14, 2, 25}, ChainCase{"fpga", 6, 1, 24},
                                         // A blank FPGA has no design behind USER1.
                                         ChainCase{"blank", 14, 2, 2},
                                         ChainCase{"otherdesign", 14, 2, 25}),
                         [](const auto& info) { return std::string(info.param.model); });

TEST(Chain, ResetSelectsIdcodeInBothDevices) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    simtest::Cable cable(*board);
    cable.GoIdle();
    // The FPGA sits nearest TDO, so its code comes out first.
    EXPECT_EQ(cable.Dr(0, 64), (std::uint64_t{kXcfId} << 32) | kFpgaId);
    cable.Ir(0x3FC2, 14);  // USER1 in the FPGA, BYPASS in the flash
    cable.GoIdle();
    EXPECT_EQ(cable.Dr(0, 64), (std::uint64_t{kXcfId} << 32) | kFpgaId);
    // Each device's own IDCODE instruction: XCF 11111110, FPGA 001001.
    cable.Ir((0xFEu << 6) | 0x09, 14);
    EXPECT_EQ(cable.Dr(0, 64), (std::uint64_t{kXcfId} << 32) | kFpgaId);
    for (std::uint32_t id : {kXcfId, kFpgaId}) {
        EXPECT_EQ(id & 1, 1u);
        EXPECT_NE((id >> 1) & 0x7F, 0x7Fu) << "0x7F is no manufacturer code";
    }
}

// Outside tools pause in the middle of a shift; the register holds its bits meanwhile.
TEST(Chain, PauseDrKeepsTheShiftGoing) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    simtest::Cable cable(*board);
    cable.GoIdle();
    cable.Step(true);   // Select-DR-Scan
    cable.Step(false);  // Capture-DR: both IDCODEs
    cable.Step(false);  // Shift-DR
    std::uint64_t id = cable.ShiftStay(0, 19);
    cable.Tms(true);  // the 20th bit shifts on the way to Exit1-DR
    if (cable.Tdo()) id |= std::uint64_t{1} << 19;
    cable.Pulse();
    for (int i = 0; i < 3; ++i) cable.Step(false);  // Pause-DR
    cable.Step(true);                               // Exit2-DR
    cable.Step(false);                              // Shift-DR again
    id |= cable.ShiftStay(0, 44) << 20;
    EXPECT_EQ(id, (std::uint64_t{kXcfId} << 32) | kFpgaId);
}

TEST(Chain, UnimplementedInstructionsActAsBypass) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    simtest::Cable cable(*board);
    cable.GoIdle();
    cable.Ir((0x55u << 6) | 0x15, 14);
    EXPECT_EQ(MeasureLength(cable, false), 2);
}

TEST(Attach, RoutesThePortPairToTheAttachedBoard) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    sim::SetAttachedBoard(nullptr);
    EXPECT_EQ(sim::AttachedRead(0x378), 0xFF);
    sim::AttachedWrite(0x378, 0x33);  // nowhere to go
    sim::SetAttachedBoard(board.get());
    sim::AttachedWrite(0x378, 0x5A);
    EXPECT_EQ(sim::AttachedRead(0x378), 0x5A);
    EXPECT_EQ(board->Read(0x378), 0x5A);
    sim::SetAttachedBoard(nullptr);
    EXPECT_EQ(sim::AttachedRead(0x378), 0xFF);
    EXPECT_EQ(board->Read(0x378), 0x5A) << "the board lives on after it is detached";
}

}  // namespace
