// SPDX-License-Identifier: MIT
// The start of a run over the XVC cable against lamero-simboard --xvc: the same outcome
// for each board model as on the printer port.
#include <gtest/gtest.h>

#include "board/board_testing.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "session/session.h"
#include "tests/board/board_reset.h"
#include "tests/session/outcome_table.h"
#include "tests/simboard/running_server.h"

namespace {

class XvcSession : public testing::TestWithParam<ModelOutcome> {
  protected:
    // Each case starts from a freshly reset board stack, so nothing left by an earlier model's run
    // carries into this one.
    void SetUp() override { ResetBoardStackForTest(); }
    void TearDown() override {
        // The cable is a local of the test body and is already gone here; it is detached before
        // the board itself is reset.
        UseCable(nullptr);
        ResetBoardForTest();
    }
};

TEST_P(XvcSession, FindsWhatThePrinterPortFinds) {
    const ModelOutcome& expected = GetParam();
    const simboard_test::RunningServer server =
        simboard_test::StartServer({"--xvc", "--model", expected.model, "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    BoardDescription board;
    board.xvcHost = "127.0.0.1";
    board.xvcPort = server.port;
    XvcCable cable;
    // The outcome and the chain are both checked against the same row the printer-port run uses.
    const StartOutcome started = StartBoard(board, &cable);
    EXPECT_EQ(started.outcome, expected.outcome) << cable.FailureText();
    EXPECT_EQ(started.chain, expected.chain);
}

INSTANTIATE_TEST_SUITE_P(Models, XvcSession, testing::ValuesIn(ModelOutcomes),
                         [](const testing::TestParamInfo<ModelOutcome>& info) {
                             std::string name = info.param.model;
                             // Test names allow only letters, digits and underscores, so a model
                             // named "a-b" becomes "a_b".
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
