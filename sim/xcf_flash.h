// SPDX-License-Identifier: MIT
// The XCF02S configuration flash's in-system programming, as its JTAG port sees it, and
// its contents (2 Mbit), which it hands to the FPGA in master serial mode.
//
// Instructions (8-bit IR, from the XCF02S BSDL and programming flow): ISCTESTSTATUS
// 0xE3 (8-bit status, bit 2: the last erase or program is complete), ISC_ENABLE 0xE8
// (6-bit data register, enters programming mode), ISC_PROGRAM 0xEA, ISC_ADDRESS_SHIFT
// 0xEB (16 bits), ISC_ERASE 0xEC, ISC_DATA_SHIFT 0xED (4096 bits), CONFIG 0xEE,
// ISC_READ 0xEF (4096 bits), ISC_DISABLE 0xF0.
//
// - ISC_ENABLE enters programming mode only with its data kEnableData; other data leave
//   the flash as it was. ISC_DISABLE leaves it; the flash is ready again kDisableNs later
//   (CONFIG before then is lost).
// - The array is 512 rows of 4096 bits; address A (ISC_ADDRESS_SHIFT) is row A / 32.
// - ISC_ERASE and ISC_PROGRAM start at Update-IR, in programming mode only, and need
//   their instruction held (TCK in Run-Test/Idle) for their time: erase kEraseHoldNs,
//   program kFirstProgramNs for the first row after an erase, kProgramNs for the others.
//   An instruction loaded earlier cuts them short and they stop at once: an erase cut
//   short leaves every bit it reached at 0, a program cut short leaves its row as it
//   was. Their results show once the next instruction is loaded. Erasing sets every
//   bit of the sectors its address selects (bit 0: the XCF02S's one sector); programming
//   can only clear bits (the row ANDed with the data register), as in any flash.
// - ISCTESTSTATUS: bit 2 is set once the last erase or program is over; an erase stays
//   busy for kEraseNs.
// - ISC_READ serves only in programming mode (else BYPASS); its Capture-DR loads the row
//   at the address once kReadNs have passed since the instruction was loaded, zeros
//   before.
// - Write protection (SetWriteProtected): Capture-IR shows it in bit 4, and erase and
//   program never start (the status never reports them done).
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

#include "sim/board_time.h"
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

// ISC_ENABLE's data for erase and program.
inline constexpr std::uint32_t kXcfEnableData = 0x37;
// Capture-IR bit 4: the flash is write-protected.
inline constexpr std::uint32_t kXcfIrWriteProtected = 0x10;
// Times of the programming flow, in board time.
inline constexpr std::int64_t kXcfEraseHoldNs = 100'000'000;
inline constexpr std::int64_t kXcfEraseNs = 300'000'000;
inline constexpr std::int64_t kXcfFirstProgramNs = 14'000'000;
inline constexpr std::int64_t kXcfProgramNs = 500'000;
inline constexpr std::int64_t kXcfReadNs = 50'000;
inline constexpr std::int64_t kXcfDisableNs = 110'000'000;

class XcfFlash final : public TapExtension {
    enum class Operation { None, Erase, Program };

  public:
    explicit XcfFlash(const BoardTime& time);

    const std::vector<std::uint8_t>& Contents() const { return contents_; }
    // Contents from a file; shorter ones are padded with erased bytes, longer ones cut.
    void SetContents(const std::vector<std::uint8_t>& bytes);
    bool Programming() const { return enabled_; }
    void SetWriteProtected(bool on) { protected_ = on; }
    // Programming mode ends, as at power-up.
    void PowerUp() {
        enabled_ = false;
        operation_ = Operation::None;
        busyUntil_ = readyFrom_ = 0;
    }
    void SetOnConfig(std::function<void()> onConfig) { onConfig_ = std::move(onConfig); }
    // Called when programming mode ends after the contents changed.
    void SetOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

    // TapExtension
    bool Select(std::uint32_t ir) override;
    std::uint32_t IrCapture(std::uint32_t fixed) const override {
        return protected_ ? fixed | kXcfIrWriteProtected : fixed;
    }
    void CaptureDr() override;
    void ShiftDr(bool tdi) override;
    bool Out() const override { return reg_[head_] != 0; }
    void UpdateDr() override;

  private:
    // The data register as a ring: the bit at head_ leaves on TDO and the new bit takes
    // its place, so a shift costs the same at any length.
    std::uint32_t Logical(int from, int count) const;
    void Load(int length);
    // An erase or program in progress ends as the instruction changes.
    void EndOperation();
    std::size_t Row() const { return (address_ / kXcfAddressPerRow) % kXcfRows; }

    const BoardTime& time_;
    std::vector<std::uint8_t> contents_;
    std::function<void()> onConfig_;
    std::function<void()> onChanged_;
    std::uint32_t ir_ = 0;
    bool enabled_ = false;
    bool changed_ = false;
    bool protected_ = false;
    bool firstProgram_ = true;  // the next program is the first after an erase
    bool eraseSector_ = false;  // the erase under way has the sector's address bit
    Operation operation_ = Operation::None;
    std::int64_t started_ = 0;    // when the operation's instruction was loaded
    std::int64_t busyUntil_ = 0;  // ISCTESTSTATUS reports ready from then on
    std::int64_t readFrom_ = 0;   // ISC_READ's row is there from then on
    std::int64_t readyFrom_ = 0;  // after ISC_DISABLE
    std::uint32_t address_ = 0;
    std::vector<std::uint8_t> data_;  // the data register of ISC_DATA_SHIFT, bit k at [k]
    std::vector<std::uint8_t> reg_;
    int head_ = 0;
};

}  // namespace sim
