// SPDX-License-Identifier: MIT
#include "view/average.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/power.h"

// The count is clamped to 1..MaxLength, so 0 or a negative count gives 1 and 100 gives 64;
// history_ has MaxLength rows, so next_ always indexes a real row.
void PowerAverage::SetLength(int frames, bool exponential) {
    length_ = std::clamp(frames, 1, MaxLength);
    exponential_ = exponential;
    // A new length or mode must not mix with the old frames. Restart zeroes the sums and the
    // count, and a history slot is only subtracted once length_ frames have refilled it.
    Restart();
}

void PowerAverage::Restart() {
    std::fill(std::begin(sum_), std::end(sum_), 0);
    count_ = 0;
    next_ = 0;
}

void PowerAverage::Add(const std::int16_t (&frame)[512]) {
    if (exponential_) {
        const double weight = 1.0 / length_;
        for (int k = 0; k < 256; ++k) {
            const double p = BinPower(frame[2 * k], frame[2 * k + 1]);
            // The first frame after a restart seeds each bin. Each later frame moves it 1/N of the
            // way, e.g. N = 4, held 1.0, new 2.0 gives 1.25.
            power_[k] = count_ == 0 ? p : power_[k] + (p - power_[k]) * weight;
        }
        count_ = 1;
        return;
    }
    // Once N frames are in, the slot at next_ holds the oldest one, and its energy leaves the sum
    // before the new one takes its place.
    const bool full = count_ == length_;
    if (!full) ++count_;
    std::uint32_t* const slot = history_[next_];
    for (int k = 0; k < 256; ++k) {
        const std::int64_t re = frame[2 * k], im = frame[2 * k + 1];
        // At most 2 × 32768² = 2^31, which fits the unsigned word.
        const auto energy = static_cast<std::uint32_t>(re * re + im * im);
        if (full) sum_[k] -= slot[k];
        slot[k] = energy;
        sum_[k] += energy;
        // Exact for N a power of two: the sum (below 2^37) and each scaling are exact.
        power_[k] = std::ldexp(static_cast<double>(sum_[k]) / count_, -30);
    }
    next_ = (next_ + 1) % length_;
}
