#include <QStringList>
#include <cstdio>
#include <memory>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/no_display.h"
#include "app/options.h"
#include "port/port.h"
#include "session/attach.h"
#include "sim/sim.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine options;
    QString text;
    switch (ParseCommandLine(arguments, options, text)) {
        case CommandLineOutcome::Exit:
            std::fputs(text.toLocal8Bit().constData(), stdout);
            return 0;
        case CommandLineOutcome::Error:
            std::fputs(text.toLocal8Bit().constData(), stderr);
            return 2;
        case CommandLineOutcome::Run:
            break;
    }

    // Qt takes its own options (-platform, -style, -geometry, ...) out of argv here.
    auto noDisplay = std::make_unique<NoDisplayGuard>(arguments);
    TApplication application(argc, argv);
    noDisplay.reset();
    // The simulated board is powered for the whole process, as a real one would be.
    sim::RealClock clock;
    return RunShowingExceptions([&] {
        const BoardAttachment attachment(BoardOf(options), clock);
        if (options.trace) SetPortTrace(true);
        TForm1 form;
        if (!options.xvcHost.empty())
            form.UseXvcCable(options.xvcHost, options.xvcPort, options.trace);
        form.show();
        application.exec();
    });
}
