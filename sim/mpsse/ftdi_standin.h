// SPDX-License-Identifier: MIT
// What the stand-in libftdi1 offers beyond libftdi1's own API: the counters of the
// channel a context has open, for the tests and benches that load it.
#pragma once

#include "sim/mpsse/engine.h"

struct ftdi_context;

// 0 and the counters; -1 for a context with nothing open.
extern "C" int lamero_sim_ftdi_counters(struct ftdi_context* ftdi, sim::mpsse::Counters* out);

// Drops the simulated device and its board; the next call makes them anew from the
// environment. For tests, with every context closed.
extern "C" void lamero_sim_ftdi_forget_device(void);
