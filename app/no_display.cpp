// SPDX-License-Identifier: MIT
#include "app/no_display.h"

#include <QList>
#include <QMessageLogContext>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The message handler that was installed before the guard; the destructor puts it back.
QtMessageHandler Previous = nullptr;
// The platform asked for on the command line or in QT_QPA_PLATFORM, set by the constructor so that
// a fatal message can name it.
QString Platform;
// What Qt said while the platform opened: shown only if it did open.
QList<std::pair<QtMsgType, QString>> Held;

// Messages that are not fatal are held back, so a platform that fails to open leaves only the one
// line on standard error. A fatal message is taken as the platform failing and ends the process at
// once.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        Held.append({type, message});
        return;
    }
    const QString line = NoDisplayText(Platform, qEnvironmentVariable("DISPLAY")) + '\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or destructors, so the process ends with status 2 and does not
    // go on to Qt's abort().
    std::_Exit(2);
}

}  // namespace

// Starts at 1 to skip the program name. The first -platform or --platform that has a value after
// it wins. A -platform with nothing after it falls through to the environment. Example: {"lamero",
// "-platform", "xcb"} gives "xcb".
QString RequestedPlatform(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if ((arg == QStringLiteral("-platform") || arg == QStringLiteral("--platform")) &&
            i + 1 < arguments.size())
            return arguments[i + 1];
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

QString NoDisplayText(const QString& platform, const QString& display) {
    if (platform.isEmpty() && display.isEmpty()) {
        return QStringLiteral(
            "lamero: no display: DISPLAY is not set; start lamero in a desktop session, or "
            "give -platform offscreen to run it without a screen");
    }
    const QString which = platform.isEmpty() ? QStringLiteral("its default platform")
                                             : QStringLiteral("the platform '%1'").arg(platform);
    const QString where = display.isEmpty() ? QStringLiteral("(DISPLAY is not set)")
                                            : QStringLiteral("on DISPLAY '%1'").arg(display);
    return QStringLiteral(
               "lamero: no display: Qt cannot open %1 %2; check both, or give -platform "
               "offscreen to run it without a screen")
        .arg(which, where);
}

NoDisplayGuard::NoDisplayGuard(const QStringList& arguments) {
    Platform = RequestedPlatform(arguments);
    // Cleared before the handler goes in, so nothing left from an earlier guard is replayed.
    Held.clear();
    Previous = qInstallMessageHandler(OnQtMessage);
}

NoDisplayGuard::~NoDisplayGuard() {
    // The old handler is restored first, so the replay below reaches it. This only runs when the
    // platform opened, since the fatal path never returns.
    qInstallMessageHandler(Previous);
    const QMessageLogContext context;
    for (const auto& [type, message] : std::as_const(Held))
        qt_message_output(type, context, message);
    Held.clear();
}
