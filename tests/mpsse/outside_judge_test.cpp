// SPDX-License-Identifier: MIT
// openFPGALoader, which we did not write, drives the simulated board through the
// stand-in libftdi1 and libusb-1.0 found on the dynamic loader's search path: it must
// find the chain with its FTDI cables and load a bitstream into the blank FPGA. This
// shows that the command processor answers as a chip does, not only as lamero expects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testbit/bit_file.h"
#include "tests/simboard/child_process.h"

namespace {

using simboard_test::ChildProcess;

constexpr std::chrono::seconds kDeadline(120);

std::string OpenFpgaLoader() {
    const std::string built = MPSSE_OPENFPGALOADER;
    if (!built.empty() && access(built.c_str(), X_OK) == 0) return built;
    return simboard_test::FindOnPath("openFPGALoader");
}

class OutsideJudge : public testing::Test {
  protected:
    void SetUp() override {
        loader_ = OpenFpgaLoader();
        ASSERT_FALSE(loader_.empty())
            << "openFPGALoader is not installed (looked for '" << MPSSE_OPENFPGALOADER
            << "' and on PATH). This check needs Debian's openfpgaloader package; "
               "scripts/setup installs it.";
        char pattern[] = "/tmp/lamero-mpsseXXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir_ = made;
    }
    void TearDown() override {
        for (const std::string& f : files_) std::remove(f.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }

    std::string File(const std::string& name) {
        files_.push_back(dir_ + "/" + name);
        return files_.back();
    }

    // Runs openFPGALoader with the stand-ins first on the search path and the simulated
    // device as the environment describes it; gives its exit code, output in output_.
    int Run(const std::vector<std::string>& env, const std::vector<std::string>& args) {
        stats_ = File("stats.txt");
        std::remove(stats_.c_str());
        std::vector<std::string> argv = {"/usr/bin/env",
                                         std::string("LD_LIBRARY_PATH=") + MPSSE_STANDIN_DIR,
                                         "LAMERO_FTDI_STATS=" + stats_};
        argv.insert(argv.end(), env.begin(), env.end());
        argv.push_back(loader_);
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess run(argv);
        EXPECT_TRUE(run.Started());
        EXPECT_TRUE(run.WaitForExit(kDeadline)) << run.Output();
        output_ = run.Output();
        return run.ExitCode();
    }

    // A test bitstream in the test's folder.
    std::string BitFile(const testbit::BitOptions& options) {
        const std::vector<std::uint8_t> bytes = testbit::MakeBitFile(options);
        const std::string bit = File("fft_top.bit");
        std::ofstream(bit, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return bit;
    }

    // The stand-in's counters and the FPGA's state at the last close.
    std::string Stats() const {
        std::ifstream in(stats_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string loader_;
    std::string dir_;
    std::vector<std::string> files_;
    std::string stats_;
    std::string output_;
};

TEST_F(OutsideJudge, DetectFindsTheChainThroughEachCable) {
    struct Case {
        const char* cable;
        const char* chip;
        const char* model;
        bool xcf;
    };
    for (const Case c :
         {Case{"ft2232", "ft2232h", "xcf", true}, Case{"ft2232", "ft2232h", "fpga", false},
          Case{"ft4232", "ft4232h", "xcf", true}, Case{"ft232", "ft232h", "blank", true},
          Case{"digilent_hs2", "ft232h", "xcf", true}, Case{"digilent", "ft2232d", "xcf", true}}) {
        SCOPED_TRACE(testing::Message() << c.cable << " " << c.model);
        const int code = Run({std::string("LAMERO_FTDI_CHIP=") + c.chip,
                              std::string("LAMERO_FTDI_BOARD=") + c.model},
                             {"-c", c.cable, "--detect"});
        SCOPED_TRACE(output_);
        EXPECT_EQ(code, 0);
        EXPECT_NE(output_.find("idcode 0x1414093"), std::string::npos);
        EXPECT_NE(output_.find("xc3s200"), std::string::npos);
        EXPECT_EQ(output_.find("xcf02s") != std::string::npos, c.xcf);
        EXPECT_NE(Stats().find("bad_commands=0 "), std::string::npos) << Stats();
    }
}

// The board checks the bitstream's CRC and device, so a broken file leaves it blank even
// where openFPGALoader reports success.
TEST_F(OutsideJudge, LoadsATestBitstreamIntoTheBlankBoard) {
    struct Case {
        testbit::Flaw flaw;
        const char* fpga;
    };
    for (const Case c :
         {Case{testbit::Flaw::None, "fpga=fft"}, Case{testbit::Flaw::BadCrc, "fpga=crc-error"}}) {
        testbit::BitOptions options;
        options.flaw = c.flaw;
        const std::string bit = BitFile(options);
        const int code =
            Run({"LAMERO_FTDI_BOARD=blank"}, {"-c", "ft2232", "--index-chain", "1", bit});
        SCOPED_TRACE(output_);
        EXPECT_EQ(code, 0);
        EXPECT_NE(Stats().find(c.fpga), std::string::npos) << Stats();
    }
}

// openFPGALoader cannot judge the XCF write. The flash erases and programs only while
// TCK stays in Run-Test/Idle under its instruction, and leaving Run-Test/Idle ends the
// operation (Xilinx's programming notes for the XCF00S). openFPGALoader 0.10 keeps its
// MPSSE commands in its buffer while it sleeps for the program time, so the flash
// leaves Run-Test/Idle one TCK after ISC_PROGRAM, on a real board as on this one. The
// flash write is checked through lamero's own flow instead (config tests).

// Without a device openFPGALoader fails as it does with no cable plugged in.
TEST_F(OutsideJudge, NoDeviceIsNoCable) {
    EXPECT_NE(Run({"LAMERO_FTDI_BOARD=none"}, {"-c", "ft2232", "--detect"}), 0);
    EXPECT_EQ(output_.find("xc3s200"), std::string::npos) << output_;
}

}  // namespace
