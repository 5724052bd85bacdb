// SPDX-License-Identifier: MIT
// lamero-capture configures the Verilated board started blank, over XVC, and the
// Verilog design then gives the frames the simulated board gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testbit/bit_file.h"
#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ChildProcess;

// The board starts blank and is configured by lamero-capture itself, so a frame equal to the
// --simulate reference shows the loaded design computes as the model does.
TEST(RtlLameroConfigureTest, ABlankRtlBoardConfiguredByLameroCaptureGivesTheSimulatedFrames) {
    const auto bit = std::filesystem::path(testing::TempDir()) / "rtl_lamero_configure.bit";
    const std::vector<std::uint8_t> bytes = testbit::MakeBitFile({});
    std::ofstream(bit, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The server runs with an unconfigured FPGA and takes a free port, reported back through
    // StartServer; a port of 0 means it did not come up, and its output explains why.
    const simboard_test::RunningServer server =
        simboard_test::StartServer({"--blank", "--xvc", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    // Both runs get the same capture options, one sine frame as CSV, so their outputs can differ
    // only through the board behind them.
    const std::vector<std::string> frames = {"--source", "sine",     "--frames",
                                             "1",        "--format", "csv"};
    std::vector<std::string> rtl = {RTLBOARD_CAPTURE, "--cable",
                                    "xvc://127.0.0.1:" + std::to_string(server.port), "--configure",
                                    bit.string()};
    std::vector<std::string> simulated = {RTLBOARD_CAPTURE, "--simulate"};
    rtl.insert(rtl.end(), frames.begin(), frames.end());
    simulated.insert(simulated.end(), frames.begin(), frames.end());
    ChildProcess configured(rtl);
    // The configured run gets twice the reference's time: before it captures, it shifts the whole
    // bitstream through XVC into the Verilated design.
    ASSERT_TRUE(configured.WaitForExit(std::chrono::seconds(120))) << configured.Output();
    ChildProcess reference(simulated);
    ASSERT_TRUE(reference.WaitForExit(std::chrono::seconds(60))) << reference.Output();
    EXPECT_EQ(configured.ExitCode(), 0) << configured.Stderr();
    EXPECT_NE(configured.Stderr().find("the FPGA is configured"), std::string::npos)
        << configured.Stderr();
    // One header line and 256 rows for the single frame.
    EXPECT_EQ(std::count(configured.Stdout().begin(), configured.Stdout().end(), '\n'), 1 + 256);
    // Compared with == so that a failure prints the message rather than both whole outputs.
    EXPECT_TRUE(configured.Stdout() == reference.Stdout()) << "the frame differs";
    std::filesystem::remove(bit);
}

}  // namespace
