// SPDX-License-Identifier: MIT
// The application object: an exception that escapes a handler is shown in the
// standard error box and message dispatch goes on.
#pragma once

#include <QApplication>
#include <functional>

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the exception in flight (call inside a catch block) in the standard error
// box: a std::exception with its message, anything else with an empty one.
void ShowCurrentException();

// Runs the program's start-up and its window until it closes: 0, or 1 after an exception
// that escaped them, shown in the standard error box.
int RunShowingExceptions(const std::function<void()>& program);
