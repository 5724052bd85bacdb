// SPDX-License-Identifier: MIT
// Qt ends the process with abort() when it cannot open its platform: no X display, or a
// platform name that does not exist. While the application object is made, this turns
// that end into one line on standard error saying what to do, and exit status 2.
#pragma once

#include <QString>
#include <QStringList>

class NoDisplayGuard {
  public:
    // arguments: the command line, for a -platform given there.
    explicit NoDisplayGuard(const QStringList& arguments);
    // Hands on what Qt said meanwhile, once the platform has opened.
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};

// The line for a platform that could not be opened: platform is the name asked for
// (empty for Qt's default), display the DISPLAY variable.
QString NoDisplayText(const QString& platform, const QString& display);
// The platform a -platform option or QT_QPA_PLATFORM asks for; empty for Qt's default.
QString RequestedPlatform(const QStringList& arguments);
