// SPDX-License-Identifier: MIT
#include "dsp/power.h"

#include <cmath>
#include <limits>

double BinPower(std::int16_t realWord, std::int16_t imagWord) {
    // Each square is below 2^31 and the sum below 2^32: exact as an integer, and the
    // scaling by a power of two keeps it exact.
    const std::int64_t sum = std::int64_t{realWord} * realWord + std::int64_t{imagWord} * imagWord;
    return std::ldexp(static_cast<double>(sum), -30);
}

double PowerDb(double power) {
    if (power == 0.0) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(10.0L * std::log10(static_cast<long double>(power)));
}
