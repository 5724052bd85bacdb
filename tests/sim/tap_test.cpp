// SPDX-License-Identifier: MIT
// The TAP controllers of the chain, driven through the printer-port pins.
#include <gtest/gtest.h>

#include <string>

#include "sim/port_board.h"
#include "tests/sim/cable.h"

namespace {

using sim::TapState;

// Spaces in the TMS string are skipped when it is walked. "01011 1" therefore clocks 010111:
// Update-DR, then TMS high to Select-DR-Scan.
struct Walk {
    const char* tms;  // TMS levels from Test-Logic-Reset, one per clock
    TapState state;
};

// Paths read off the IEEE 1149.1 state diagram.
const Walk kWalks[] = {
    {"", TapState::TestLogicReset},     {"0", TapState::RunTestIdle},
    {"01", TapState::SelectDrScan},     {"010", TapState::CaptureDr},
    {"0100", TapState::ShiftDr},        {"0101", TapState::Exit1Dr},
    {"01010", TapState::PauseDr},       {"010101", TapState::Exit2Dr},
    {"01011", TapState::UpdateDr},      {"011", TapState::SelectIrScan},
    {"0110", TapState::CaptureIr},      {"01100", TapState::ShiftIr},
    {"01101", TapState::Exit1Ir},       {"011010", TapState::PauseIr},
    {"0110101", TapState::Exit2Ir},     {"011011", TapState::UpdateIr},
    {"0101010", TapState::ShiftDr},     {"01011 1", TapState::SelectDrScan},
    {"0111", TapState::TestLogicReset}, {"01101010", TapState::ShiftIr},
};

// After each walk, every device in the chain must be in the walk's state, since they share TCK and
// TMS. A Reset must then bring every device back to Test-Logic-Reset whatever the state was.
TEST(Tap, EveryStateIsReachedAndFiveTmsHighClocksReset) {
    sim::SteppedClock clock;
    auto board = sim::MakeBoard("xcf", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    simtest::Cable cable(*board);
    for (const Walk& w : kWalks) {
        SCOPED_TRACE(std::string("path ") + w.tms);
        cable.Reset();
        for (const char* p = w.tms; *p; ++p) {
            if (*p != ' ') cable.Step(*p == '1');
        }
        for (const sim::TapDevice& d : pb.Chain()) {
            EXPECT_EQ(d.State(), w.state) << sim::TapStateName(d.State());
        }
        cable.Reset();
        for (const sim::TapDevice& d : pb.Chain()) {
            EXPECT_EQ(d.State(), TapState::TestLogicReset) << sim::TapStateName(d.State());
        }
    }
}

// From Shift-IR, TMS high steps through Exit1-IR, Update-IR, Select-DR-Scan and Select-IR-Scan.
// Only the fifth high clock reaches Test-Logic-Reset.
TEST(Tap, FourTmsHighClocksAreNotEnoughFromShift) {
    sim::InstantClock clock;
    auto board = sim::MakeBoard("fpga", clock);
    auto& pb = dynamic_cast<sim::PortBoard&>(*board);
    simtest::Cable cable(*board);
    cable.Reset();
    // Clocking 0,1,1,0,0 walks Run-Test/Idle, Select-DR-Scan, Select-IR-Scan, Capture-IR and
    // Shift-IR.
    for (char c : std::string("01100")) cable.Step(c == '1');  // Shift-IR
    for (int i = 0; i < 4; ++i) cable.Step(true);
    EXPECT_EQ(pb.Chain()[0].State(), TapState::SelectIrScan);
    cable.Step(true);
    EXPECT_EQ(pb.Chain()[0].State(), TapState::TestLogicReset);
}

}  // namespace
