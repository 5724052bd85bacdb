// SPDX-License-Identifier: MIT
// The highest power of each bin since the hold was cleared, optionally falling by a
// fixed number of dB per second so that old peaks fade.
#pragma once

#include <cstdint>

class PeakHold {
  public:
    // 0 holds for good.
    void SetDecay(double dbPerSecond) { decay_ = dbPerSecond; }
    double Decay() const { return decay_; }
    // Holds nothing until the next frame.
    void Clear() { empty_ = true; }
    bool Empty() const { return empty_; }
    // Takes in a result frame taken `seconds` after the previous one.
    void Add(const std::int16_t (&frame)[512], double seconds);
    // The held power of each bin, on BinPower's scale.
    const double* Powers() const { return power_; }

  private:
    double power_[256] = {};
    double decay_ = 0;
    bool empty_ = true;
};
