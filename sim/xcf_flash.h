// The XCF02S configuration flash's in-system programming, as its JTAG port sees it, and
// its contents (2 Mbit), which it hands to the FPGA in master serial mode.
//
// Instructions (8-bit IR, from the XCF02S BSDL and programming flow): ISCTESTSTATUS
// 0xE3 (8-bit status, bit 2: the last erase or program is complete), ISC_ENABLE 0xE8
// (6-bit data register, enters programming mode), ISC_PROGRAM 0xEA, ISC_ADDRESS_SHIFT
// 0xEB (16 bits), ISC_ERASE 0xEC, ISC_DATA_SHIFT 0xED (4096 bits), CONFIG 0xEE,
// ISC_READ 0xEF (4096 bits), ISC_DISABLE 0xF0.
//
// - The array is 512 rows of 4096 bits; address A (ISC_ADDRESS_SHIFT) is row A / 32.
// - ISC_ERASE and ISC_PROGRAM act at Update-IR, in programming mode only. Erasing sets
//   every bit; programming can only clear bits (the row ANDed with the data register),
//   as in any flash. ISC_READ's Capture-DR loads the row at the address.
// - Bit k of a row is the k-th bit shifted in (the first bit shifted in reaches the far
//   end), and the k-th bit the FPGA receives from that row in master serial mode. The
//   contents are kept as bytes in that serial order, the first bit in the most
//   significant bit: the bytes of the bitstream itself.
// - CONFIG pulses the FPGA's PROG_B (OnConfig); outside programming mode the FPGA then
//   loads from the flash.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/tap_extension.h"

namespace sim {

inline constexpr std::uint32_t kXcfTestStatus = 0xE3;
inline constexpr std::uint32_t kXcfIscEnable = 0xE8;
inline constexpr std::uint32_t kXcfIscProgram = 0xEA;
inline constexpr std::uint32_t kXcfIscAddressShift = 0xEB;
inline constexpr std::uint32_t kXcfIscErase = 0xEC;
inline constexpr std::uint32_t kXcfIscDataShift = 0xED;
inline constexpr std::uint32_t kXcfConfig = 0xEE;
inline constexpr std::uint32_t kXcfIscRead = 0xEF;
inline constexpr std::uint32_t kXcfIscDisable = 0xF0;

inline constexpr int kXcfRowBits = 4096;
inline constexpr int kXcfRows = 512;
inline constexpr std::size_t kXcfBytes = kXcfRowBits / 8 * kXcfRows;  // 2 Mbit
inline constexpr std::uint32_t kXcfAddressPerRow = 32;

class XcfFlash final : public TapExtension {
  public:
    XcfFlash();

    const std::vector<std::uint8_t>& Contents() const { return contents_; }
    // Contents from a file; shorter ones are padded with erased bytes, longer ones cut.
    void SetContents(const std::vector<std::uint8_t>& bytes);
    bool Programming() const { return enabled_; }
    // Programming mode ends, as at power-up.
    void PowerUp() { enabled_ = false; }
    void SetOnConfig(std::function<void()> onConfig) { onConfig_ = std::move(onConfig); }
    // Called when programming mode ends after the contents changed.
    void SetOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

    // TapExtension
    bool Select(std::uint32_t ir) override;
    void CaptureDr() override;
    void ShiftDr(bool tdi) override;
    bool Out() const override { return reg_[head_] != 0; }
    void UpdateDr() override;

  private:
    // The data register as a ring: the bit at head_ leaves on TDO and the new bit takes
    // its place, so a shift costs the same at any length.
    std::uint32_t Logical(int from, int count) const;
    void Load(int length);

    std::vector<std::uint8_t> contents_;
    std::function<void()> onConfig_;
    std::function<void()> onChanged_;
    std::uint32_t ir_ = 0;
    bool enabled_ = false;
    bool changed_ = false;
    std::uint32_t address_ = 0;
    std::vector<std::uint8_t> data_;  // the data register of ISC_DATA_SHIFT, bit k at [k]
    std::vector<std::uint8_t> reg_;
    int head_ = 0;
};

}  // namespace sim
