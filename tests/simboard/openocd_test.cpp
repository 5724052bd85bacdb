// SPDX-License-Identifier: MIT
// OpenOCD, an IEEE 1149.1 implementation we did not write, probes the simulated board
// through lamero-simboard: what it finds on the chain is checked against the board's
// data sheet values, not against our own host-side JTAG code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "testbit/bit_file.h"
#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ChildProcess;
using simboard_test::StartServer;

constexpr std::uint32_t FpgaIdcode = 0x01414093;
constexpr std::uint32_t XcfIdcode = 0x05045093;
constexpr std::uint32_t FpgaDone = 0x20;  // FPGA IR capture bit 5
// A hung OpenOCD or server fails the test here instead of stalling the run.
constexpr std::chrono::seconds OpenocdDeadline(60);

std::string Openocd() {
    const std::string built = SIMBOARD_OPENOCD;
    if (!built.empty() && access(built.c_str(), X_OK) == 0) return built;
    return simboard_test::FindOnPath("openocd");
}

// The first hex number after "<prefix>", or -1.
std::int64_t HexAfter(const std::string& text, const std::string& prefix) {
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos) return -1;
    std::size_t used = 0;
    try {
        const std::int64_t value = std::stoll(text.substr(at + prefix.size()), &used, 16);
        return used > 0 ? value : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

struct Probe {
    const char* model;
    bool withXcf;
    bool done;       // FPGA configured: DONE high in its IR capture
    bool signature;  // the FFT design answers in USER1 status bits 16-18
};

void PrintTo(const Probe& probe, std::ostream* out) {
    *out << probe.model;
}

// One OpenOCD run against one board model: examine and validate the chain, load USER1
// and read the design's status word with a 24-bit data scan of 0.
class OpenocdProbe : public testing::TestWithParam<Probe> {};

TEST_P(OpenocdProbe, FindsTheChainAndTheDesignAsTheModelSays) {
    const Probe& probe = GetParam();
    const std::string openocd = Openocd();
    ASSERT_FALSE(openocd.empty())
        << "openocd is not installed (looked for '" << SIMBOARD_OPENOCD
        << "' and on PATH). This check needs Debian's openocd package; scripts/setup "
           "installs it.";

    auto server = StartServer({"--model", probe.model, "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();

    // -d3: the IR capture of each tap is logged at debug level during validation.
    ChildProcess run({openocd, "-d3", "-c", "set SIMBOARD_PORT " + std::to_string(server.port),
                      "-c", std::string("set SIMBOARD_CHAIN ") + (probe.withXcf ? "xcf" : "fpga"),
                      "-f", SIMBOARD_OPENOCD_CFG, "-c", "init", "-c", "irscan fpga.tap 0x02", "-c",
                      "echo \"USER1 status 0x[drscan fpga.tap 24 0]\"",
                      // a reset by TMS alone must bring IDCODE back in place of USER1
                      "-c", "jtag arp_init", "-c", "shutdown"});
    ASSERT_TRUE(run.Started()) << openocd;
    ASSERT_TRUE(run.WaitForExit(OpenocdDeadline)) << "openocd did not finish in time:\n"
                                                  << run.Output();
    const std::string& log = run.Output();
    SCOPED_TRACE(log);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(log.find("\nError"), std::string::npos);  // mismatches are errors, exit 0
    EXPECT_EQ(log.find("UNEXPECTED"), std::string::npos);

    // IDCODEs after Test-Logic-Reset, read from the TDO end: the FPGA first. Once at
    // init, once more after USER1 was loaded.
    const std::size_t user1 = log.find("USER1 status");
    const std::string fpgaFound = "JTAG tap: fpga.tap tap/device found: " + Hex(FpgaIdcode);
    const std::string xcfFound = "JTAG tap: xcf.tap tap/device found: " + Hex(XcfIdcode);
    for (const std::size_t from : {std::size_t{0}, user1}) {
        const std::size_t fpga = log.find(fpgaFound, from);
        ASSERT_NE(fpga, std::string::npos) << "from " << from;
        if (probe.withXcf) {
            const std::size_t xcf = log.find(xcfFound, from);
            ASSERT_NE(xcf, std::string::npos) << "from " << from;
            EXPECT_LT(fpga, xcf);
        }
    }
    EXPECT_LT(log.find(fpgaFound), user1);

    const std::int64_t fpgaCapture = HexAfter(log, "fpga.tap: IR capture 0x");
    ASSERT_GE(fpgaCapture, 0);
    EXPECT_EQ(fpgaCapture & 3, 1);
    EXPECT_EQ((fpgaCapture & FpgaDone) != 0, probe.done);
    if (probe.withXcf) {
        const std::int64_t xcfCapture = HexAfter(log, "xcf.tap: IR capture 0x");
        ASSERT_GE(xcfCapture, 0);
        EXPECT_EQ(xcfCapture & 3, 1);
    }

    const std::int64_t status = HexAfter(log, "USER1 status 0x");
    ASSERT_GE(status, 0);
    EXPECT_EQ(((status >> 16) & 7) == 5, probe.signature) << "status " << Hex(status);

    EXPECT_TRUE(server.process->WaitForStderr("client ended the session", OpenocdDeadline));
}

INSTANTIATE_TEST_SUITE_P(
    Models, OpenocdProbe,
    testing::Values(Probe{"xcf", true, true, true}, Probe{"otherdesign", true, true, false},
                    Probe{"blank", true, false, false}, Probe{"fpga", false, true, true}),
    [](const testing::TestParamInfo<Probe>& info) { return std::string(info.param.model); });

// OpenOCD's virtex2 driver loads a generated bitstream into the blank board over
// remote_bitbang (JPROGRAM, CFG_IN, JSTART and its clocks); the design then answers in
// USER1. A bitstream with a bad CRC leaves the FPGA blank.
struct Load {
    const char* name;
    testbit::Flaw flaw;
    bool signature;
};

class OpenocdPldLoad : public testing::TestWithParam<Load> {};

TEST_P(OpenocdPldLoad, ConfiguresTheBlankBoardOnlyWithAGoodBitstream) {
    const std::string openocd = Openocd();
    ASSERT_FALSE(openocd.empty()) << "openocd is not installed (looked for '" << SIMBOARD_OPENOCD
                                  << "' and on PATH); scripts/setup installs it.";
    char pattern[] = "/tmp/lamero-pldXXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    const std::string bit = std::string(dir) + "/design.bit";
    testbit::BitOptions options;
    options.flaw = GetParam().flaw;
    const std::vector<std::uint8_t> bytes = testbit::MakeBitFile(options);
    std::FILE* f = std::fopen(bit.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fclose(f), 0);

    auto server = StartServer({"--model", "blank", "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    ChildProcess run({openocd, "-c", "set SIMBOARD_PORT " + std::to_string(server.port), "-f",
                      SIMBOARD_OPENOCD_CFG, "-c", "pld device virtex2 fpga.tap", "-c", "init", "-c",
                      "pld load 0 " + bit, "-c", "irscan fpga.tap 0x02", "-c",
                      "echo \"USER1 status 0x[drscan fpga.tap 24 0]\"", "-c", "shutdown"});
    ASSERT_TRUE(run.Started()) << openocd;
    ASSERT_TRUE(run.WaitForExit(OpenocdDeadline)) << run.Output();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    const std::string& log = run.Output();
    SCOPED_TRACE(log);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_NE(log.find("loaded file"), std::string::npos);
    const std::int64_t status = HexAfter(log, "USER1 status 0x");
    ASSERT_GE(status, 0);
    EXPECT_EQ(((status >> 16) & 7) == 5, GetParam().signature) << "status " << Hex(status);
}

INSTANTIATE_TEST_SUITE_P(Bitstreams, OpenocdPldLoad,
                         testing::Values(Load{"good", testbit::Flaw::None, true},
                                         Load{"badcrc", testbit::Flaw::BadCrc, false}),
                         [](const testing::TestParamInfo<Load>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
