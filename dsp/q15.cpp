// SPDX-License-Identifier: MIT
#include "dsp/q15.h"

#include "dsp/dsp_testing.h"
#include "dsp/real.h"

// Holds ToQ15's steps in long double, the program's precision.
std::int16_t ToQ15(double x) {
    return dsp_real::ToQ15In<long double>(x);
}

// The same steps held in double, so tests can compare precisions.
std::int16_t ToQ15InDouble(double x) {
    return dsp_real::ToQ15In<double>(x);
}

double FromQ15(std::int16_t v) {
    return v / 32768.0;
}
