// SPDX-License-Identifier: MIT
// The request to end a run early (Ctrl-C, SIGTERM, SIGHUP): set by the signal handler,
// read between passes, and by whatever waits long (a network exchange) to give up early.
#pragma once

#include <csignal>

// 0, or the number of the first signal that asked the run to end.
extern volatile std::sig_atomic_t CaptureStopSignal;

// The signal handler: only stores the number, so it is safe at any moment.
extern "C" void RequestCaptureStop(int signal);
// A plain function, for a wait to poll.
bool CaptureStopRequested();
void ClearCaptureStop();

// A pass whose cable failed while a stop was requested was cut short by the stop (a
// network wait gives up when asked to), not by the cable: the run ends as stopped and
// keeps its frames. Every cable failure of a run is judged here.
bool CableFailureIsStop();

// The exit status after a stop: 128 + the signal, as a shell reports it (130 for Ctrl-C).
int CaptureStoppedStatus();
