// SPDX-License-Identifier: MIT
#include "sim/xcf_flash.h"

#include <cstdint>

namespace sim {
namespace {

constexpr std::uint8_t kStatusDone = 0x04;

}  // namespace

// A blank array reads 0xFF, and the row latch starts as all ones, so programming it clears
// nothing; reg_ starts one bit long, so a shift before any capture has a register.
XcfFlash::XcfFlash(const BoardTime& time)
    : time_(time), contents_(kXcfBytes, 0xFF), data_(kXcfRowBits, 1), reg_(1, 0) {}

void XcfFlash::SetContents(const std::vector<std::uint8_t>& bytes) {
    // Bytes beyond kXcfBytes are ignored; anything not given stays erased at 0xFF.
    contents_.assign(kXcfBytes, 0xFF);
    for (std::size_t i = 0; i < bytes.size() && i < kXcfBytes; ++i) contents_[i] = bytes[i];
}

void XcfFlash::EndOperation() {
    // The operation is cleared before anything else, so each erase or program ends only once.
    const Operation operation = operation_;
    operation_ = Operation::None;
    const std::int64_t now = time_.Ns();
    const std::int64_t held = now - started_;
    if (operation == Operation::Erase) {
        // Cut short, it stops at once and leaves the cells half erased: they read 0.
        if (held < kXcfEraseHoldNs) busyUntil_ = now;
        // Without address bit 0 set, an erase takes its time but changes no cells.
        if (!eraseSector_) return;
        contents_.assign(kXcfBytes, held >= kXcfEraseHoldNs ? 0xFF : 0x00);
        changed_ = true;
        // After an erase, the next program takes the longer first-program time.
        firstProgram_ = true;
    } else if (operation == Operation::Program) {
        // Cut short, it stops at once and leaves the row as it was.
        if (now < busyUntil_) {
            busyUntil_ = now;
            return;
        }
        // Programming only clears bits: a 0 in data_ clears its cell, a 1 leaves it; bit k is byte
        // k / 8 under mask 0x80 >> (k % 8), most significant first.
        std::uint8_t* bytes = &contents_[Row() * (kXcfRowBits / 8)];
        for (int k = 0; k < kXcfRowBits; ++k) {
            if (!data_[k]) bytes[k / 8] &= static_cast<std::uint8_t>(~(0x80 >> (k % 8)));
        }
        changed_ = true;
        firstProgram_ = false;
    }
}

bool XcfFlash::Select(std::uint32_t ir) {
    // Any new instruction ends a running erase or program, so an operation lasts from its Select
    // to the next Update-IR.
    if (operation_ != Operation::None) EndOperation();
    ir_ = ir;
    const std::int64_t now = time_.Ns();
    const bool idle = now >= busyUntil_;
    switch (ir) {
        case kXcfIscErase:
            // Erase and program start only when enabled, idle and unprotected; on a protected part
            // the array stays busy for good, so the status never shows done.
            if (enabled_ && idle && !protected_) {
                operation_ = Operation::Erase;
                eraseSector_ = (address_ & 1) != 0;
                started_ = now;
                busyUntil_ = now + kXcfEraseNs;
            } else if (protected_) {
                busyUntil_ = INT64_MAX;
            }
            return false;
        case kXcfIscProgram:
            if (enabled_ && idle && !protected_) {
                operation_ = Operation::Program;
                started_ = now;
                busyUntil_ = now + (firstProgram_ ? kXcfFirstProgramNs : kXcfProgramNs);
            } else if (protected_) {
                busyUntil_ = INT64_MAX;
            }
            return false;
        case kXcfIscDisable:
            // Leaving the enabled state starts the delay before a configuration request is obeyed.
            if (enabled_) readyFrom_ = now + kXcfDisableNs;
            enabled_ = false;
            // The change callback runs at most once per disable, and only after an erase or
            // program ended.
            if (changed_ && onChanged_) onChanged_();
            changed_ = false;
            return false;
        case kXcfConfig:
            if (now >= readyFrom_ && onConfig_) onConfig_();
            return false;
        case kXcfIscRead:
            readFrom_ = now + kXcfReadNs;
            return enabled_;
        case kXcfTestStatus:
        case kXcfIscEnable:
        case kXcfIscAddressShift:
        case kXcfIscDataShift:
            return true;
        default:
            return false;
    }
}

void XcfFlash::Load(int length) {
    reg_.assign(static_cast<std::size_t>(length), 0);
    head_ = 0;
}

void XcfFlash::CaptureDr() {
    switch (ir_) {
        case kXcfTestStatus:
            Load(8);
            // The done bit reads 1 only once the array is idle; while it is busy all 8 bits are 0.
            if (time_.Ns() >= busyUntil_) {
                for (int i = 0; i < 8; ++i) reg_[i] = (kStatusDone >> i) & 1;
            }
            break;
        case kXcfIscEnable:
            Load(6);
            break;
        case kXcfIscAddressShift:
            Load(16);
            break;
        case kXcfIscDataShift:
            Load(kXcfRowBits);
            break;
        case kXcfIscRead: {
            Load(kXcfRowBits);
            // The row is not read yet, or the array is busy: zeros.
            const std::int64_t now = time_.Ns();
            if (now < readFrom_ || now < busyUntil_) break;
            const std::uint8_t* bytes = &contents_[Row() * (kXcfRowBits / 8)];
            // The read order matches the program order: bit k is bit 7 - k % 8 of byte k / 8.
            for (int k = 0; k < kXcfRowBits; ++k) reg_[k] = (bytes[k / 8] >> (7 - k % 8)) & 1;
            break;
        }
        default:
            Load(1);
            break;
    }
}

void XcfFlash::ShiftDr(bool tdi) {
    // reg_ is a ring: each bit overwrites the oldest, so after a longer scan the last reg_.size()
    // bits remain, the oldest at head_.
    reg_[head_] = tdi ? 1 : 0;
    if (++head_ == static_cast<int>(reg_.size())) head_ = 0;
}

std::uint32_t XcfFlash::Logical(int from, int count) const {
    std::uint32_t v = 0;
    const int n = static_cast<int>(reg_.size());
    // Bit i is the i-th oldest bit left in the ring, starting at head_: after 8 bits shifted into
    // a 6-bit register, bits 2..7 of the scan come out as bits 0..5.
    for (int i = 0; i < count; ++i) v |= std::uint32_t{reg_[(head_ + from + i) % n]} << i;
    return v;
}

void XcfFlash::UpdateDr() {
    switch (ir_) {
        case kXcfIscEnable:
            // The part is enabled only by an exact match of the six shifted bits; any other value
            // leaves enabled_ as it was.
            if (Logical(0, 6) == kXcfEnableData) enabled_ = true;
            break;
        case kXcfIscAddressShift:
            address_ = Logical(0, 16);
            break;
        case kXcfIscDataShift: {
            const int n = static_cast<int>(reg_.size());
            for (int k = 0; k < kXcfRowBits; ++k) data_[k] = reg_[(head_ + k) % n];
            break;
        }
        default:
            break;
    }
}

}  // namespace sim
