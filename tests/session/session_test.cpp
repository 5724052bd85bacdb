// SPDX-License-Identifier: MIT
// The start of a run from a board description, on the simulated board in this process.
#include "session/session.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "board/board_testing.h"
#include "jtag/jtag_testing.h"
#include "port/port.h"
#include "port/port_testing.h"
#include "session/attach.h"
#include "sim/sim.h"
#include "tests/board/board_reset.h"
#include "tests/session/outcome_table.h"

namespace {

class SessionTest : public testing::Test {
  protected:
    void SetUp() override { ResetBoardStackForTest(); }
    void TearDown() override {
        UseCable(nullptr);
        ClosePortDriver();
        ResetBoardStackForTest();
    }
    sim::InstantClock clock_;
};

BoardDescription Simulated(const std::string& model) {
    BoardDescription board;
    board.simulate = true;
    board.model = model;
    return board;
}

TEST_F(SessionTest, EveryBoardModelGivesItsOutcome) {
    for (const sim::ModelInfo& model : sim::Models()) {
        SCOPED_TRACE(model.name);
        SetUp();
        const ModelOutcome* expected = ExpectedFor(model.name);
        ASSERT_NE(expected, nullptr) << "a model without an expected outcome";
        const BoardAttachment attachment(Simulated(model.name), clock_);
        const StartOutcome started = StartBoard(Simulated(model.name), nullptr);
        EXPECT_EQ(started.outcome, expected->outcome);
        EXPECT_EQ(started.chain, expected->chain);
        // The chain found sets the instruction length of the board protocol.
        if (started.chain != BoardChain::Unknown) {
            EXPECT_EQ(IrLength(), started.chain == BoardChain::FpgaWithXcf ? 14 : 6);
        }
        TearDown();
    }
}

TEST_F(SessionTest, TheSimulatedBoardAnswersOnlyAtItsBase) {
    BoardDescription board = Simulated("xcf");
    const BoardAttachment attachment(board, clock_);
    for (const std::uint16_t base : PortBases) {
        SCOPED_TRACE(base);
        board.base = base;
        const Outcome expected =
            base == SimulatedBoardBase ? Outcome::Found : Outcome::NothingAnswering;
        EXPECT_EQ(StartBoard(board, nullptr).outcome, expected);
    }
}

TEST_F(SessionTest, NoBackEndIsNoPort) {
    // After the reset for tests no real device is ever reached: nothing opens.
    EXPECT_EQ(StartBoard(BoardDescription{}, nullptr).outcome, Outcome::NoPort);
    EXPECT_EQ(OpenBoard(BoardDescription{}), Opened::NoPort);
}

TEST_F(SessionTest, TheAttachmentLastsAsLongAsItsObject) {
    {
        const BoardAttachment attachment(Simulated("fpga"), clock_);
        EXPECT_EQ(StartBoard(Simulated("fpga"), nullptr).outcome, Outcome::Found);
        ClosePortDriver();
    }
    // Without the board the port falls back to the logging dummy, which reads zeros: a
    // TDO stuck low.
    EXPECT_EQ(StartBoard(Simulated("fpga"), nullptr).outcome, Outcome::NotSupported);
}

TEST_F(SessionTest, AnXvcServerThatIsNotThereIsACableFailure) {
    BoardDescription board;
    board.xvcHost = "127.0.0.1";
    board.xvcPort = 1;  // nothing listens on tcpmux
    XvcCable cable;
    const StartOutcome started = StartBoard(board, &cable);
    EXPECT_EQ(started.outcome, Outcome::CableFailed);
    EXPECT_EQ(started.chain, BoardChain::Unknown);
    EXPECT_NE(cable.Failure(), XvcFailure::None);
}

}  // namespace
