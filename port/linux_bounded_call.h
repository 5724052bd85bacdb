// SPDX-License-Identifier: MIT
// A blocking system call with a time bound, for calls that offer no timeout of their own
// (PPCLAIM sleeps for as long as another driver holds the port).
#pragma once

#include <functional>

// Runs call on this thread; if it is still blocked after milliseconds, a timer signal
// aimed at this thread interrupts it. Returns call's result (minus errno on failure),
// or -ETIMEDOUT when the bound interrupted it. The call must fail with EINTR when
// interrupted by a signal, as sleeping system calls do.
int CallWithin(int milliseconds, const std::function<int()>& call);
