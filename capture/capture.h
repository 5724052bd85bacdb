// SPDX-License-Identifier: MIT
// lamero-capture's run: the start as in the window (port or cable, the detection), then
// one board pass per frame into the output, until the count or the time is reached.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "capture/options.h"
#include "session/attach.h"

// Exit statuses.
inline constexpr int CaptureDone = 0;    // every frame was taken
inline constexpr int CaptureFailed = 1;  // a board, port, cable or file failure
inline constexpr int CaptureUsage = 2;   // a usage error
// Stopped by a signal (CaptureStoppedStatus: 128 + the signal): the frames taken so far
// are kept. Ctrl-C gives this one.
inline constexpr int CaptureStopped = 130;

struct CaptureIo {
    std::FILE* out;  // the frames when no file is named
    std::FILE* err;  // the detection line, failures and the progress bar
    bool progress;   // draw the progress bar (err is a terminal)
};

// clock: the simulated board's time when options.simulate is set. Returns the exit status.
// A stop request (capture/stop.h) ends the run after the frame in progress.
int RunCapture(const CaptureOptions& options, const CaptureIo& io, SimulatedClock& clock);
