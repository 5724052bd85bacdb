// SPDX-License-Identifier: MIT
// Instructions a device serves beyond BYPASS, IDCODE and USER1: the FPGA's configuration
// instructions and the flash's in-system programming. The TAP hands the extension every
// instruction it loads; for those the extension claims, the extension is the data
// register (of any length) between TDI and TDO.
#pragma once

#include <cstdint>

namespace sim {

class TapExtension {
  public:
    virtual ~TapExtension() = default;
    // Update-IR (and Test-Logic-Reset, with IDCODE) loaded ir. True: the extension
    // serves the data register of this instruction.
    virtual bool Select(std::uint32_t ir) = 0;
    // What Capture-IR loads, from the device's fixed capture value.
    virtual std::uint32_t IrCapture(std::uint32_t fixed) const { return fixed; }
    // For a claimed instruction: Capture-DR, one Shift-DR bit at the rising edge, the
    // bit driven on TDO while shifting, and Update-DR.
    virtual void CaptureDr() {}
    virtual void ShiftDr(bool /*tdi*/) {}
    virtual bool Out() const { return false; }
    virtual void UpdateDr() {}
    // A rising edge of TCK in Run-Test/Idle, whatever the instruction.
    virtual void IdleClock() {}
};

}  // namespace sim
