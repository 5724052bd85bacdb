#include "sim/xcf_flash.h"

namespace sim {
namespace {

constexpr std::uint8_t kStatusDone = 0x04;

}  // namespace

XcfFlash::XcfFlash() : contents_(kXcfBytes, 0xFF), data_(kXcfRowBits, 1), reg_(1, 0) {}

void XcfFlash::SetContents(const std::vector<std::uint8_t>& bytes) {
    contents_.assign(kXcfBytes, 0xFF);
    for (std::size_t i = 0; i < bytes.size() && i < kXcfBytes; ++i) contents_[i] = bytes[i];
}

bool XcfFlash::Select(std::uint32_t ir) {
    ir_ = ir;
    const std::size_t row = (address_ / kXcfAddressPerRow) % kXcfRows;
    switch (ir) {
        case kXcfIscErase:
            if (enabled_) {
                contents_.assign(kXcfBytes, 0xFF);
                changed_ = true;
            }
            return false;
        case kXcfIscProgram:
            if (enabled_) {
                std::uint8_t* bytes = &contents_[row * (kXcfRowBits / 8)];
                for (int k = 0; k < kXcfRowBits; ++k) {
                    if (!data_[k]) bytes[k / 8] &= static_cast<std::uint8_t>(~(0x80 >> (k % 8)));
                }
                changed_ = true;
            }
            return false;
        case kXcfIscDisable:
            enabled_ = false;
            if (changed_ && onChanged_) onChanged_();
            changed_ = false;
            return false;
        case kXcfConfig:
            if (onConfig_) onConfig_();
            return false;
        case kXcfTestStatus:
        case kXcfIscEnable:
        case kXcfIscAddressShift:
        case kXcfIscDataShift:
        case kXcfIscRead:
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
            for (int i = 0; i < 8; ++i) reg_[i] = (kStatusDone >> i) & 1;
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
            const std::size_t row = (address_ / kXcfAddressPerRow) % kXcfRows;
            const std::uint8_t* bytes = &contents_[row * (kXcfRowBits / 8)];
            for (int k = 0; k < kXcfRowBits; ++k) reg_[k] = (bytes[k / 8] >> (7 - k % 8)) & 1;
            break;
        }
        default:
            Load(1);
            break;
    }
}

void XcfFlash::ShiftDr(bool tdi) {
    reg_[head_] = tdi ? 1 : 0;
    if (++head_ == static_cast<int>(reg_.size())) head_ = 0;
}

std::uint32_t XcfFlash::Logical(int from, int count) const {
    std::uint32_t v = 0;
    const int n = static_cast<int>(reg_.size());
    for (int i = 0; i < count; ++i) v |= std::uint32_t{reg_[(head_ + from + i) % n]} << i;
    return v;
}

void XcfFlash::UpdateDr() {
    switch (ir_) {
        case kXcfIscEnable:
            enabled_ = true;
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
