// SPDX-License-Identifier: MIT
#include "sim/device.h"

namespace sim {

// A device without a USER1 opcode never holds a design and never shows DONE in Capture-IR. The
// instruction starts as IDCODE.
TapDevice::TapDevice(const DeviceTraits& traits, UserDesign* design, bool done, BulkRegister* bulk)
    : traits_(traits),
      design_(traits.user1Opcode == kNoOpcode ? nullptr : design),
      bulk_(traits.user2Opcode == kNoOpcode ? nullptr : bulk),
      irCapture_(traits.irCapture |
                 (done && traits.user1Opcode != kNoOpcode ? kSpartan3DoneBit : 0)),
      ir_(traits.idcodeOpcode) {}

// Re-selecting the loaded instruction lets a pending USER1 or USER2 switch between its register
// and bypass at once. Dropping the design also drops the bulk register.
void TapDevice::SetDesign(UserDesign* design) {
    if (traits_.user1Opcode == kNoOpcode) return;
    design_ = design;
    if (design == nullptr) bulk_ = nullptr;
    if (ir_ == traits_.user1Opcode || ir_ == traits_.user2Opcode) SetInstruction(ir_);
}

void TapDevice::SetBulk(BulkRegister* bulk) {
    if (traits_.user2Opcode == kNoOpcode) return;
    bulk_ = bulk;
    if (ir_ == traits_.user2Opcode) SetInstruction(ir_);
}

void TapDevice::SetInstruction(std::uint32_t ir) {
    ir_ = ir;
    // The extension is asked first, so an opcode it claims takes precedence even over IDCODE.
    // USER1 without a design, and USER2 without a bulk register, fall back to bypass.
    if (extension_ != nullptr && extension_->Select(ir)) {
        select_ = DrSelect::Extension;
    } else if (ir == traits_.idcodeOpcode) {
        select_ = DrSelect::Idcode;
    } else if (ir == traits_.user1Opcode && design_ != nullptr) {
        select_ = DrSelect::User1;
    } else if (ir == traits_.user2Opcode && bulk_ != nullptr) {
        select_ = DrSelect::User2;
    } else {
        // BYPASS, and every instruction this model does not implement.
        select_ = DrSelect::Bypass;
    }
}

void TapDevice::Capture() {
    if (state_ == TapState::CaptureIr) {
        // The extension may replace bits of the fixed capture, as the configuration logic does
        // with DONE and INIT_B.
        shift_ = extension_ != nullptr ? extension_->IrCapture(irCapture_) : irCapture_;
        shiftLength_ = traits_.irLength;
        return;
    }
    switch (select_) {
        case DrSelect::Idcode:
            shift_ = traits_.idcode;
            shiftLength_ = 32;
            break;
        case DrSelect::User1:
            shift_ = design_->Capture() & kUser1Mask;
            shiftLength_ = kUser1Length;
            break;
        case DrSelect::User2:
            // Capture is still called so the bulk register resets for the scan. Only its bit 0 is
            // kept here, with a length of 1.
            shift_ = bulk_->Capture() & 1;
            shiftLength_ = 1;
            break;
        case DrSelect::Bypass:
        case DrSelect::Extension:
            shift_ = 0;
            shiftLength_ = 1;
            break;
    }
}

bool TapDevice::FallingAction() {
    switch (state_) {
        case TapState::UpdateIr:
            // Bits shifted in beyond the IR length are masked off.
            SetInstruction(static_cast<std::uint32_t>(shift_) & IrMask());
            return false;
        case TapState::UpdateDr:
            // Only a USER1 update returns true.
            if (select_ == DrSelect::User1) {
                design_->Update(static_cast<std::uint32_t>(shift_) & kUser1Mask);
                return true;
            }
            if (select_ == DrSelect::Extension) extension_->UpdateDr();
            if (select_ == DrSelect::User2) bulk_->Update();
            return false;
        case TapState::TestLogicReset:
            // Skipped when IDCODE is already loaded, so the extension's Select is not called
            // again.
            if (ir_ != traits_.idcodeOpcode) SetInstruction(traits_.idcodeOpcode);
            return false;
        default:
            return false;
    }
}

const char* TapStateName(TapState s) {
    // The entries follow the TapState order and are indexed by its value.
    static constexpr const char* kNames[kTapStateCount] = {
        "Test-Logic-Reset", "Run-Test/Idle",  "Select-DR-Scan", "Capture-DR",
        "Shift-DR",         "Exit1-DR",       "Pause-DR",       "Exit2-DR",
        "Update-DR",        "Select-IR-Scan", "Capture-IR",     "Shift-IR",
        "Exit1-IR",         "Pause-IR",       "Exit2-IR",       "Update-IR"};
    return kNames[static_cast<int>(s)];
}

}  // namespace sim
