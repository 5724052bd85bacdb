// SPDX-License-Identifier: MIT
// lamero's pass on the Verilog design over XVC, through the bulk register and through
// USER1 on the same board: the same frames, word for word, and the words of sim/.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "acquire/pass.h"
#include "board/board_testing.h"
#include "board/bulk_path.h"
#include "dsp/dsp_testing.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/xvc_cable.h"
#include "tests/board/reporter.h"
#include "tests/rtlboard/frames.h"
#include "tests/simboard/running_server.h"

namespace {

class RtlBulkPass : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ResetJtagForTest();
        ResetBoardForTest();
        server_ = simboard_test::StartServer({"--xvc", "--model", GetParam(), "--port", "0"});
        ASSERT_NE(server_.port, 0) << server_.process->Output();
        ASSERT_EQ(cable_.Open("127.0.0.1", server_.port), XvcFailure::None) << cable_.FailureText();
        UseCable(&cable_);
        RecordingReporter reporter;
        ASSERT_TRUE(DetectAndReport(reporter)) << testing::PrintToString(reporter.events);
        MakeBitReverseTable(bitReverse_);
        MakeTwiddleTable(image_.Twiddle);
    }
    void TearDown() override {
        UseCable(nullptr);
        ResetBoardForTest();
    }

    // One pass of frame 7 of source; the coefficient image first when dirty.
    rtltest::OutputWords Pass(int source, bool& dirty) {
        ResetRand15ForTest();  // the same noise frame on either path
        EXPECT_EQ(RunBoardPass(image_, dirty, bitReverse_, {source, 3, 7}, frames_),
                  PassOutcome::Done)
            << cable_.FailureText();
        return rtltest::Words<sim::kOutputWords>(frames_.resultFrame);
    }

    simboard_test::RunningServer server_;
    XvcCable cable_;
    std::int32_t bitReverse_[512];
    CoefficientImage image_{};
    PassFrames frames_;
};

TEST_P(RtlBulkPass, EveryTestSourceAndWindowGivesTheUser1Words) {
    ASSERT_TRUE(BulkPathInUse());
    for (int window : {Rectangular, Hanning, Hamming, Gaussian}) {
        bool dirty = false;
        MakeWindowTable(window, image_.Window, dirty);
        for (int source : {Sine, Pwm, Triangle, Am, Fm, Noise}) {
            SCOPED_TRACE(testing::Message() << "window " << window << ", source " << source);
            bool bulkDirty = source == Sine;  // the image once a window
            ASSERT_TRUE(ProbeBulkPath());
            const rtltest::OutputWords bulk = Pass(source, bulkDirty);
            const rtltest::OutputWords expected =
                rtltest::SimTransform(rtltest::Words<sim::kInputWords>(frames_.testFrame),
                                      rtltest::Words<sim::kCoefWords>(image_.Words()));
            EXPECT_EQ(bulk, expected);
            // The same pass word by word through USER1, which also writes the image once,
            // for the first window.
            ForgetBulkPath();
            bool user1Dirty = source == Sine && window == Rectangular;
            EXPECT_EQ(Pass(source, user1Dirty), bulk);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, RtlBulkPass, testing::Values("xcf", "fpga"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
