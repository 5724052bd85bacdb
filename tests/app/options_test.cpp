// SPDX-License-Identifier: MIT
// The Qt window's command line: Qt's own options, and how the program answers.
#include <gtest/gtest.h>

#include <QProcess>

#include "app/qt_options.h"
#include "session/window_options.h"
#include "sim/sim.h"

namespace {

// Qt's own options are taken out before the window's parser, whose table of cases is
// session's; an option that lacks its value stays and is refused there.
TEST(QtOptions, AreLeftToQt) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> ours;
    } cases[] = {
        {{"-platform", "offscreen", "--simulate"}, {"--simulate"}},
        {{"--platform", "offscreen", "--style", "fusion"}, {}},
        {{"-style=fusion", "-geometry", "800x600+0+0", "--trace", "-reverse", "-qwindowtitle", "x",
          "-widgetcount", "-stylesheet=a.qss"},
         {"--trace"}},
        {{"-platform"}, {"-platform"}},
        // Values are skipped only after an option that takes one.
        {{"--trace", "offscreen"}, {"--trace", "offscreen"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"lamero"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> ours{"lamero"};
        ours.insert(ours.end(), c.ours.begin(), c.ours.end());
        EXPECT_EQ(WithoutQtOptions(args), ours) << testing::PrintToString(c.args);
    }
}

TEST(QtOptions, TheHelpSaysTheyGoToQt) {
    WindowOptions options;
    std::string text;
    ASSERT_EQ(ParseWindowOptions(WithoutQtOptions({"lamero", "-platform", "offscreen", "--help"}),
                                 options, text, QtOptionsHelp),
              WindowCommand::Exit);
    EXPECT_NE(text.find("-platform NAME"), std::string::npos) << text;
    EXPECT_NE(text.find("--parport DEVICE"), std::string::npos) << text;
    for (const sim::ModelInfo& m : sim::Models())
        EXPECT_NE(text.find(m.name), std::string::npos) << m.name;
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
