// SPDX-License-Identifier: MIT
#include "view/reference.h"

#include <cmath>

void DifferenceDb(const double* power, const double* reference, double* out) {
    // One logarithm of the ratio a bin: a tenth of a pixel of the trace is 0.02 dB, far
    // above a double's error.
    for (int k = 0; k < 256; ++k) {
        const double p = power[k], r = reference[k];
        if (p == r) {
            out[k] = 0.0;
        } else if (p == 0 || r == 0) {
            out[k] = p == 0 ? -INFINITY : INFINITY;
        } else {
            out[k] = 10 * std::log10(p / r);
        }
    }
}
