// SPDX-License-Identifier: MIT
// lamero-capture on an FTDI cable, as a user runs it: the stand-in libftdi1 over the
// simulated board takes the real one's place through the dynamic loader's search path,
// which the children get; the LAMERO_FTDI_* variables describe the device plugged in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture/capture.h"
#include "testbit/bit_file.h"
#include "tests/simboard/child_process.h"

namespace {

using namespace std::chrono_literals;
using simboard_test::ChildProcess;
using Variables = std::vector<std::pair<std::string, std::string>>;

// Returns the file's bytes unaltered, read in binary mode; a missing file gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own folder under the temporary directory, named after the test. It is cleared
// before use and removed afterwards.
class CaptureFtdiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("lamero-capture-ftdi-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing the folder first means leftovers from an earlier run of the same test cannot be
        // mistaken for this run's output.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // Environment variables belong to the whole test process, so they are unset here;
        // otherwise a later test would inherit this test's device and library path.
        Unplug();
        unsetenv("LD_LIBRARY_PATH");
        std::filesystem::remove_all(dir_);
    }

    // Unsets every variable a test may set to describe a device, so each Run sees only what it
    // passes.
    static void Unplug() {
        for (const char* name :
             {"LAMERO_FTDI_BOARD", "LAMERO_FTDI_CHIP", "LAMERO_FTDI_FAULT", "LAMERO_FTDI_VIDPID",
              "LAMERO_FTDI_DESCRIPTION", "LAMERO_FTDI_SERIAL", "LAMERO_FTDI_CLOCK"})
            unsetenv(name);
    }

    // lamero-capture with args, the device the variables describe plugged in; every run
    // ends within a bound, whatever the cable does.
    ChildProcess& Run(std::vector<std::string> args, const Variables& device) {
        Unplug();
        setenv("LD_LIBRARY_PATH", FTDI_STANDIN_DIR, 1);
        // This is set before the device's variables are applied. Because setenv overwrites, a test
        // that lists LAMERO_FTDI_CLOCK itself would replace it.
        setenv("LAMERO_FTDI_CLOCK", "instant", 1);
        for (const auto& [name, value] : device) setenv(name.c_str(), value.c_str(), 1);
        args.insert(args.begin(), CAPTURE_PROGRAM);
        child_ = std::make_unique<ChildProcess>(args);
        // A run that outlives 60 seconds fails the expectation and prints the child's output. The
        // child is still returned to the caller.
        EXPECT_TRUE(child_->WaitForExit(60s)) << child_->Output();
        return *child_;
    }
    // Two sine frames of the model as raw words, through the printer port's simulated board.
    std::string Reference(const std::string& model) {
        const auto out = dir_ / "reference.raw";
        ChildProcess& capture = Run({"--simulate=" + model, "--source", "sine", "--frames", "2",
                                     "--format", "raw", "-o", out.string()},
                                    {});
        EXPECT_EQ(capture.ExitCode(), CaptureDone) << capture.Output();
        return ReadFile(out);
    }

    std::filesystem::path dir_;
    std::unique_ptr<ChildProcess> child_;
};

TEST_F(CaptureFtdiTest, ListCablesShowsTheAttachedDevicesWithTheirCableNames) {
    ChildProcess& listed =
        Run({"--list-cables"}, {{"LAMERO_FTDI_VIDPID", "0403:6014"},
                                {"LAMERO_FTDI_CHIP", "ft232h"},
                                {"LAMERO_FTDI_DESCRIPTION", "Digilent USB Device"},
                                {"LAMERO_FTDI_SERIAL", "210249A0B1C2"}});
    EXPECT_EQ(listed.ExitCode(), CaptureDone) << listed.Output();
    EXPECT_EQ(listed.Stdout(),
              "0403:6014  \"Digilent USB Device\"  serial \"210249A0B1C2\"  1 channel  --cable "
              "ft232h?serial=210249A0B1C2\n");

    ChildProcess& dual = Run({"--list-cables"}, {{"LAMERO_FTDI_SERIAL", "LMR0001"}});
    EXPECT_EQ(dual.ExitCode(), CaptureDone) << dual.Output();
    EXPECT_NE(dual.Stdout().find("0403:6010"), std::string::npos) << dual.Stdout();
    EXPECT_NE(dual.Stdout().find("2 channels  --cable ft2232?serial=LMR0001"), std::string::npos)
        << dual.Stdout();

    ChildProcess& none = Run({"--list-cables"}, {{"LAMERO_FTDI_BOARD", "none"}});
    EXPECT_EQ(none.ExitCode(), CaptureDone) << none.Output();
    EXPECT_EQ(none.Stdout(), "no FTDI device attached\n");
}

// The frames through each way of naming the cable are the printer port's, word for word,
// and a blank board behind the cable is configured through it first.
TEST_F(CaptureFtdiTest, FramesThroughTheCableAreThePrinterPortsAndABlankBoardIsConfigured) {
    const std::string reference = Reference("xcf");
    // Two frames take 2 × 1024 = 2048 bytes, the same 1024 bytes per frame that the pulled-cable
    // case below keeps.
    ASSERT_EQ(reference.size(), 2u * 1024);
    const auto out = dir_ / "frames.raw";
    const std::vector<std::string> frames{"--source", "sine", "--frames", "2",
                                          "--format", "raw",  "-o",       out.string()};
    struct Case {
        const char* cable;
        Variables device;
    };
    // Four ways to name the cable: the bare name with defaults, a chip with serial and interface,
    // a URL with VID:PID and a TCK, and an alias matched by describing an FT232H.
    const Case cases[] = {
        {"ftdi", {}},
        {"ft2232?serial=LMR0001&interface=A", {{"LAMERO_FTDI_SERIAL", "LMR0001"}}},
        {"ftdi://0403:6014?tck=6000000",
         {{"LAMERO_FTDI_VIDPID", "0403:6014"}, {"LAMERO_FTDI_CHIP", "ft232h"}}},
        {"digilent_hs2", {{"LAMERO_FTDI_VIDPID", "0403:6014"}, {"LAMERO_FTDI_CHIP", "ft232h"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cable);
        std::vector<std::string> args{"--cable", c.cable};
        args.insert(args.end(), frames.begin(), frames.end());
        ChildProcess& capture = Run(args, c.device);
        EXPECT_EQ(capture.ExitCode(), CaptureDone) << capture.Output();
        // Every case writes to the same out path, so each comparison reads the frames of that
        // case's run.
        EXPECT_EQ(ReadFile(out), reference);
    }

    const auto bit = dir_ / "fft.bit";
    // The file starts up on the JTAG clock, the kind --configure accepts.
    const std::vector<std::uint8_t> bytes =
        testbit::MakeBitFile({"fft_top", testbit::StartupClock::Jtag});
    std::ofstream(bit, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::vector<std::string> args{"--cable", "ft2232", "--configure", bit.string()};
    args.insert(args.end(), frames.begin(), frames.end());
    // A blank board behind the cable must be configured and then give exactly the printer port's
    // frames.
    ChildProcess& configured = Run(args, {{"LAMERO_FTDI_BOARD", "blank"}});
    EXPECT_EQ(configured.ExitCode(), CaptureDone) << configured.Output();
    EXPECT_NE(configured.Stderr().find("the FPGA is configured"), std::string::npos)
        << configured.Stderr();
    EXPECT_EQ(ReadFile(out), reference);
}

// Each fault ends the run with status 1 and one line that names the cable and the fix; a
// cable pulled mid-run keeps the frame taken before.
TEST_F(CaptureFtdiTest, EachFaultIsOneLineNamingTheCableAndTheFix) {
    const auto out = dir_ / "frames.raw";
    struct Case {
        const char* what;
        const char* cable;
        Variables device;
        const char* says;
        std::size_t kept;  // bytes left in the frames' file
    };
    const Case cases[] = {
        {"no device",
         "digilent_hs2",
         {{"LAMERO_FTDI_BOARD", "none"}},
         "the FTDI cable digilent_hs2 is not attached: check its USB connection",
         0},
        {"busy",
         "ft2232",
         {{"LAMERO_FTDI_FAULT", "busy"}},
         "the FTDI cable ft2232 is in use by another program: close that program",
         0},
        {"permission",
         "ft2232",
         {{"LAMERO_FTDI_FAULT", "access"}},
         "no permission to open the FTDI cable ft2232: install the udev rule "
         "60-lamero-ftdi.rules and join the group plugdev",
         0},
        {"FT232R",
         "ftdi://0403:6001",
         {{"LAMERO_FTDI_VIDPID", "0403:6001"}, {"LAMERO_FTDI_CHIP", "ft232r"}},
         "(the FT232R has no MPSSE engine",
         0},
        {"TCK too fast", "ft2232?tck=30000000", {}, "the TCK asked of the FTDI cable", 0},
        {"pulled mid-run",
         "ft2232",
         {{"LAMERO_FTDI_BOARD", "unplug:1"}},
         "the FTDI cable ft2232 stopped answering: check that it is still plugged in",
         1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so the size checked below comes only from this run.
        std::filesystem::remove(out);
        ChildProcess& capture = Run({"--cable", c.cable, "--source", "sine", "--frames", "3",
                                     "--format", "raw", "-o", out.string()},
                                    c.device);
        EXPECT_EQ(capture.ExitCode(), CaptureFailed) << capture.Output();
        const std::string& said = capture.Stderr();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The cable's line is one line, whatever else the run says around it.
        const std::size_t line = said.find("FTDI cable");
        ASSERT_NE(line, std::string::npos) << said;
        // If no newline precedes the cable's text, rfind returns npos, and npos + 1 wraps to 0,
        // the start of the output; either way start is the beginning of that line.
        const std::size_t start = said.rfind('\n', line) + 1;
        EXPECT_TRUE(said.compare(start, 16, "lamero-capture: ") == 0) << said;
        std::error_code error;
        // A missing file counts as 0 bytes. The pulled-mid-run case, with unplug:1, must keep 1024
        // bytes, one frame.
        EXPECT_EQ(std::filesystem::exists(out) ? std::filesystem::file_size(out, error) : 0,
                  c.kept);
    }

    // The five-digit product ID makes the cable name fail to parse, so the run ends with the usage
    // status and the naming help.
    ChildProcess& malformed = Run({"--cable", "ftdi://0403:60100"}, {});
    EXPECT_EQ(malformed.ExitCode(), CaptureUsage);
    EXPECT_NE(malformed.Stderr().find("an FTDI cable is named ftdi, ft2232"), std::string::npos)
        << malformed.Stderr();
}

}  // namespace
