// SPDX-License-Identifier: MIT
// lamero-capture --configure and --flash on the simulated board: a blank board becomes
// one that gives the frames a configured board gives; a broken file fails with its
// message in both languages and takes no frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_testing.h"
#include "capture/capture.h"
#include "capture/stop.h"
#include "config/configure.h"
#include "jtag/jtag_testing.h"
#include "port/port_testing.h"
#include "sim/sim.h"
#include "testbit/bit_file.h"
#include "tests/capture/capture_fixture.h"

namespace {

using simclock::Stepped;
using simclock::SteppedNow;

// The configuration's clock, counted: a Ctrl-C comes at the chosen reading.
int ConfigReadings = 0;
// The value -1 never matches, because ConfigReadings is incremented from 0 and only grows.
// Stopping therefore stays off until a test sets a reading.
int StopAtConfigReading = -1;
// Stands in as the configuration clock. It counts each reading, requests a stop as SIGINT would on
// the chosen one, and still answers with the stepped time.
std::int64_t CountingNow() {
    if (++ConfigReadings == StopAtConfigReading) RequestCaptureStop(SIGINT);
    return Stepped->NowNs();
}

// Both the board's waits and the configuration's waits read clock_ through SteppedNow; the base
// SetUp points Stepped at that clock.
class CaptureConfigureTest : public CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        SetBoardClock(SteppedNow);
        SetConfigClock(SteppedNow);
    }
    void TearDown() override {
        CaptureTest::TearDown();
        SetConfigClock(nullptr);
    }

    // Generates a .bit file for the design fft_top with the given startup clock and flaw, writes
    // its bytes unchanged in binary mode into the test folder, and returns its path.
    std::string BitFile(const std::string& name, testbit::StartupClock startup,
                        testbit::Flaw flaw = testbit::Flaw::None) {
        const std::vector<std::uint8_t> bytes = testbit::MakeBitFile({"fft_top", startup, flaw});
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Each run's standard error on its own.
    int Run(std::vector<std::string> args) {
        std::fclose(err_);
        err_ = std::tmpfile();
        return CaptureTest::Run(std::move(args));
    }
};

// The reference comes from an already configured simulated board. Each option then configures a
// blank board and must yield byte-identical frames, followed by the exact progress lines and the
// detection line.
TEST_F(CaptureConfigureTest, ABlankBoardConfiguredHereGivesTheFramesOfAConfiguredBoard) {
    const auto reference = dir_ / "reference.raw";
    ASSERT_EQ(Run({"--simulate", "--source", "sine", "--frames", "2", "--format", "raw", "-o",
                   reference.string()}),
              CaptureDone);
    const struct {
        const char* option;
        testbit::StartupClock startup;
        const char* says;
    } cases[] = {
        {"--configure", testbit::StartupClock::Jtag,
         "lamero-capture: loading the FPGA\n"
         "lamero-capture: starting the FPGA\n"
         "lamero-capture: the FPGA is configured "
         "(FPGAのコンフィギュレーションが完了しました)\n"},
        {"--flash", testbit::StartupClock::Cclk,
         "lamero-capture: erasing the flash\n"
         "lamero-capture: programming the flash\n"
         "lamero-capture: verifying the flash\n"
         "lamero-capture: starting the FPGA\n"
         "lamero-capture: the XCF flash is written and verified, and the FPGA loaded from it "
         "(XCFへの書き込みが完了しました)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const auto frames = dir_ / "frames.raw";
        ASSERT_EQ(Run({"--simulate=blank", c.option, BitFile("fft.bit", c.startup), "--source",
                       "sine", "--frames", "2", "--format", "raw", "-o", frames.string()}),
                  CaptureDone);
        EXPECT_EQ(ReadFile(frames), ReadFile(reference));
        EXPECT_EQ(ReadAll(err_),
                  std::string(c.says) +
                      "lamero-capture: board found: Spartan3 with XCF; blocks through "
                      "the USER2 bulk register "
                      "(Spartan3とXCFが見つかりました)\n");
    }
}

// With no frames asked for, standard output stays empty, yet detection still runs after
// configuring.
TEST_F(CaptureConfigureTest, ConfiguringAloneTakesNoFrame) {
    EXPECT_EQ(
        Run({"--simulate=blank", "--configure", BitFile("fft.bit", testbit::StartupClock::Jtag)}),
        CaptureDone);
    EXPECT_EQ(ReadAll(out_), "");
    EXPECT_NE(ReadAll(err_).find("board found"), std::string::npos);
}

// Only BadCrc reaches the board. The other flaws are refused first, so their error output is that
// one line. For every flaw the frames file is never created.
TEST_F(CaptureConfigureTest, ABrokenFileFailsWithItsMessageAndTakesNoFrame) {
    const struct {
        testbit::Flaw flaw;
        const char* says;
    } cases[] = {
        {testbit::Flaw::BadCrc,
         "the FPGA reported a CRC error and stays blank: check the .bit file "
         "(FPGAがCRCエラーを報告しました。ビットファイルを確認してください)\n"},
        {testbit::Flaw::WrongDevice, "is for 3s400"},
        {testbit::Flaw::Cut, "is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flaw));
        const auto frames = dir_ / "frames.csv";
        EXPECT_EQ(Run({"--simulate=blank", "--configure",
                       BitFile("broken.bit", testbit::StartupClock::Jtag, c.flaw), "-o",
                       frames.string()}),
                  CaptureFailed);
        const std::string err = ReadAll(err_);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(frames));
        // A file refused before the board is touched says nothing else.
        if (c.flaw != testbit::Flaw::BadCrc) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        }
    }
}

TEST_F(CaptureConfigureTest, CtrlCCancelsTheConfigurationAndEndsAsStopped) {
    // The stop is already requested before the run begins, so the configuration is cancelled and
    // the board stays blank.
    RequestCaptureStop(SIGINT);
    EXPECT_EQ(Run({"--simulate=blank", "--configure",
                   BitFile("fft.bit", testbit::StartupClock::Jtag), "--frames", "1"}),
              130);
    EXPECT_NE(ReadAll(err_).find("configuration cancelled: the FPGA is left blank"),
              std::string::npos);
}

// A file that cannot be what it is given for is refused before the cable is reached:
// nothing listens at the cable's address, so any line about the cable would show.
TEST_F(CaptureConfigureTest, AFileThatCannotDoIsRefusedBeforeTheCableIsReached) {
    // A directory whose name ends in .bit, so the refusal has to come from checking the file type,
    // not the name.
    std::filesystem::create_directories(dir_ / "folder.bit");
    const std::string cclk = BitFile("cclk.bit", testbit::StartupClock::Cclk);
    const std::string jtag = BitFile("jtag.bit", testbit::StartupClock::Jtag);
    const struct {
        const char* option;
        std::string file;
        std::string says;
    } cases[] = {
        {"--configure", cclk,
         "the .bit file " + cclk + " starts up on CCLK, as the flash wants: to load through JTAG"},
        {"--flash", jtag, "the .bit file " + jtag + " starts up on the JTAG clock"},
        {"--configure", (dir_ / "folder.bit").string(),
         (dir_ / "folder.bit").string() + " is a folder, not a .bit file"},
#if !defined(_WIN32)
        {"--flash", "/dev/zero", "/dev/zero is not a regular file"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Run({"--cable", "xvc://127.0.0.1:1", c.option, c.file}), CaptureFailed);
        const std::string err = ReadAll(err_);
        // rfind with position 0 returns 0 only when the message begins with the expected text. The
        // newline count then confirms it is the only line.
        EXPECT_EQ(err.rfind("lamero-capture: " + c.says, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// A Ctrl-C that comes after the last point where the configuration can stop (the flash
// written and verified, the FPGA loading from it) is not lost: the board is configured,
// and the run ends as stopped, without the detection.
TEST_F(CaptureConfigureTest, ACtrlCAtTheEndOfAConfigurationEndsTheRunAsStopped) {
    // The first run, with no stop set, counts how many clock readings a full flash takes. For
    // example, if that is N, the second run requests the stop on its Nth reading, the last one.
    // This assumes both runs read the clock the same number of times.
    const std::string file = BitFile("fft.bit", testbit::StartupClock::Cclk);
    SetConfigClock(CountingNow);
    ConfigReadings = 0;
    StopAtConfigReading = -1;
    ASSERT_EQ(Run({"--simulate=blank", "--flash", file}), CaptureDone);
    ASSERT_GT(ConfigReadings, 0);
    StopAtConfigReading = ConfigReadings;
    ConfigReadings = 0;
    EXPECT_EQ(Run({"--simulate=blank", "--flash", file}), CaptureStopped);
    const std::string err = ReadAll(err_);
    EXPECT_NE(err.find("the XCF flash is written and verified"), std::string::npos) << err;
    EXPECT_NE(err.find("lamero-capture: stopped once the configuration had finished\n"),
              std::string::npos)
        << err;
    // The absence of the detection line shows the stop ends the run between configuring and
    // detecting.
    EXPECT_EQ(err.find("board found"), std::string::npos) << err;
}

}  // namespace
