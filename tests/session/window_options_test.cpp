// lamero.exe's command line: what each line gives the window, and the text it answers
// with otherwise.
#include "session/window_options.h"

#include <gtest/gtest.h>

#include "session/board_options.h"

namespace {

const std::string TryHelp = "\nTry 'lamero --help'.\n";

struct Case {
    const char* name;
    std::vector<std::string> args;
    WindowCommand command;
    // Run: the board and --trace.
    bool simulate = false;
    std::string model;
    std::string xvcHost;
    std::uint16_t xvcPort = 0;
    bool trace = false;
    // Exit and Error: the whole text, when given.
    std::string text;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class WindowOptionsTest : public testing::TestWithParam<Case> {};

TEST_P(WindowOptionsTest, Parses) {
    const Case& c = GetParam();
    std::vector<std::string> args{"lamero"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    WindowOptions options;
    std::string text;
    ASSERT_EQ(ParseWindowOptions(args, options, text), c.command) << text;
    if (c.command == WindowCommand::Run) {
        EXPECT_EQ(text, "");
        EXPECT_EQ(options.board.simulate, c.simulate);
        EXPECT_EQ(options.board.model, c.model);
        EXPECT_EQ(options.board.xvcHost, c.xvcHost);
        EXPECT_EQ(options.board.xvcPort, c.xvcPort);
        EXPECT_EQ(options.board.parport, "");
        EXPECT_EQ(options.board.base, PortBases[0]) << "the port group chooses the base";
        EXPECT_EQ(options.trace, c.trace);
    } else if (!c.text.empty()) {
        EXPECT_EQ(text, c.text);
    } else {
        EXPECT_NE(text, "");
    }
}

using W = WindowCommand;
const std::string ConflictText =
    "lamero: --simulate puts a board on the printer port; it does not go with --cable (serve a "
    "simulated board with lamero-simboard --xvc instead)" +
    TryHelp;

INSTANTIATE_TEST_SUITE_P(
    , WindowOptionsTest,
    testing::Values(
        Case{.name = "None", .args = {}, .command = W::Run},
        Case{"Simulate", {"--simulate"}, W::Run, true, "xcf"},
        Case{"SimulateModel", {"--simulate=hang"}, W::Run, true, "hang"},
        Case{"SimulateParameterisedModel", {"--simulate=unplug:3"}, W::Run, true, "unplug:3"},
        Case{"LastSimulateWins", {"--simulate=fpga", "--simulate"}, W::Run, true, "xcf"},
        Case{"TraceAndSimulate", {"--trace", "--simulate=fpga"}, W::Run, true, "fpga", "", 0, true},
        Case{"Trace", {"--trace"}, W::Run, false, "", "", 0, true},
        Case{"CableSeparateValue",
             {"--cable", "xvc://127.0.0.1"},
             W::Run,
             false,
             "",
             "127.0.0.1",
             2542},
        Case{"CableJoinedValue",
             {"--cable=xvc://lab-pc:3000", "--trace"},
             W::Run,
             false,
             "",
             "lab-pc",
             3000,
             true},
        Case{"LastCableWins",
             {"--cable", "xvc://a", "--cable=xvc://b:7"},
             W::Run,
             false,
             "",
             "b",
             7},
        Case{.name = "Version",
             .args = {"--version"},
             .command = W::Exit,
             .text = std::string("lamero ") + LAMERO_VERSION + "\n"},
        // Help and version answer as soon as they are read, before the models are checked.
        Case{.name = "HelpBeforeAModelIsChecked",
             .args = {"--simulate=nosuch", "-h"},
             .command = W::Exit},
        Case{.name = "UnknownModel",
             .args = {"--simulate=nosuch"},
             .command = W::Error,
             .text = "lamero: unknown board model 'nosuch'; the models are:\n" + ModelList()},
        Case{.name = "EmptyModel",
             .args = {"--simulate="},
             .command = W::Error,
             .text = "lamero: " + UnknownModelText("")},
        // Every --simulate's model is checked, not just the last one's.
        Case{.name = "AnEarlierUnknownModel",
             .args = {"--simulate=nosuch", "--simulate=fpga"},
             .command = W::Error,
             .text = "lamero: " + UnknownModelText("nosuch")},
        Case{.name = "CableNotXvc",
             .args = {"--cable", "lab-pc:2542"},
             .command = W::Error,
             .text = "lamero: --cable takes xvc://HOST[:PORT], not 'lab-pc:2542'" + TryHelp},
        Case{.name = "CablePortOutOfRange",
             .args = {"--cable=xvc://host:99999"},
             .command = W::Error,
             .text = "lamero: --cable takes xvc://HOST[:PORT], not 'xvc://host:99999'" + TryHelp},
        Case{.name = "CableEmptyJoinedValue",
             .args = {"--cable="},
             .command = W::Error,
             .text = "lamero: --cable takes xvc://HOST[:PORT], not ''" + TryHelp},
        Case{.name = "CableWithoutValue",
             .args = {"--trace", "--cable"},
             .command = W::Error,
             .text = "lamero: missing value after '--cable'." + TryHelp},
        // The option after --cable is its value, and that is no address.
        Case{.name = "CableFollowedByAnOption",
             .args = {"--cable", "--trace"},
             .command = W::Error,
             .text = "lamero: --cable takes xvc://HOST[:PORT], not '--trace'" + TryHelp},
        Case{.name = "UnknownOption",
             .args = {"--bogus"},
             .command = W::Error,
             .text = "lamero: unknown option '--bogus'." + TryHelp},
        Case{.name = "TraceWithValue",
             .args = {"--trace=1"},
             .command = W::Error,
             .text = "lamero: unknown option '--trace=1'." + TryHelp},
        // The printer port is a base of the port group here; there is no ppdev device.
        Case{.name = "Parport",
             .args = {"--parport=/dev/parport0"},
             .command = W::Error,
             .text = "lamero: unknown option '--parport=/dev/parport0'." + TryHelp},
        Case{.name = "SingleDash",
             .args = {"-simulate"},
             .command = W::Error,
             .text = "lamero: unknown option '-simulate'." + TryHelp},
        // The first bad option is the answer, even with help asked for after it.
        Case{.name = "UnknownOptionBeforeHelp",
             .args = {"--bogus", "--help"},
             .command = W::Error,
             .text = "lamero: unknown option '--bogus'." + TryHelp},
        Case{.name = "StrayArgument",
             .args = {"fpga"},
             .command = W::Error,
             .text = "lamero: unexpected argument 'fpga'" + TryHelp},
        Case{.name = "ModelAsASeparateArgument",
             .args = {"--simulate", "fpga"},
             .command = W::Error,
             .text = "lamero: unexpected argument 'fpga'" + TryHelp},
        Case{.name = "SimulateWithCable",
             .args = {"--simulate", "--cable", "xvc://127.0.0.1"},
             .command = W::Error,
             .text = ConflictText},
        Case{.name = "CableWithSimulateAfterIt",
             .args = {"--cable=xvc://127.0.0.1", "--simulate=fpga"},
             .command = W::Error,
             .text = ConflictText}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WindowOptionsHelp, ListsTheOptionsAndEveryModel) {
    WindowOptions options;
    std::string help;
    ASSERT_EQ(ParseWindowOptions({"lamero", "--help"}, options, help), WindowCommand::Exit);
    EXPECT_TRUE(help.starts_with("Usage: lamero [options]\n")) << help;
    for (const char* option :
         {"--simulate[=MODEL]", "--cable xvc://HOST[:PORT]", "--trace", "-h, --help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_TRUE(help.ends_with("Board models for --simulate:\n" + ModelList())) << help;
    EXPECT_EQ(help.find("--parport"), std::string::npos) << "an option lamero.exe does not take";

    std::string shortHelp;
    ASSERT_EQ(ParseWindowOptions({"lamero", "--trace", "-h"}, options, shortHelp),
              WindowCommand::Exit);
    EXPECT_EQ(shortHelp, help);
}

}  // namespace
