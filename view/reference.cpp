// SPDX-License-Identifier: MIT
#include "view/reference.h"

#include "dsp/power.h"

void DifferenceDb(const double* power, const double* reference, double* out) {
    for (int k = 0; k < 256; ++k) {
        out[k] = power[k] == reference[k] ? 0.0 : PowerDb(power[k]) - PowerDb(reference[k]);
    }
}
