// SPDX-License-Identifier: MIT
#include <QStringList>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/cable_dialog.h"
#include "app/no_display.h"
#include "app/qt_options.h"
#include "app/settings_store.h"
#include "session/attach.h"
#include "session/window_options.h"

int main(int argc, char** argv) {
    QStringList arguments;
    // The arguments are copied before Qt sees argv, since QApplication takes its own options out
    // of it.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    WindowOptions options;
    std::string text;
    // Parsing sees the arguments with Qt's options removed, so they are not reported as errors; a
    // parse error exits with 2.
    switch (ParseWindowOptions(WithoutQtOptions(std::vector<std::string>(argv, argv + argc)),
                               options, text, QtOptionsHelp)) {
        case WindowCommand::Exit:
            std::fputs(text.c_str(), stdout);
            return 0;
        case WindowCommand::Error:
            std::fputs(text.c_str(), stderr);
            return 2;
        case WindowCommand::Run:
            break;
    }

    // Qt takes its own options (-platform, -style, -geometry, ...) out of argv here.
    auto noDisplay = std::make_unique<NoDisplayGuard>(arguments);
    TApplication application(argc, argv);
    // The guard lives only while the QApplication is built and is given the arguments as they were
    // before Qt took its options.
    noDisplay.reset();
    return RunShowingExceptions([&] {
        // The board object lives until the window's event loop has ended, for the whole run.
        const ProgramBoard board(options.board, options.trace);
        QtSettingsStore settings;
        TForm1 form(nullptr, &settings);
        // The board options reach the core after the form exists and before it is shown.
        form.Core->UseBoard(options.board, options.trace, &settings);
        form.show();
        application.exec();
    });
}
