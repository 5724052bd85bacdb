// SPDX-License-Identifier: MIT
// What a configured FPGA design hangs behind the USER1 instruction: a 24-bit data
// register whose capture and update the design defines.
#pragma once

#include <cstdint>

namespace sim {

inline constexpr int kUser1Length = 24;
inline constexpr std::uint32_t kUser1Mask = (1u << kUser1Length) - 1;

class UserDesign {
  public:
    virtual ~UserDesign() = default;
    // Capture-DR with USER1 loaded: the 24 bits that the scan then shifts out.
    virtual std::uint32_t Capture() = 0;
    // Update-DR with USER1 loaded: the 24 bits that the scan shifted in.
    virtual void Update(std::uint32_t word) = 0;
};

// A design of some other kind: USER1 loops back the word of its last update
// (0 after configuration), so it never shows the FFT design's signature.
class EchoDesign final : public UserDesign {
  public:
    std::uint32_t Capture() override { return last_; }
    void Update(std::uint32_t word) override { last_ = word & kUser1Mask; }

  private:
    std::uint32_t last_ = 0;
};

}  // namespace sim
