// SPDX-License-Identifier: MIT
// Averaging of the bin powers over frames: the mean power of the last N frames, or an
// exponential average with the same time constant (each frame weighs 1/N). Powers,
// not dB values, are averaged, so a tone keeps its level and the noise floor its mean
// power.
#pragma once

#include <cstdint>

class PowerAverage {
  public:
    static constexpr int MaxLength = 64;

    // N from 1 (each frame alone) to MaxLength; starts the average afresh.
    void SetLength(int frames, bool exponential);
    int Length() const { return length_; }
    bool Exponential() const { return exponential_; }
    // Forgets every frame.
    void Restart();
    // Takes in a result frame (256 bins as re, im word pairs).
    void Add(const std::int16_t (&frame)[512]);
    // Frames in the mean so far: up to N (always 1 or 0 for the exponential average).
    int Frames() const { return count_; }
    // The averaged power of each bin, on BinPower's scale.
    const double* Powers() const { return power_; }

  private:
    // Each frame's re^2 + im^2 per bin as raw integers (below 2^31), so the running sum
    // of the last N frames is exact.
    std::uint32_t history_[MaxLength][256] = {};
    std::int64_t sum_[256] = {};
    double power_[256] = {};
    int length_ = 1;
    bool exponential_ = false;
    int count_ = 0;
    int next_ = 0;
};
