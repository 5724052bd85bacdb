// The application object: an exception that escapes a handler is shown in the
// standard error box and message dispatch goes on.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the exception in flight (call inside a catch block) in the standard error
// box: a std::exception with its message, anything else with an empty one.
void ShowCurrentException();
