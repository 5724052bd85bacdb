// SPDX-License-Identifier: MIT
#include "view/minhold.h"

#include <algorithm>

#include "dsp/power.h"

void MinHold::Add(const std::int16_t (&frame)[512]) {
    for (int k = 0; k < 256; ++k) {
        const double p = BinPower(frame[2 * k], frame[2 * k + 1]);
        // The first frame after Clear replaces every bin; later ones keep the lower power.
        power_[k] = empty_ ? p : std::min(power_[k], p);
    }
    empty_ = false;
}
