// The command line, parsed and as the program answers it.
#include "app/options.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "sim/sim.h"

namespace {

struct ArgsCase {
    const char* name;
    QStringList args;
    CommandLineOutcome outcome;
    bool simulate;
    QString model;
    bool trace;
};
void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTest, Parses) {
    const ArgsCase& c = GetParam();
    CommandLine options;
    QString text;
    EXPECT_EQ(ParseCommandLine(QStringList{"lamero"} + c.args, options, text), c.outcome)
        << text.toStdString();
    if (c.outcome == CommandLineOutcome::Run) {
        EXPECT_EQ(options.simulate, c.simulate);
        EXPECT_EQ(options.model, c.model);
        EXPECT_EQ(options.trace, c.trace);
        EXPECT_TRUE(text.isEmpty());
    } else {
        EXPECT_FALSE(text.isEmpty());
    }
}

using O = CommandLineOutcome;
INSTANTIATE_TEST_SUITE_P(
    , CommandLineTest,
    testing::Values(
        ArgsCase{"None", {}, O::Run, false, "", false},
        ArgsCase{"Simulate", {"--simulate"}, O::Run, true, "xcf", false},
        ArgsCase{"SimulateModel", {"--simulate=hang"}, O::Run, true, "hang", false},
        ArgsCase{"SimulateUnplugN", {"--simulate=unplug:3"}, O::Run, true, "unplug:3", false},
        ArgsCase{"TraceAndSimulate", {"--trace", "--simulate=fpga"}, O::Run, true, "fpga", true},
        ArgsCase{"Trace", {"--trace"}, O::Run, false, "", true},
        ArgsCase{"Help", {"--help"}, O::Exit, false, "", false},
        ArgsCase{"Version", {"--version"}, O::Exit, false, "", false},
        ArgsCase{"UnknownModel", {"--simulate=nosuch"}, O::Error, false, "", false},
        ArgsCase{"EmptyModel", {"--simulate="}, O::Error, false, "", false},
        ArgsCase{"UnknownOption", {"--fast"}, O::Error, false, "", false},
        ArgsCase{"SpaceSeparatedModel", {"--simulate", "fpga"}, O::Error, false, "", false},
        ArgsCase{"TraceWithValue", {"--trace=1"}, O::Error, false, "", false},
        // Qt's own options are left to QApplication.
        ArgsCase{
            "QtPlatform", {"-platform", "offscreen", "--simulate"}, O::Run, true, "xcf", false},
        ArgsCase{"QtOptionsWithTwoDashes",
                 {"--platform", "offscreen", "--style", "fusion"},
                 O::Run,
                 false,
                 "",
                 false},
        ArgsCase{"QtJoinedValuesAndFlags",
                 {"-style=fusion", "-geometry", "800x600+0+0", "--trace", "-reverse",
                  "-qwindowtitle", "x", "-widgetcount", "-stylesheet=a.qss"},
                 O::Run,
                 false,
                 "",
                 true},
        ArgsCase{"QtOptionWithoutItsValue", {"-platform"}, O::Error, false, "", false}),
    [](const testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

TEST(CommandLineCable, TakesAnXvcAddressAndRefusesWhatIsNone) {
    struct Case {
        QStringList args;
        CommandLineOutcome outcome;
        std::string host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {{"--cable", "xvc://127.0.0.1"}, O::Run, "127.0.0.1", 2542},
        {{"--cable=xvc://lab-pc:3000", "--trace"}, O::Run, "lab-pc", 3000},
        {{"--cable", "xvc://a", "--cable", "xvc://b:7"}, O::Run, "b", 7},  // the last one wins
        {{"--cable", "lab-pc:2542"}, O::Error, "", 0},
        {{"--cable", "xvc://host:99999"}, O::Error, "", 0},
        {{"--cable"}, O::Error, "", 0},
        // The simulated board sits on the printer port, which an XVC cable does not use.
        {{"--simulate", "--cable", "xvc://127.0.0.1"}, O::Error, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        CommandLine options;
        QString text;
        EXPECT_EQ(ParseCommandLine(QStringList{"lamero"} + c.args, options, text), c.outcome);
        EXPECT_EQ(options.xvcHost, c.host);
        EXPECT_EQ(options.xvcPort, c.port);
        EXPECT_EQ(text.contains("--cable") || text.contains("--simulate"), c.outcome == O::Error)
            << text.toStdString();
    }
}

TEST(CommandLineParport, NamesTheDeviceForEveryStart) {
    const struct {
        QStringList args;
        CommandLineOutcome outcome;
        QString parport;
    } cases[] = {
        {{}, O::Run, ""},
        {{"--parport", "/dev/parport2"}, O::Run, "/dev/parport2"},
        {{"--parport=/dev/parport1", "--trace"}, O::Run, "/dev/parport1"},
        {{"--parport=/dev/parport0", "--parport=/dev/parport3"},
         O::Run,
         "/dev/parport3"},  // the last one wins
        {{"--parport"}, O::Error, ""},
        {{"--parport="}, O::Error, ""},
        {{"--parport=/dev/parport0", "--cable=xvc://localhost"}, O::Error, ""},
        {{"--simulate", "--parport=/dev/parport0"}, O::Error, ""},  // the board replaces the port
    };
    for (const auto& c : cases) {
        CommandLine options;
        QString text;
        EXPECT_EQ(ParseCommandLine(QStringList{"lamero"} + c.args, options, text), c.outcome)
            << c.args.join(' ').toStdString();
        if (c.outcome == O::Run) {
            EXPECT_EQ(options.parport, c.parport);
        } else {
            EXPECT_TRUE(text.contains("parport")) << text.toStdString();
        }
    }
}

TEST(CommandLineText, HelpListsTheOptionsAndEveryModel) {
    CommandLine options;
    QString text;
    ASSERT_EQ(ParseCommandLine({"lamero", "--help"}, options, text), CommandLineOutcome::Exit);
    EXPECT_TRUE(text.startsWith("Usage: lamero [options]")) << text.toStdString();
    for (const char* option : {"--simulate[=MODEL]", "--cable <xvc://HOST[:PORT]>", "--trace",
                               "--parport <DEVICE>", "/dev/parportN", "--help", "--version"})
        EXPECT_TRUE(text.contains(option)) << option;
    for (const sim::ModelInfo& m : sim::Models())
        EXPECT_TRUE(text.contains(QString::fromStdString(m.name))) << m.name;

    ASSERT_EQ(ParseCommandLine({"lamero", "--simulate=nosuch"}, options, text),
              CommandLineOutcome::Error);
    EXPECT_TRUE(text.contains("nosuch"));
    EXPECT_TRUE(text.contains("xcf"));
}

// The program itself: exit codes and which stream the text goes to. Only options
// that end before any window or port is set up, or a display that cannot be opened.
TEST(CommandLineProgram, ExitCodesAndStreams) {
    struct Run {
        QStringList args;
        int exitCode;
        const char* stdoutHas;
        const char* stderrHas;
        bool withoutDisplay;  // neither DISPLAY nor QT_QPA_PLATFORM
    };
    const Run runs[] = {
        {{"--help"}, 0, "--simulate[=MODEL]", "", true},
        {{"--version"}, 0, "lamero 1.1.0", "", true},
        {{"--simulate=nosuch"}, 2, "", "unknown board model 'nosuch'", false},
        {{"--bogus"}, 2, "", "bogus", false},
        {{"--simulate"}, 2, "", "lamero: no display: DISPLAY is not set", true},
        {{"-platform", "nosuch"},
         2,
         "",
         "lamero: no display: Qt cannot open the platform 'nosuch'",
         false},
        {{"-platform", "xcb"}, 2, "", "-platform offscreen", true},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (r.withoutDisplay) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QString::fromLatin1(name));
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LAMERO_EXECUTABLE), r.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), r.exitCode);
        EXPECT_TRUE(out.contains(QString::fromUtf8(r.stdoutHas))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(r.stderrHas))) << err.toStdString();
        // Each answer goes to one stream only; a display that cannot be opened is one line.
        EXPECT_TRUE(r.exitCode == 0 ? err.isEmpty() : out.isEmpty()) << (out + err).toStdString();
        if (QString(r.stderrHas).contains("no display")) {
            EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        }
    }
}

// Qt's options reach Qt: the program runs on the platform given on its command line.
TEST(CommandLineProgram, QtOptionsGoToQt) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LAMERO_EXECUTABLE),
            {"-platform", "offscreen", "-style", "fusion", "-geometry", "800x600+0+0", "-reverse",
             "--simulate"});
    ASSERT_TRUE(p.waitForStarted(20000));
    // Without a display it would end at once; on the platform given it waits for the user.
    EXPECT_FALSE(p.waitForFinished(1500)) << p.readAllStandardError().toStdString();
    p.kill();
    p.waitForFinished(20000);
}

}  // namespace
