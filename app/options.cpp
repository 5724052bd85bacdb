/*
 * Turns the program's arguments into a CommandLine and decides whether to run, exit with text, or
 * fail with text. WithoutQtOptions first takes out the options QApplication handles itself. A bare
 * --simulate is then rewritten to name the default model, and QCommandLineParser checks what is
 * left. The cable, simulate and parport options are gathered into a BoardDescription and checked
 * together before they are copied into options. BoardOf turns a parsed CommandLine back into a
 * BoardDescription.
 */
#include "app/options.h"

#include <QCommandLineParser>

#include "jtag/xvc_cable.h"
#include "session/board_options.h"
#include "sim/sim.h"

namespace {

const QString Program = QStringLiteral("lamero");
const QString SimulateFlag = QStringLiteral("--simulate");

// Built from the data pointer and its explicit size, so the model name needs no terminator.
QString DefaultModelName() {
    return QString::fromUtf8(sim::DefaultModel.data(),
                             static_cast<qsizetype>(sim::DefaultModel.size()));
}

QString Models() {
    return QString::fromStdString(ModelList());
}

// The options Qt documents for every application, which QApplication takes out of the
// command line itself; with one dash or two.
const QStringList QtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
// Options that take no value; they are simply dropped.
const QStringList QtFlags = {"reverse", "widgetcount"};
// Dropped only when written joined, as name=value. "style" and "stylesheet" are in both lists, so
// "-style X" and "-style=X" are both taken out.
const QStringList QtOptionsWithJoinedValue = {"style", "stylesheet", "qmljsdebugger", "dialogs",
                                              "fontengine"};

// The command line without Qt's own options, which are left to QApplication.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList ours;
    // Index 0, the program name, is always kept. An argument without a leading dash gets an empty
    // name and is kept. Example: {"lamero", "-platform", "offscreen", "--trace"} becomes
    // {"lamero", "--trace"}.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        QString name = arg;
        if (name.startsWith(QStringLiteral("--")))
            name.remove(0, 2);
        else if (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        else
            name.clear();
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (i > 0 && !name.isEmpty()) {
            // The next argument is skipped as the value whatever it looks like. A value option
            // given last, with nothing after it, is kept and left to the parser.
            if (QtOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
                ++i;
                continue;
            }
            if (QtFlags.contains(name)) continue;
            // The whole name is compared first. For "-style=fusion" the name is "style=fusion",
            // which matches no list, so it is dropped here: equals is 5 and "style" is in the
            // joined list.
            if (equals > 0 && QtOptionsWithJoinedValue.contains(name.left(equals))) continue;
        }
        ours << arg;
    }
    return ours;
}

}  // namespace

CommandLineOutcome ParseCommandLine(const QStringList& arguments, CommandLine& options,
                                    QString& text) {
    options = CommandLine{};

    // QCommandLineParser knows no optional values: a bare "--simulate" becomes
    // "--simulate=<default model>", so the parser only ever sees the joined form.
    const QStringList ours = WithoutQtOptions(arguments);
    QStringList joined;
    // Only the exact spelling "--simulate" is rewritten. Example: {"lamero", "--simulate"} becomes
    // {"lamero", "--simulate=<default model>"}, while "--simulate=X" passes unchanged.
    for (qsizetype i = 0; i < ours.size(); ++i) {
        if (i > 0 && ours[i] == SimulateFlag)
            joined << SimulateFlag + QLatin1Char('=') + DefaultModelName();
        else
            joined << ours[i];
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Control program for the 512-point FFT in the FPGA board on the "
                       "printer port."));
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Attach the simulated board on port 0x378 instead of hardware; "
                       "MODEL is one of those below, %1 when left out.")
            .arg(DefaultModelName()),
        QStringLiteral("MODEL"));
    const QCommandLineOption cable(
        QStringLiteral("cable"),
        QStringLiteral("Reach the board through the XVC 1.0 network cable served at HOST "
                       "(port %1 when left out) instead of the printer port, for example "
                       "a USB JTAG cable served by 'openFPGALoader -c CABLE --xvc'.")
            .arg(DefaultXvcPort),
        QStringLiteral("xvc://HOST[:PORT]"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Echo every port access, or every XVC message, on standard output."));
    const QCommandLineOption parport(
        QStringLiteral("parport"),
        QStringLiteral("Linux: use this printer port (/dev/parportN) at every Start, "
                       "whatever base the port group shows: a card at any address."),
        QStringLiteral("DEVICE"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(simulate);
    parser.addOption(cable);
    parser.addOption(trace);
    parser.addOption(parport);
    parser.addOption(help);
    parser.addOption(version);

    const QString tryHelp = QStringLiteral("Try '%1 --help'.\n").arg(Program);
    // Unknown options and options missing their value fail here, with the parser's own message
    // followed by the help hint.
    if (!parser.parse(joined)) {
        text = QStringLiteral("%1: %2\n").arg(Program, parser.errorText()) + tryHelp;
        return CommandLineOutcome::Error;
    }
    // Any positional argument is an error; only the first one is named.
    if (!parser.positionalArguments().isEmpty()) {
        text = QStringLiteral("%1: unexpected argument '%2'\n")
                   .arg(Program, parser.positionalArguments().first()) +
               tryHelp;
        return CommandLineOutcome::Error;
    }
    if (parser.isSet(help)) {
        QString usage = parser.helpText();
        // Same width, so the columns of the option list stay aligned.
        usage.replace(QStringLiteral("--simulate <MODEL>"), QStringLiteral("--simulate[=MODEL]"));
        // "Usage: " is 7 characters, so the program path Qt wrote runs from index 7 to the next
        // space. It is replaced by Program, so "Usage: /usr/bin/lamero [options]" becomes "Usage:
        // lamero [options]". When there is no such space, indexOf gives -1 and the text is left as
        // it is.
        const qsizetype end = usage.indexOf(QLatin1Char(' '), 7);
        if (usage.startsWith(QStringLiteral("Usage: ")) && end > 0)
            usage.replace(7, end - 7, Program);
        text = usage +
               QStringLiteral(
                   "\nQt's own options (-platform NAME, -style NAME, -geometry WxH+X+Y, "
                   "-reverse and the others Qt documents for every application) go to Qt.\n") +
               QStringLiteral("\nBoard models for --simulate:\n") + Models();
        return CommandLineOutcome::Exit;
    }
    // Help is checked first, so when both are given the help text is shown.
    if (parser.isSet(version)) {
        text = QStringLiteral("%1 %2\n").arg(Program, QStringLiteral(LAMERO_VERSION));
        return CommandLineOutcome::Exit;
    }
    // Every --simulate value is checked, not only the last one, which is the one used. An unknown
    // model gets the UnknownModelText message without the help hint.
    const QStringList models = parser.values(simulate);
    for (const QString& model : models) {
        if (!IsModel(model.toStdString())) {
            text = Program + QStringLiteral(": ") +
                   QString::fromStdString(UnknownModelText(model.toStdString()));
            return CommandLineOutcome::Error;
        }
    }
    // Prefixes the program name, appends the help hint and returns Error, so each board check
    // below can return through it.
    const auto usage = [&](const std::string& what) {
        text = QStringLiteral("%1: %2\n").arg(Program, QString::fromStdString(what)) + tryHelp;
        return CommandLineOutcome::Error;
    };
    const QStringList cables = parser.values(cable);
    BoardDescription board;
    std::string error;
    // Only the last --cable is parsed; it fills xvcHost and xvcPort in board.
    if (!cables.isEmpty() && !ParseCableOption(cables.last().toStdString(), board, error))
        return usage(error);
    // simulate and parport are set on board before the conflict check, so that combinations of
    // --simulate, --cable and --parport are judged together.
    board.simulate = !models.isEmpty();
    board.parport = parser.isSet(parport) ? parser.values(parport).last().toStdString() : "";
    if (const std::string conflict = BoardOptionsConflict(board); !conflict.empty())
        return usage(conflict);
    // "--parport=" with an empty device is set but names no device, and is refused.
    if (parser.isSet(parport) && board.parport.empty()) return usage(ParportNeedsDeviceText);
    options.xvcHost = board.xvcHost;
    options.xvcPort = board.xvcPort;
    options.simulate = board.simulate;
    // With several --simulate options, the last model wins.
    options.model = options.simulate ? models.last() : QString();
    options.trace = parser.isSet(trace);
    options.parport = parser.isSet(parport) ? parser.values(parport).last() : QString();
    return CommandLineOutcome::Run;
}

BoardDescription BoardOf(const CommandLine& options) {
    BoardDescription board;
    board.simulate = options.simulate;
    board.model = options.model.toStdString();
    board.xvcHost = options.xvcHost;
    board.xvcPort = options.xvcPort;
    // The device is converted with the local 8-bit encoding, as a file name is.
    board.parport = options.parport.toLocal8Bit().toStdString();
    return board;
}
