// SPDX-License-Identifier: MIT
#include "sim/configuration.h"

#include <algorithm>

#include "sim/device.h"

namespace sim {
namespace {

// Spartan-3 configuration packets and registers, from the vendor's advanced
// configuration guide for Spartan-3 (XAPP452): the type 1 and type 2 packet header
// tables, the configuration register table, the command register codes and the
// configuration option register (COR) table.
constexpr std::uint32_t kSyncWord = 0xAA995566u;
constexpr std::uint32_t kOpWrite = 2;
constexpr std::uint32_t kRegCrc = 0;
constexpr std::uint32_t kRegFdri = 2;
constexpr std::uint32_t kRegCmd = 4;
constexpr std::uint32_t kRegCor = 9;
constexpr std::uint32_t kRegFlr = 11;
constexpr std::uint32_t kRegIdcode = 14;
constexpr std::uint32_t kCmdWcfg = 1;
constexpr std::uint32_t kCmdStart = 5;
constexpr std::uint32_t kCmdRcrc = 7;
constexpr std::uint32_t kCmdDesync = 13;
// COR: GWE_cycle bits 2..0, DONE_cycle bits 14..12 (a field value v is cycle v + 1),
// StartupClk bits 16..15 (00 Cclk, 01 UserClk, 1x JtagClk), CRC_BYPASS bit 29.
constexpr std::uint32_t kCorCrcBypass = 1u << 29;
// The frame data of an XC3S200 (XAPP452's frame tables): frames per column of each
// type (IOB 2, IOI 19, CLB 19, block RAM 76, block RAM interconnect 19, global clock 3)
// over its columns (IOB 2, IOI 2, CLB 20, block RAM 2, interconnect 2, clock 1) make 615
// frames of 53 words; a pad frame flushes the frame buffer, so FDRI takes 616 frames.
// The frame length register holds the frame length in words less one.
constexpr std::uint32_t kFrameLengthWords = 53;
constexpr std::uint32_t kFlrValue = kFrameLengthWords - 1;
constexpr std::uint64_t kFrameDataWords = 616 * kFrameLengthWords;
// The start-up sequence has eight phases; it ends after phase 7.
constexpr int kLastStartupPhase = 7;
// The design name that marks the FFT design's test bitstreams: "fft_top", zero-padded
// to eight bytes, the first two words of the frame data.
constexpr std::uint32_t kFftMark[2] = {0x6666745Fu, 0x746F7000u};

// One bit into the CRC register, shifted from the top, polynomial 0x8005.
std::uint16_t CrcBit(std::uint16_t crc, bool bit) {
    const bool feedback = bit != ((crc & 0x8000) != 0);
    crc = static_cast<std::uint16_t>(crc << 1);
    return feedback ? static_cast<std::uint16_t>(crc ^ 0x8005) : crc;
}

std::uint16_t Reflect16(std::uint16_t v) {
    std::uint16_t r = 0;
    for (int i = 0; i < 16; ++i) r = static_cast<std::uint16_t>(r | (((v >> i) & 1) << (15 - i)));
    return r;
}

}  // namespace

Configuration::Configuration(TapDevice& tap, DesignFactory makeDesign, const BoardTime& time)
    : tap_(tap), makeDesign_(std::move(makeDesign)), time_(time) {}

void Configuration::SetConfigured(DesignKind kind) {
    TakeDown();
    synced_ = false;
    owner_ = Source::None;
    clearing_ = feeding_ = false;
    error_ = crcError_ = false;
    if (kind == DesignKind::None) return;
    loadedKind_ = kind;
    done_ = true;
    BringUp();
}

void Configuration::Clear() {
    TakeDown();
    synced_ = false;
    owner_ = Source::None;
    error_ = crcError_ = false;
    cor_ = 0;
    feeding_ = false;
    clearing_ = true;
    clearEnd_ = time_.Ns() + kClearNs;
}

void Configuration::Step(bool settle) {
    const std::int64_t now = time_.Ns();
    if (clearing_ && (settle || now >= clearEnd_)) {
        clearing_ = false;
        // INIT_B rises: in master serial mode the FPGA starts CCLK and reads the flash.
        feeding_ = true;
        feedStart_ = settle ? now : clearEnd_;
        fed_ = 0;
    }
    if (!feeding_) return;
    const std::vector<std::uint8_t>* flash = flashSource_ ? flashSource_() : nullptr;
    if (flash == nullptr || done_ || error_) {
        feeding_ = false;
        return;
    }
    const std::size_t bits = flash->size() * 8;
    const std::size_t due =
        settle ? bits : std::min(bits, static_cast<std::size_t>((now - feedStart_) / kCclkNs));
    for (; fed_ < due && feeding_; ++fed_) {
        ConfigBit((((*flash)[fed_ / 8] >> (7 - fed_ % 8)) & 1) != 0, Source::Flash);
        // CCLK runs on through the start-up sequence of what the flash brought; DONE high
        // ends the load.
        if (armed_ && armedBy_ == Source::Flash) {
            for (int i = 0; i <= kLastStartupPhase; ++i) StartupTick(StartupClock::Cclk);
        }
        if (done_ || error_) feeding_ = false;
    }
    if (fed_ >= bits) feeding_ = false;
}

bool Configuration::Select(std::uint32_t ir) {
    ir_ = ir;
    if (ir == kJprogramOpcode) Clear();
    if (ir == kJshutdownOpcode) TakeDown();
    return ir == kCfgInOpcode || ir == kCfgOutOpcode;
}

std::uint32_t Configuration::IrCapture(std::uint32_t fixed) const {
    return (fixed & ~(kIrDoneBit | kIrInitBit)) | (done_ ? kIrDoneBit : 0) |
           (InitHigh() ? kIrInitBit : 0);
}

void Configuration::ShiftDr(bool tdi) {
    // While the memory clears, the configuration logic takes no data.
    if (ir_ == kCfgInOpcode && !clearing_) ConfigBit(tdi, Source::Jtag);
}

void Configuration::IdleClock() {
    if (ir_ == kJstartOpcode) StartupTick(StartupClock::JtagClk);
}

void Configuration::ConfigBit(bool bit, Source source) {
    if (error_) return;
    std::uint32_t& window = source == Source::Jtag ? jtagWindow_ : flashWindow_;
    window = (window << 1) | (bit ? 1u : 0u);
    if (window == kSyncWord && owner_ != source) {
        // A second stream synchronised while the first is under way: the bits mix.
        if (owner_ != Source::None) return Fail(true);
        owner_ = source;
        synced_ = true;
        window_ = 0;
        bitsInWord_ = 0;
        remaining_ = 0;
        crc_ = 0;
        wcfg_ = flrWritten_ = startCommanded_ = false;
        frameWords_ = 0;
        return;
    }
    if (!synced_ || source != owner_) return;
    window_ = (window_ << 1) | (bit ? 1u : 0u);
    if (++bitsInWord_ == 32) {
        bitsInWord_ = 0;
        Word(window_);
    }
}

void Configuration::Word(std::uint32_t word) {
    if (remaining_ > 0) {
        --remaining_;
        if (writing_) WriteRegister(reg_, word);
        return;
    }
    const std::uint32_t type = word >> 29;
    const std::uint32_t op = (word >> 27) & 3;
    if (type == 1) {
        reg_ = (word >> 13) & 0x3FFF;
        writing_ = op == kOpWrite;
        remaining_ = writing_ ? (word & 0x7FF) : 0;
    } else if (type == 2) {
        // The register is that of the type 1 packet before it.
        writing_ = op == kOpWrite;
        remaining_ = writing_ ? (word & 0x7FFFFFF) : 0;
    }
    // Any other word between packets is ignored, like the padding after DESYNC.
}

void Configuration::WriteRegister(std::uint32_t reg, std::uint32_t value) {
    if (reg == kRegCrc) {
        if (!(cor_ & kCorCrcBypass) && (value & 0xFFFF) != Reflect16(crc_)) return Fail(true);
        crc_ = 0;
        return;
    }
    if (reg == kRegCmd && value == kCmdRcrc) {
        crc_ = 0;
        return;
    }
    for (int i = 0; i < 32; ++i) crc_ = CrcBit(crc_, ((value >> i) & 1) != 0);
    for (int i = 0; i < 5; ++i) crc_ = CrcBit(crc_, ((reg >> i) & 1) != 0);
    switch (reg) {
        case kRegFdri:
            if (!wcfg_ || !flrWritten_) return Fail(false);
            if (frameWords_ < 2) mark_[frameWords_] = value;
            ++frameWords_;
            break;
        case kRegCmd:
            Command(value);
            break;
        case kRegFlr:
            flrWritten_ = true;
            if (value != kFlrValue) Fail(false);
            break;
        case kRegCor:
            cor_ = value;
            break;
        case kRegIdcode:
            if (value != kSpartan3Idcode) Fail(false);
            break;
        default:
            // FAR, CTL, MASK, LOUT, MFWR: nothing to model.
            break;
    }
}

void Configuration::Command(std::uint32_t code) {
    switch (code) {
        case kCmdWcfg:
            wcfg_ = true;
            break;
        case kCmdStart:
            if (frameWords_ != kFrameDataWords) return Fail(false);
            startCommanded_ = true;
            break;
        case kCmdDesync:
            synced_ = false;
            armedBy_ = owner_;
            owner_ = Source::None;
            if (startCommanded_) {
                loadedKind_ = mark_[0] == kFftMark[0] && mark_[1] == kFftMark[1]
                                  ? DesignKind::Fft
                                  : DesignKind::Other;
                armed_ = true;
                startupPhase_ = 0;
            }
            break;
        default:
            break;
    }
}

void Configuration::Fail(bool crc) {
    error_ = true;
    crcError_ = crc;
    synced_ = false;
    owner_ = Source::None;
    armed_ = false;
}

void Configuration::StartupTick(StartupClock source) {
    if (!armed_) return;
    const std::uint32_t field = (cor_ >> 15) & 3;
    const StartupClock selected = field == 0   ? StartupClock::Cclk
                                  : field == 1 ? StartupClock::UserClk
                                               : StartupClock::JtagClk;
    if (source != selected) return;
    ++startupPhase_;
    const int doneCycle = static_cast<int>((cor_ >> 12) & 7) + 1;
    const int gweCycle = static_cast<int>(cor_ & 7) + 1;
    if (startupPhase_ == doneCycle) done_ = true;
    if (startupPhase_ == gweCycle) BringUp();
    if (startupPhase_ >= kLastStartupPhase) {
        armed_ = false;
        done_ = true;
        if (!design_) BringUp();
    }
}

void Configuration::BringUp() {
    ++starts_;
    kind_ = loadedKind_;
    design_ = makeDesign_(kind_);
    fft_ = kind_ == DesignKind::Fft ? static_cast<FftDesign*>(design_.get()) : nullptr;
    tap_.SetDesign(design_.get());
}

void Configuration::TakeDown() {
    tap_.SetDesign(nullptr);
    design_.reset();
    fft_ = nullptr;
    done_ = false;
    armed_ = false;
    kind_ = DesignKind::None;
}

}  // namespace sim
