// SPDX-License-Identifier: MIT
// openFPGALoader, an XVC client we did not write, detects the chain of the simulated
// board through lamero-simboard --xvc: the parts it names come from its own table of
// IDCODEs, not from our host-side code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ChildProcess;
using simboard_test::StartServer;

// One bound for openFPGALoader to finish and for the server to log the client's disconnect, so a
// hang fails the test instead of stalling it.
constexpr std::chrono::seconds Deadline(60);

// The build-configured path wins when it is executable; otherwise PATH is searched, and an empty
// result means neither was found.
std::string OpenFpgaLoader() {
    const std::string built = SIMBOARD_OPENFPGALOADER;
    if (!built.empty() && access(built.c_str(), X_OK) == 0) return built;
    return simboard_test::FindOnPath("openFPGALoader");
}

// withXcf says whether the model's chain holds the flash, so its xcf02s line must appear exactly
// then.
struct Detection {
    const char* model;
    bool withXcf;
};

class OpenFpgaLoaderDetect : public testing::TestWithParam<Detection> {};

TEST_P(OpenFpgaLoaderDetect, FindsTheFlashAndTheFpgaOverXvc) {
    const std::string loader = OpenFpgaLoader();
    ASSERT_FALSE(loader.empty())
        << "openFPGALoader is not installed (looked for '" << SIMBOARD_OPENFPGALOADER
        << "' and on PATH). This check needs Debian's openfpgaloader package; scripts/setup "
           "installs it.";
    // With port 0 the server picks a free port; port stays 0 when it printed no TCP address.
    auto server = StartServer({"--xvc", "--model", GetParam().model, "--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();

    ChildProcess run({loader, "-c", "xvc-client", "--ip", "127.0.0.1", "--port",
                      std::to_string(server.port), "--detect"});
    ASSERT_TRUE(run.Started()) << loader;
    // At the deadline WaitForExit kills openFPGALoader and returns false, and ExitCode is only
    // valid after a true result.
    ASSERT_TRUE(run.WaitForExit(Deadline)) << "openFPGALoader did not finish:\n" << run.Output();
    const std::string& log = run.Output();
    SCOPED_TRACE(log);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_NE(log.find("idcode 0x1414093"), std::string::npos);
    EXPECT_NE(log.find("model  xc3s200"), std::string::npos);
    // Comparing presence with withXcf fails both when the flash is missing and when it shows up on
    // the FPGA-only model.
    EXPECT_EQ(log.find("model  xcf02s") != std::string::npos, GetParam().withXcf);
    // The session must also end cleanly on the server's side, not just in the client.
    EXPECT_TRUE(server.process->WaitForStderr("client disconnected", Deadline));
}

INSTANTIATE_TEST_SUITE_P(Models, OpenFpgaLoaderDetect,
                         testing::Values(Detection{"xcf", true}, Detection{"fpga", false}),
                         [](const testing::TestParamInfo<Detection>& info) {
                             // The model names each instance, as in .../xcf and .../fpga.
                             return std::string(info.param.model);
                         });

}  // namespace
