// SPDX-License-Identifier: MIT
// One JTAG device of the chain: its TAP controller, instruction register and the data
// registers its instructions select.
#pragma once

#include <cstdint>

#include "sim/bulk_register.h"
#include "sim/tap.h"
#include "sim/tap_extension.h"
#include "sim/user_design.h"

namespace sim {

inline constexpr std::uint32_t kNoOpcode = 0xFFFFFFFFu;

struct DeviceTraits {
    const char* name;
    int irLength;
    std::uint32_t irCapture;  // what Capture-IR loads; bits 1..0 are 01
    std::uint32_t idcodeOpcode;
    std::uint32_t idcode;
    std::uint32_t user1Opcode;  // kNoOpcode when the device has no USER1
    std::uint32_t user2Opcode = kNoOpcode;
};

// IDCODEs of the parts such a board carries, so that outside JTAG tools recognise them:
// bit 0 = 1, manufacturer field 0x049 in bits 11..1, version 0; part 0x5045 is the
// XCF02S flash, part 0x1414 the XC3S200 FPGA.
inline constexpr std::uint32_t kXcfIdcode = 0x05045093u;
inline constexpr std::uint32_t kSpartan3Idcode = 0x01414093u;

// The configuration flash: 8-bit IR capturing 00000001, BYPASS all ones, IDCODE
// 11111110, no USER1.
inline constexpr DeviceTraits kXcfTraits = {
    .name = "XCF",
    .irLength = 8,
    .irCapture = 0x01,
    .idcodeOpcode = 0xFE,
    .idcode = kXcfIdcode,
    .user1Opcode = kNoOpcode,
};

// The FPGA: 6-bit IR, BYPASS 111111, USER1 000010, USER2 000011, IDCODE 001001. Capture-IR reads
// DONE in bit 5, INIT (high) in bit 4, then 0 0 0 1: bits 4..0 = 10001.
inline constexpr std::uint32_t kSpartan3DoneBit = 0x20;
inline constexpr DeviceTraits kSpartan3Traits = {
    .name = "Spartan3",
    .irLength = 6,
    .irCapture = 0x11,
    .idcodeOpcode = 0x09,
    .idcode = kSpartan3Idcode,
    .user1Opcode = 0x02,
    .user2Opcode = 0x03,
};

class TapDevice {
  public:
    // design: what USER1 reaches, or null (no USER1, or a blank FPGA: it then acts as
    // BYPASS). done: the configuration DONE level captured in IR bit 5 (FPGA only).
    // bulk: what USER2 reaches, or null (BYPASS).
    TapDevice(const DeviceTraits& traits, UserDesign* design, bool done,
              BulkRegister* bulk = nullptr);

    // The level this device drives on its TDO while it shifts: bit 0 of the register.
    bool ShiftOut() const {
        return select_ == DrSelect::Extension && state_ == TapState::ShiftDr ? extension_->Out()
                                                                             : (shift_ & 1) != 0;
    }
    // The configuration instructions (FPGA) or the programming instructions (flash);
    // the extension must outlive the device.
    void SetExtension(TapExtension* extension) { extension_ = extension; }
    // What USER1 reaches from now on (null: a blank FPGA, USER1 and USER2 then act as
    // BYPASS).
    void SetDesign(UserDesign* design);
    // What USER2 reaches from now on (null: BYPASS); the register must outlive its use.
    void SetBulk(BulkRegister* bulk);
    bool Shifting() const { return (TapBit(state_) & kShiftStates) != 0; }
    TapState State() const { return state_; }
    std::uint32_t Instruction() const { return ir_; }

    // Rising edge of TCK: capture or shift in the current state, then move on TMS.
    void Rising(bool tms, bool tdi) {
        const std::uint32_t bit = TapBit(state_);
        if (select_ == DrSelect::Extension && (bit & kDrStates)) {
            if (state_ == TapState::ShiftDr) extension_->ShiftDr(tdi);
            if (state_ == TapState::CaptureDr) extension_->CaptureDr();
        } else if (bit & kShiftStates) {
            if (select_ == DrSelect::User2 && state_ == TapState::ShiftDr) {
                // A register longer than any scan: it keeps its own bits.
                bulk_->Shift(tdi);
                shift_ = bulk_->Out() ? 1 : 0;
            } else {
                shift_ = (shift_ >> 1) | (static_cast<std::uint64_t>(tdi) << (shiftLength_ - 1));
            }
        } else if (bit & kCaptureStates) {
            Capture();
        } else if (state_ == TapState::RunTestIdle && extension_ != nullptr) {
            extension_->IdleClock();
        }
        state_ = TapNext(state_, tms);
    }

    // Falling edge of TCK: the update latches load here, and Test-Logic-Reset selects
    // IDCODE. Returns true when it updated USER1.
    bool Falling() {
        if ((TapBit(state_)) & kFallingStates) return FallingAction();
        return false;
    }

  private:
    enum class DrSelect : std::uint8_t { Bypass, Idcode, User1, User2, Extension };

    static constexpr std::uint32_t kShiftStates =
        TapBit(TapState::ShiftDr) | TapBit(TapState::ShiftIr);
    static constexpr std::uint32_t kCaptureStates =
        TapBit(TapState::CaptureDr) | TapBit(TapState::CaptureIr);
    static constexpr std::uint32_t kDrStates =
        TapBit(TapState::ShiftDr) | TapBit(TapState::CaptureDr);
    static constexpr std::uint32_t kFallingStates =
        TapBit(TapState::UpdateDr) | TapBit(TapState::UpdateIr) | TapBit(TapState::TestLogicReset);

    void Capture();
    bool FallingAction();

    std::uint32_t IrMask() const { return (1u << traits_.irLength) - 1; }
    void SetInstruction(std::uint32_t ir);

    DeviceTraits traits_;
    UserDesign* design_;
    BulkRegister* bulk_;
    std::uint32_t irCapture_;
    TapState state_ = TapState::TestLogicReset;
    DrSelect select_ = DrSelect::Idcode;
    std::uint32_t ir_;
    int shiftLength_ = 1;
    std::uint64_t shift_ = 0;
    TapExtension* extension_ = nullptr;
};

}  // namespace sim
