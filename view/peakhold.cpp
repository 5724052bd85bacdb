// SPDX-License-Identifier: MIT
#include "view/peakhold.h"

#include <algorithm>
#include <cmath>

#include "dsp/power.h"

void PeakHold::Add(const std::int16_t (&frame)[512], double seconds) {
    // A fall of d dB scales the power by 10^(-d / 10).
    const double factor =
        empty_ || decay_ <= 0 || seconds <= 0 ? 1.0 : std::pow(10.0, -decay_ * seconds / 10.0);
    for (int k = 0; k < 256; ++k) {
        const double p = BinPower(frame[2 * k], frame[2 * k + 1]);
        power_[k] = empty_ ? p : std::max(power_[k] * factor, p);
    }
    empty_ = false;
}
