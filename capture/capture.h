// lamero-capture's run: the start as in the window (port or cable, the detection), then
// one board pass per frame into the output, until the count or the time is reached.
#pragma once

#include <csignal>
#include <cstdio>

#include "capture/options.h"
#include "sim/sim.h"

// Exit statuses.
inline constexpr int CaptureDone = 0;       // every frame was taken
inline constexpr int CaptureFailed = 1;     // a board, port, cable or file failure
inline constexpr int CaptureUsage = 2;      // a usage error
inline constexpr int CaptureStopped = 130;  // Ctrl-C: the frames taken so far are kept

struct CaptureIo {
    std::FILE* out;  // the frames when no file is named
    std::FILE* err;  // the detection line, failures and the progress bar
    bool progress;   // draw the progress bar (err is a terminal)
    // Set by the interrupt handler: the run ends after the frame in progress.
    const volatile std::sig_atomic_t* stop;
};

// clock: the simulated board's time when options.simulate is set. Returns the exit status.
int RunCapture(const CaptureOptions& options, const CaptureIo& io, sim::Clock& clock);
