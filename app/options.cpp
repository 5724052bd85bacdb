#include "app/options.h"

#include <QCommandLineParser>

#include "jtag/xvc_cable.h"
#include "sim/sim.h"

namespace {

const QString Program = QStringLiteral("lamero");
const QString SimulateFlag = QStringLiteral("--simulate");

QString DefaultModelName() {
    return QString::fromUtf8(sim::DefaultModel.data(),
                             static_cast<qsizetype>(sim::DefaultModel.size()));
}

QString ModelList() {
    QString list;
    for (const sim::ModelInfo& model : sim::Models()) {
        list += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromStdString(model.name), -14)
                    .arg(QString::fromStdString(model.description));
    }
    return list;
}

// The options Qt documents for every application, which QApplication takes out of the
// command line itself; with one dash or two.
const QStringList QtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
const QStringList QtFlags = {"reverse", "widgetcount"};
const QStringList QtOptionsWithJoinedValue = {"style", "stylesheet", "qmljsdebugger", "dialogs",
                                              "fontengine"};

// The command line without Qt's own options, which are left to QApplication.
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList ours;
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
            if (QtOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
                ++i;
                continue;
            }
            if (QtFlags.contains(name)) continue;
            if (equals > 0 && QtOptionsWithJoinedValue.contains(name.left(equals))) continue;
        }
        ours << arg;
    }
    return ours;
}

// Asks the simulation itself, which also takes parameterised names.
bool IsModel(const QString& name) {
    sim::InstantClock clock;
    return sim::MakeBoard(name.toStdString(), clock) != nullptr;
}

}  // namespace

CommandLineOutcome ParseCommandLine(const QStringList& arguments, CommandLine& options,
                                    QString& text) {
    options = CommandLine{};

    // QCommandLineParser knows no optional values: a bare "--simulate" becomes
    // "--simulate=<default model>", so the parser only ever sees the joined form.
    const QStringList ours = WithoutQtOptions(arguments);
    QStringList joined;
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
    if (!parser.parse(joined)) {
        text = QStringLiteral("%1: %2\n").arg(Program, parser.errorText()) + tryHelp;
        return CommandLineOutcome::Error;
    }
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
        const qsizetype end = usage.indexOf(QLatin1Char(' '), 7);
        if (usage.startsWith(QStringLiteral("Usage: ")) && end > 0)
            usage.replace(7, end - 7, Program);
        text = usage +
               QStringLiteral(
                   "\nQt's own options (-platform NAME, -style NAME, -geometry WxH+X+Y, "
                   "-reverse and the others Qt documents for every application) go to Qt.\n") +
               QStringLiteral("\nBoard models for --simulate:\n") + ModelList();
        return CommandLineOutcome::Exit;
    }
    if (parser.isSet(version)) {
        text = QStringLiteral("%1 %2\n").arg(Program, QStringLiteral(LAMERO_VERSION));
        return CommandLineOutcome::Exit;
    }
    const QStringList models = parser.values(simulate);
    for (const QString& model : models) {
        if (!IsModel(model)) {
            text = QStringLiteral("%1: unknown board model '%2'; the models are:\n%3")
                       .arg(Program, model, ModelList());
            return CommandLineOutcome::Error;
        }
    }
    const QStringList cables = parser.values(cable);
    std::string xvcHost;
    std::uint16_t xvcPort = 0;
    if (!cables.isEmpty()) {
        if (!ParseXvcAddress(cables.last().toStdString(), xvcHost, xvcPort)) {
            text = QStringLiteral("%1: --cable takes xvc://HOST[:PORT], not '%2'\n")
                       .arg(Program, cables.last()) +
                   tryHelp;
            return CommandLineOutcome::Error;
        }
        if (!models.isEmpty()) {
            text = QStringLiteral(
                       "%1: --simulate puts a board on the printer port; it does not "
                       "go with --cable (serve a simulated board with "
                       "lamero-simboard --xvc instead)\n")
                       .arg(Program) +
                   tryHelp;
            return CommandLineOutcome::Error;
        }
    }
    options.xvcHost = xvcHost;
    options.xvcPort = xvcPort;
    options.simulate = !models.isEmpty();
    options.model = options.simulate ? models.last() : QString();
    options.trace = parser.isSet(trace);
    options.parport = parser.isSet(parport) ? parser.values(parport).last() : QString();
    if (parser.isSet(parport) && options.parport.isEmpty()) {
        text = QStringLiteral("%1: --parport needs a device, e.g. /dev/parport0\n").arg(Program) +
               tryHelp;
        return CommandLineOutcome::Error;
    }
    if (!options.parport.isEmpty() && (!cables.isEmpty() || options.simulate)) {
        text = QStringLiteral("%1: --parport names a printer port; it does not go with %2\n")
                   .arg(Program, cables.isEmpty() ? QStringLiteral("--simulate")
                                                  : QStringLiteral("--cable")) +
               tryHelp;
        return CommandLineOutcome::Error;
    }
    return CommandLineOutcome::Run;
}

BoardDescription BoardOf(const CommandLine& options) {
    BoardDescription board;
    board.simulate = options.simulate;
    board.model = options.model.toStdString();
    board.xvcHost = options.xvcHost;
    board.xvcPort = options.xvcPort;
    board.parport = options.parport.toLocal8Bit().toStdString();
    return board;
}
