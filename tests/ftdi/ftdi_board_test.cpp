// SPDX-License-Identifier: MIT
// lamero's MPSSE cable through libftdi1's API against the stand-in library over the
// simulated board (loaded in place of libftdi1 by the dynamic loader): the detection and
// every pass give the printer port's outcomes and frames word for word, a blank board is
// configured through it, a pass costs the round trips of the XVC cable, and each fault of
// the device ends the cable with its own failure.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "acquire/pass.h"
#include "board/board.h"
#include "board/board_testing.h"
#include "board/detect.h"
#include "config/bit_file.h"
#include "config/configure.h"
#include "dsp/dsp_testing.h"
#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "jtag/ftdi_presets.h"
#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "jtag/mpsse_cable.h"
#include "port/port.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "testbit/bit_file.h"
#include "tests/board/board_reset.h"

namespace {

// The stand-in's own call that drops the simulated device, so that the next open makes it
// anew from the variables. Found at run time: null when the real libftdi1 was loaded.
void ForgetDevice() {
    using Forget = void (*)();
    static const auto forget =
        reinterpret_cast<Forget>(dlsym(RTLD_DEFAULT, "lamero_sim_ftdi_forget_device"));
    ASSERT_NE(forget, nullptr) << "the stand-in libftdi1 is not loaded: LD_LIBRARY_PATH";
    forget();
}

constexpr const char* Variables[] = {"LAMERO_FTDI_BOARD", "LAMERO_FTDI_CHIP", "LAMERO_FTDI_FAULT",
                                     "LAMERO_FTDI_CLOCK", "LAMERO_FTDI_VIDPID"};

class FtdiBoardTest : public testing::Test {
  protected:
    void SetUp() override { ResetBoardStackForTest(); }
    void TearDown() override {
        UseCable(nullptr);
        cable_.reset();
        ForgetDevice();
        for (const char* name : Variables) unsetenv(name);
        AttachSimulatedPort(nullptr, nullptr);
        sim::SetAttachedBoard(nullptr);
        ResetBoardStackForTest();
    }

    // The simulated FTDI device as the variables describe it, on the simulated clock.
    FtdiFailure Plug(std::vector<std::pair<const char*, const char*>> vars,
                     const char* preset = "ft2232") {
        UseCable(nullptr);
        cable_.reset();
        ForgetDevice();
        for (const char* name : Variables) unsetenv(name);
        setenv("LAMERO_FTDI_CLOCK", "instant", 1);
        for (const auto& [name, value] : vars) setenv(name, value, 1);
        cable_ = std::make_unique<MpsseCable>(MakeFtdiTransport());
        const FtdiPreset p = *FindFtdiPreset(preset);
        return cable_->Open({p.vendorId, p.productId, {}, p.channel}, {p.value, p.direction});
    }
    void Serve(const char* model) {
        ASSERT_EQ(Plug({{"LAMERO_FTDI_BOARD", model}}), FtdiFailure::None) << cable_->FailureText();
        UseCable(cable_.get());
        ResetBoardForTest();
    }
    // The same model on the printer port, in this process.
    void Attach(const std::string& model) {
        UseCable(nullptr);
        board_ = sim::MakeBoard(model, clock_);
        ASSERT_NE(board_, nullptr);
        sim::SetAttachedBoard(board_.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
        OpenParallelPort(0x378);
        ASSERT_TRUE(IsParallelPortOpen());
    }

    std::unique_ptr<MpsseCable> cable_;
    sim::InstantClock clock_;
    std::unique_ptr<sim::Board> board_;
};

TEST_F(FtdiBoardTest, DetectionGivesThePrinterPortOutcome) {
    for (const char* model : {"xcf", "fpga", "blank", "otherdesign", "empty"}) {
        SCOPED_TRACE(model);
        Attach(model);
        TapReset();
        const Detection onPort = DetectBoard();
        ResetBoardForTest();
        Serve(model);
        TapReset();
        const Detection onFtdi = DetectBoard();
        EXPECT_EQ(onFtdi.outcome, onPort.outcome);
        EXPECT_EQ(onFtdi.chain, onPort.chain);
        EXPECT_TRUE(DeliverCaptures());
    }
}

struct PassRun {
    std::int32_t bitReverse[512];
    CoefficientImage image{};
    bool dirty = true;
    PassFrames frames;
    std::vector<std::vector<std::int16_t>> results;

    explicit PassRun(int window) { MakeRunTables(window, bitReverse, image, dirty); }
    PassOutcome Pass(int source, std::int32_t frame) {
        const PassOutcome outcome =
            RunBoardPass(image, dirty, bitReverse, {source, 6, frame}, frames);
        results.emplace_back(frames.resultFrame, frames.resultFrame + 512);
        return outcome;
    }
};

// Frames 0..2 of every test source under every window, then three A/D passes.
std::vector<std::vector<std::int16_t>> Frames() {
    std::vector<std::vector<std::int16_t>> all;
    ResetRand15ForTest();  // the same noise frames on both cables
    for (const int window : {Rectangular, Hanning, Hamming, Gaussian}) {
        PassRun run(window);
        for (const int source : {Sine, Pwm, Triangle, Am, Fm, Noise, AdConverter})
            for (std::int32_t frame = 0; frame < (source == AdConverter ? 1 : 3); ++frame)
                EXPECT_EQ(run.Pass(source, frame), PassOutcome::Done) << source << " " << window;
        all.insert(all.end(), run.results.begin(), run.results.end());
    }
    return all;
}

TEST_F(FtdiBoardTest, PassesGiveThePrinterPortFramesWordForWord) {
    for (const char* model : {"xcf", "nobulk"}) {
        SCOPED_TRACE(model);
        Attach(model);
        TapReset();
        ASSERT_EQ(DetectBoard().outcome, Detected::Ready);
        const auto onPort = Frames();
        ResetBoardForTest();
        Serve(model);
        TapReset();
        ASSERT_EQ(DetectBoard().outcome, Detected::Ready);
        EXPECT_EQ(PassUsesBulkPath(), std::string(model) == "xcf");
        const auto onFtdi = Frames();
        ASSERT_EQ(onFtdi.size(), onPort.size());
        for (std::size_t i = 0; i < onPort.size(); ++i) EXPECT_EQ(onFtdi[i], onPort[i]) << i;
        EXPECT_NE(onFtdi[0], onFtdi[1]);
    }
}

// The wait reads its clock once before its first poll and once after each busy poll: for a
// wait that ends done, one reading per poll.
std::int64_t ClockReadings = 0;
std::int64_t Now = 0;
std::int64_t CountingClock() {
    ++ClockReadings;
    return Now += 1000;
}

// Round trips of one pass beside the polls of its wait: the XVC cable's, one a block.
TEST_F(FtdiBoardTest, APassCostsTheXvcCablesRoundTrips) {
    for (const char* model : {"xcf", "nobulk"}) {
        SCOPED_TRACE(model);
        Serve(model);
        TapReset();
        ASSERT_EQ(DetectBoard().outcome, Detected::Ready);
        SetBoardClock(CountingClock);
        PassRun run(Hanning);
        ASSERT_EQ(run.Pass(Sine, 0), PassOutcome::Done);
        struct Case {
            const char* name;
            int source;
            bool coefficients;
            std::int64_t roundTrips;
        };
        for (const Case c : {Case{"A/D", AdConverter, false, 2}, Case{"sine", Sine, false, 3},
                             Case{"sine with coefficients", Sine, true, 4}}) {
            run.dirty = c.coefficients;
            const std::int64_t before = cable_->Counts().roundTrips;
            ClockReadings = 0;
            ASSERT_EQ(run.Pass(c.source, 1), PassOutcome::Done) << c.name;
            EXPECT_EQ(cable_->Counts().roundTrips - before - ClockReadings, c.roundTrips) << c.name;
        }
        SetBoardClock(nullptr);
    }
}

TEST_F(FtdiBoardTest, ABlankBoardIsConfiguredThroughIt) {
    Serve("blank");
    TapReset();
    ASSERT_EQ(DetectBoard().outcome, Detected::Blank);
    BitFile file;
    ASSERT_EQ(ParseBitFile(testbit::MakeBitFile({}), file), BitFileProblem::None);
    EXPECT_EQ(ConfigureBoard(file, ConfigTarget::Fpga, {}).result, ConfigResult::Done);
    ResetBoardForTest();
    TapReset();
    EXPECT_EQ(DetectBoard().outcome, Detected::Ready);
}

TEST_F(FtdiBoardTest, DeviceFaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> vars;
        const char* preset;
        FtdiFailure failure;
        const char* inText;
    };
    const Case cases[] = {
        {"no device", {{"LAMERO_FTDI_BOARD", "none"}}, "ft2232", FtdiFailure::NoDevice, ""},
        {"other ids", {{"LAMERO_FTDI_VIDPID", "0403:6014"}}, "ft2232", FtdiFailure::NoDevice, ""},
        {"busy elsewhere", {{"LAMERO_FTDI_FAULT", "busy"}}, "ft2232", FtdiFailure::Busy, ""},
        {"permission",
         {{"LAMERO_FTDI_FAULT", "access"}},
         "ft2232",
         FtdiFailure::PermissionDenied,
         ""},
        {"FT232R",
         {{"LAMERO_FTDI_CHIP", "ft232r"}, {"LAMERO_FTDI_VIDPID", "0403:6010"}},
         "ft2232",
         FtdiFailure::NoMpsse,
         "FT232R"},
        {"FT232H for the HS2",
         {{"LAMERO_FTDI_CHIP", "ft232h"}},
         "digilent_hs2",
         FtdiFailure::None,
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Plug(c.vars, c.preset), c.failure) << c.name << ": " << cable_->FailureText();
        if (*c.inText != '\0') {
            EXPECT_NE(cable_->FailureText().find(c.inText), std::string::npos) << c.name;
        }
    }
    // The full-speed chip: its fastest TCK, and a board found through it.
    ASSERT_EQ(Plug({{"LAMERO_FTDI_CHIP", "ft2232d"}}), FtdiFailure::None) << cable_->FailureText();
    EXPECT_EQ(cable_->TckHz(), 6'000'000u);
    UseCable(cable_.get());
    TapReset();
    EXPECT_EQ(DetectBoard().outcome, Detected::Ready);
}

// The board pulled out after its first transform: the next pass fails on the cable, which
// stays failed, and nothing waits longer than the USB bound.
TEST_F(FtdiBoardTest, PulledMidRun) {
    Serve("unplug:1");
    TapReset();
    ASSERT_EQ(DetectBoard().outcome, Detected::Ready);
    PassRun run(Rectangular);
    ASSERT_EQ(run.Pass(Sine, 0), PassOutcome::Done);
    EXPECT_NE(run.Pass(Sine, 1), PassOutcome::Done);
    EXPECT_EQ(cable_->Failure(), FtdiFailure::Lost) << cable_->FailureText();
    EXPECT_FALSE(DeliverCaptures());
}

}  // namespace
