// SPDX-License-Identifier: MIT
// lamero-capture: frames from the FFT board into a file, without a window.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "capture/capture.h"
#include "capture/options.h"
#include "capture/stop.h"
#include "session/attach.h"
#include "session/ftdi_devices.h"
#include "session/session.h"
#include "texts/texts.h"

namespace {

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// Ctrl-C, SIGTERM (kill, a service stopping) and SIGHUP (a closed terminal, a cron
// timeout) end the run after the frame in progress, with a complete file. The handler
// goes back to the default at its first call, so a second signal ends the program at
// once. Interrupted calls start again: a write to a slow pipe is not cut short.
void CatchStopSignals() {
#if defined(_WIN32)
    // Windows resets a handler to the default before calling it.
    std::signal(SIGINT, RequestCaptureStop);
    std::signal(SIGTERM, RequestCaptureStop);
#else
    struct sigaction action = {};
    action.sa_handler = RequestCaptureStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

// The attached FTDI devices on standard output, one a line.
int ListCables() {
    std::vector<AttachedFtdiDevice> devices;
    std::string why;
    const FtdiFailure failure = ListFtdiDevices(devices, why);
    if (failure != FtdiFailure::None) {
        std::fprintf(stderr, "lamero-capture: %s\n",
                     FtdiFailureText(failure, "ftdi", why, true).c_str());
        return CaptureFailed;
    }
    if (devices.empty()) {
        std::fputs("no FTDI device attached\n", stdout);
        return CaptureDone;
    }
    std::fputs(FtdiDeviceListText(devices).c_str(), stdout);
    return CaptureDone;
}

int Main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    CaptureOptions options;
    std::string text;
    switch (ParseCaptureOptions(arguments, options, text)) {
        case CaptureCommand::Exit:
            std::fputs(text.c_str(), stdout);
            return CaptureDone;
        case CaptureCommand::Error:
            std::fputs(text.c_str(), stderr);
            return CaptureUsage;
        case CaptureCommand::ListCables:
            return ListCables();
        case CaptureCommand::Run:
            break;
    }
#if defined(_WIN32)
    // The same bytes as on any other system: no line-end translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    CatchStopSignals();
    // A network wait (a stalled XVC server) gives up as soon as a stop is asked for, so
    // that Ctrl-C ends the run at once and keeps the frames taken.
    StopCableWaitsOn(CaptureStopRequested);
    RealSimulatedClock clock;
    return RunCapture(options, {stdout, stderr, IsTerminal(stderr)}, clock);
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever goes wrong ends as one line and status 1, never as an abort.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("lamero-capture: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lamero-capture: %s\n", error.what());
    } catch (...) {
        std::fputs("lamero-capture: an unexpected failure\n", stderr);
    }
    return CaptureFailed;
}
