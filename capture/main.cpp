// lamero-capture: frames from the FFT board into a file, without a window.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "capture/capture.h"
#include "capture/options.h"
#include "sim/sim.h"

namespace {

volatile std::sig_atomic_t Stop = 0;

extern "C" void OnInterrupt(int) {
    Stop = 1;
}

bool IsTerminal(std::FILE* stream) {
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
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
        case CaptureCommand::Run:
            break;
    }
#if defined(_WIN32)
    // The same bytes as on any other system: no line-end translation on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Ctrl-C ends the run after the frame in progress, with a complete file.
    std::signal(SIGINT, OnInterrupt);
    sim::RealClock clock;
    return RunCapture(options, {stdout, stderr, IsTerminal(stderr), &Stop}, clock);
}
