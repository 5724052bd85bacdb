// SPDX-License-Identifier: MIT
#include "app/application.h"

#include <exception>

#include "app/toolkit.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // An exception from any handler is caught here so the event loop keeps running; false
        // reports the event as not handled.
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

void ShowCurrentException() {
    QString message;
    try {
        // Rethrowing the exception in flight is how its type is tested; outside a catch block this
        // would call std::terminate.
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    CurrentToolkit().ShowException(message);
}

int RunShowingExceptions(const std::function<void()>& program) {
    try {
        program();
        return 0;
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
}
