// SPDX-License-Identifier: MIT
// The lowest power of each bin since the hold was cleared: the floor under a signal
// that comes and goes.
#pragma once

#include <cstdint>

class MinHold {
  public:
    // Holds nothing until the next frame.
    void Clear() { empty_ = true; }
    bool Empty() const { return empty_; }
    // Takes in a result frame (256 bins as re, im word pairs).
    void Add(const std::int16_t (&frame)[512]);
    // The held power of each bin, on BinPower's scale.
    const double* Powers() const { return power_; }

  private:
    double power_[256] = {};
    bool empty_ = true;
};
