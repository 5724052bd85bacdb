// SPDX-License-Identifier: MIT
#include "capture/stop.h"

volatile std::sig_atomic_t CaptureStopSignal = 0;

extern "C" void RequestCaptureStop(int signal) {
    // Only the first signal is kept, so a later Ctrl-C cannot change the reported status.
    if (CaptureStopSignal == 0) CaptureStopSignal = signal;
}

bool CaptureStopRequested() {
    return CaptureStopSignal != 0;
}

void ClearCaptureStop() {
    CaptureStopSignal = 0;
}

bool CableFailureIsStop() {
    return CaptureStopRequested();
}

int CaptureStoppedStatus() {
    // With no signal recorded, the status is reported as SIGINT's, which is 130.
    return 128 + (CaptureStopSignal != 0 ? static_cast<int>(CaptureStopSignal) : SIGINT);
}
