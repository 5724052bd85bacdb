// SPDX-License-Identifier: MIT
// The windows' command line: what each line gives the window, and the text it answers
// with otherwise. The same table runs on Linux, under Wine and under qemu-i386.
#include "session/window_options.h"

#include <gtest/gtest.h>

#include "session/board_options.h"
#include "session/ftdi_cable_name.h"

namespace {

// Ends nearly every error answer below and starts on a new line; the UnknownModel answer ends with
// the model list instead.
const std::string TryHelp = "\nTry 'lamero --help'.\n";

// One command line and what parsing it must give. The board fields and trace are compared only
// when the command is Run. Text is compared only for Exit and Error, where an empty text means any
// non-empty answer will do.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // Decides which half of the case Parses checks.
    WindowCommand command;
    // Run: the board and --trace.
    bool simulate;
    std::string model;
    std::string xvcHost;
    std::uint16_t xvcPort;
    bool trace;
    std::string parport;
    std::uint16_t portBase;
    // Exit and Error: the whole text, when given.
    std::string text;
    std::string ftdi = "";  // Run: the FTDI cable named
};

// A line that opens the window.
Case Runs(const char* name, std::vector<std::string> args, bool simulate, std::string model,
          std::string xvcHost = "", std::uint16_t xvcPort = 0, bool trace = false,
          std::string parport = "", std::uint16_t portBase = 0) {
    // Fills the Run fields in the order Case declares them and leaves text empty; ftdi is not
    // listed, so it keeps its empty default.
    return {name,
            std::move(args),
            WindowCommand::Run,
            simulate,
            std::move(model),
            std::move(xvcHost),
            xvcPort,
            trace,
            std::move(parport),
            portBase,
            ""};
}
// A line answered with text (any text when none is given), the window left closed.
Case Answers(const char* name, std::vector<std::string> args, WindowCommand command,
             std::string text = "") {
    // The board fields and trace are zeroed only to fill the struct; Parses never compares them
    // for Exit or Error.
    return {name, std::move(args), command, false, "", "", 0, false, "", 0, std::move(text)};
}
// A line that opens the window on an FTDI cable.
Case RunsFtdi(const char* name, std::vector<std::string> args, std::string ftdi) {
    // Built on Runs with no simulation and no model, so only ftdi differs. It holds the --cable
    // value exactly as typed, query included, because options.board.ftdi must equal the whole
    // value.
    Case c = Runs(name, std::move(args), false, "");
    c.ftdi = std::move(ftdi);
    return c;
}
// The answer to a --cable that names no cable.
std::string NoCable(const std::string& value) {
    // The value is quoted as given, so --cable= shows '' and an option taken as the value shows
    // its own name.
    return "lamero: --cable takes xvc://HOST[:PORT] or " + std::string(FtdiCableSyntax) +
           ", not '" + value + "'" + TryHelp;
}
// Lets gtest print a failing parameter by its case name rather than as the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class WindowOptionsTest : public testing::TestWithParam<Case> {};

// Every case runs through this one test. Fields of the options that are not compared here are not
// checked by any case.
TEST_P(WindowOptionsTest, Parses) {
    const Case& c = GetParam();
    // The program name comes first, as in argv, so each case lists only the arguments after it.
    std::vector<std::string> args{"lamero"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    WindowOptions options;
    std::string text;
    // ASSERT: with the wrong command, the field checks below would compare the wrong kind of
    // result; the answer text shows why.
    ASSERT_EQ(ParseWindowOptions(args, options, text), c.command) << text;
    if (c.command == WindowCommand::Run) {
        EXPECT_EQ(text, "");
        EXPECT_EQ(options.board.simulate, c.simulate);
        EXPECT_EQ(options.board.model, c.model);
        EXPECT_EQ(options.board.xvcHost, c.xvcHost);
        EXPECT_EQ(options.board.xvcPort, c.xvcPort);
        EXPECT_EQ(options.board.parport, c.parport);
        EXPECT_EQ(options.board.ftdi, c.ftdi);
        EXPECT_EQ(options.board.portBase, c.portBase);
        // The base is the first of PortBases whatever the line holds, even with --port-base, which
        // fills portBase alone.
        EXPECT_EQ(options.board.base, PortBases[0]) << "the port group chooses the base";
        EXPECT_EQ(options.trace, c.trace);
    } else if (!c.text.empty()) {
        EXPECT_EQ(text, c.text);
    } else {
        EXPECT_NE(text, "");
    }
}

using W = WindowCommand;
// Only the middle of the message; each use adds the "lamero: " prefix and TryHelp around it.
std::string PortBaseText(const std::string& value) {
    return "--port-base takes the card's base in hex, 0x1 to 0xFFFD (e.g. 0xD010), not '" + value +
           "'";
}
const std::string ConflictText =
    "lamero: --simulate puts a board on the printer port; it does not go with --cable (serve a "
    "simulated board with lamero-simboard --xvc instead)" +
    TryHelp;

INSTANTIATE_TEST_SUITE_P(
    , WindowOptionsTest,
    testing::Values(
        Runs("None", {}, false, ""), Runs("Simulate", {"--simulate"}, true, "xcf"),
        Runs("SimulateModel", {"--simulate=hang"}, true, "hang"),
        Runs("SimulateParameterisedModel", {"--simulate=unplug:3"}, true, "unplug:3"),
        Runs("LastSimulateWins", {"--simulate=fpga", "--simulate"}, true, "xcf"),
        Runs("TraceAndSimulate", {"--trace", "--simulate=fpga"}, true, "fpga", "", 0, true),
        Runs("Trace", {"--trace"}, false, "", "", 0, true),
        Runs("CableSeparateValue", {"--cable", "xvc://127.0.0.1"}, false, "", "127.0.0.1", 2542),
        Runs("CableJoinedValue", {"--cable=xvc://lab-pc:3000", "--trace"}, false, "", "lab-pc",
             3000, true),
        Runs("LastCableWins", {"--cable", "xvc://a", "--cable=xvc://b:7"}, false, "", "b", 7),
        Answers("Version", {"--version"}, W::Exit, std::string("lamero ") + LAMERO_VERSION + "\n"),
        // Help and version answer as soon as they are read, before the models are checked.
        Answers("HelpBeforeAModelIsChecked", {"--simulate=nosuch", "-h"}, W::Exit),
        Answers("UnknownModel", {"--simulate=nosuch"}, W::Error,
                "lamero: unknown board model 'nosuch'; the models are:\n" + ModelList()),
        Answers("EmptyModel", {"--simulate="}, W::Error, "lamero: " + UnknownModelText("")),
        // Every --simulate's model is checked, not just the last one's.
        Answers("AnEarlierUnknownModel", {"--simulate=nosuch", "--simulate=fpga"}, W::Error,
                "lamero: " + UnknownModelText("nosuch")),
        RunsFtdi("FtdiFirstFound", {"--cable", "ftdi"}, "ftdi"),
        RunsFtdi("FtdiPresetWithSerial", {"--cable=digilent_hs2?serial=210249A"},
                 "digilent_hs2?serial=210249A"),
        RunsFtdi("FtdiByIds", {"--cable", "ftdi://0403:6010?interface=B&tck=6000000"},
                 "ftdi://0403:6010?interface=B&tck=6000000"),
        // The last --cable wins whichever kind each names.
        RunsFtdi("FtdiAfterXvc", {"--cable", "xvc://a", "--cable", "ft232h"}, "ft232h"),
        Runs("XvcAfterFtdi", {"--cable", "ft232h", "--cable=xvc://b:7"}, false, "", "b", 7),
        // A name that starts as an FTDI cable's but breaks the syntax: what is wrong, and
        // the syntax.
        Answers("FtdiMalformedIds", {"--cable", "ftdi://0403"}, W::Error,
                "lamero: --cable 'ftdi://0403': '0403' is not VID:PID in hexadecimal; an FTDI "
                "cable is named " +
                    std::string(FtdiCableSyntax) + TryHelp),
        Answers("FtdiMalformedQuery", {"--cable=ft2232?interface=E"}, W::Error,
                "lamero: --cable 'ft2232?interface=E': interface 'E' is not A, B, C or D; an "
                "FTDI cable is named " +
                    std::string(FtdiCableSyntax) + TryHelp),
        Answers("SimulateWithFtdi", {"--simulate", "--cable", "ftdi"}, W::Error, ConflictText),
        Answers("CableNotXvc", {"--cable", "lab-pc:2542"}, W::Error, NoCable("lab-pc:2542")),
        Answers("CablePortOutOfRange", {"--cable=xvc://host:99999"}, W::Error,
                NoCable("xvc://host:99999")),
        Answers("CableEmptyJoinedValue", {"--cable="}, W::Error, NoCable("")),
        Answers("CableWithoutValue", {"--trace", "--cable"}, W::Error,
                "lamero: missing value after '--cable'." + TryHelp),
        // The option after --cable is its value, and that is no address.
        Answers("CableFollowedByAnOption", {"--cable", "--trace"}, W::Error, NoCable("--trace")),
        Answers("UnknownOption", {"--bogus"}, W::Error,
                "lamero: unknown option '--bogus'." + TryHelp),
        Answers("TraceWithValue", {"--trace=1"}, W::Error,
                "lamero: unknown option '--trace=1'." + TryHelp),
        // A ppdev device where the system has them; on Windows the printer port is a base
        // of the port group alone.
        TakesParportDevice ? Runs("Parport", {"--parport", "/dev/parport2"}, false, "", "", 0,
                                  false, "/dev/parport2")
                           : Answers("Parport", {"--parport", "/dev/parport2"}, W::Error,
                                     "lamero: unknown option '--parport'." + TryHelp),
        TakesParportDevice ? Runs("LastParportWins",
                                  {"--parport=/dev/parport0", "--trace", "--parport=/dev/parport3"},
                                  false, "", "", 0, true, "/dev/parport3")
                           : Answers("LastParportWins", {"--parport=/dev/parport0"}, W::Error,
                                     "lamero: unknown option '--parport=/dev/parport0'." + TryHelp),
        Answers("ParportWithoutValue", {"--parport"}, W::Error,
                TakesParportDevice ? "lamero: missing value after '--parport'." + TryHelp
                                   : "lamero: unknown option '--parport'." + TryHelp),
        Answers("ParportEmpty", {"--parport="}, W::Error,
                TakesParportDevice
                    ? "lamero: --parport needs a device, e.g. /dev/parport0" + TryHelp
                    : "lamero: unknown option '--parport='." + TryHelp),
        Answers("ParportWithCable", {"--parport=/dev/parport0", "--cable=xvc://localhost"},
                W::Error,
                TakesParportDevice ? "lamero: --parport names a printer port; it does not go "
                                     "with --cable" +
                                         TryHelp
                                   : "lamero: unknown option '--parport=/dev/parport0'." + TryHelp),
        // The simulated board takes the printer port's place.
        Answers("ParportWithSimulate", {"--simulate", "--parport=/dev/parport0"}, W::Error,
                TakesParportDevice ? "lamero: --parport names a printer port; it does not go "
                                     "with --simulate" +
                                         TryHelp
                                   : "lamero: unknown option '--parport=/dev/parport0'." + TryHelp),
        // On Windows a card at any base; Linux names it by its ppdev device instead.
        TakesPortBase ? Runs("PortBase", {"--port-base", "0xD010", "--port-base=0Xec00"}, false, "",
                             "", 0, false, "", 0xEC00)
                      : Answers("PortBase", {"--port-base", "0xD010"}, W::Error,
                                "lamero: unknown option '--port-base'." + TryHelp),
        Answers("PortBaseOutOfReach", {"--port-base=0xFFFE"}, W::Error,
                TakesPortBase ? "lamero: " + PortBaseText("0xFFFE") + TryHelp
                              : "lamero: unknown option '--port-base=0xFFFE'." + TryHelp),
        Answers("PortBaseNotHex", {"--port-base=D010"}, W::Error,
                TakesPortBase ? "lamero: " + PortBaseText("D010") + TryHelp
                              : "lamero: unknown option '--port-base=D010'." + TryHelp),
        Answers("PortBaseZero", {"--port-base=0x0"}, W::Error,
                TakesPortBase ? "lamero: " + PortBaseText("0x0") + TryHelp
                              : "lamero: unknown option '--port-base=0x0'." + TryHelp),
        Answers("PortBaseWithCable", {"--port-base=0xD010", "--cable=xvc://localhost"}, W::Error,
                TakesPortBase
                    ? "lamero: --port-base names a printer port; it does not go with --cable" +
                          TryHelp
                    : "lamero: unknown option '--port-base=0xD010'." + TryHelp),
        Answers("PortBaseWithSimulate", {"--simulate", "--port-base=0xD010"}, W::Error,
                TakesPortBase
                    ? "lamero: --port-base names a printer port; it does not go with --simulate" +
                          TryHelp
                    : "lamero: unknown option '--port-base=0xD010'." + TryHelp),
        // "--" ends the options: what follows is no option, and nothing is expected.
        Runs("DoubleDashAtTheEnd", {"--trace", "--"}, false, "", "", 0, true),
        Answers("DoubleDashBeforeAnOption", {"--", "--simulate"}, W::Error,
                "lamero: unexpected argument '--simulate'" + TryHelp),
        // Help is read in order too: an error after it is never reached.
        Answers("HelpBeforeAnUnknownOption", {"--help", "--bogus"}, W::Exit),
        Answers("SingleDash", {"-simulate"}, W::Error,
                "lamero: unknown option '-simulate'." + TryHelp),
        // The first bad option is the answer, even with help asked for after it.
        Answers("UnknownOptionBeforeHelp", {"--bogus", "--help"}, W::Error,
                "lamero: unknown option '--bogus'." + TryHelp),
        Answers("StrayArgument", {"fpga"}, W::Error,
                "lamero: unexpected argument 'fpga'" + TryHelp),
        Answers("ModelAsASeparateArgument", {"--simulate", "fpga"}, W::Error,
                "lamero: unexpected argument 'fpga'" + TryHelp),
        Answers("SimulateWithCable", {"--simulate", "--cable", "xvc://127.0.0.1"}, W::Error,
                ConflictText),
        Answers("CableWithSimulateAfterIt", {"--cable=xvc://127.0.0.1", "--simulate=fpga"},
                W::Error, ConflictText)),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The full help starts with the usage line, names each option and the default model and port, and
// ends with the model list. --parport and --port-base appear exactly where the platform takes
// them.
TEST(WindowOptionsHelp, ListsTheOptionsAndEveryModel) {
    WindowOptions options;
    std::string help;
    ASSERT_EQ(ParseWindowOptions({"lamero", "--help"}, options, help), WindowCommand::Exit);
    EXPECT_TRUE(help.starts_with("Usage: lamero [options]\n")) << help;
    // Fragments rather than whole lines, so the wording around them can change. "xcf when" and
    // "port 2542 when left out" pin the defaults that the Simulate and CableSeparateValue cases
    // also expect.
    for (const char* option : {"--simulate[=MODEL]", "xcf when", "--cable xvc://HOST[:PORT]",
                               "port 2542 when left out", "--trace", "-h, --help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_TRUE(help.ends_with("Board models for --simulate:\n" + ModelList())) << help;
    EXPECT_EQ(help.find("--parport DEVICE") != std::string::npos, TakesParportDevice)
        << "--parport is offered where it is taken";
    EXPECT_EQ(help.find("--port-base 0xHHHH") != std::string::npos, TakesPortBase)
        << "--port-base is offered where it is taken";

    // -h with an earlier --trace must give the very text of --help alone; --trace adds nothing to
    // the help.
    std::string shortHelp;
    ASSERT_EQ(ParseWindowOptions({"lamero", "--trace", "-h"}, options, shortHelp),
              WindowCommand::Exit);
    EXPECT_EQ(shortHelp, help);
}

// A front end's paragraph on its toolkit's options stands before the models.
TEST(WindowOptionsHelp, ShowsTheToolkitsParagraph) {
    WindowOptions options;
    std::string help;
    // The front end's paragraph is passed here as the fourth argument of ParseWindowOptions.
    ASSERT_EQ(ParseWindowOptions({"lamero", "-h"}, options, help, "Toolkit options go on."),
              WindowCommand::Exit);
    // The paragraph must stand on its own line, followed by a blank line and the models heading,
    // so it lands just before the model list.
    EXPECT_NE(help.find("\nToolkit options go on.\n\nBoard models for --simulate:\n"),
              std::string::npos)
        << help;
}

}  // namespace
