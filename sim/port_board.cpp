// SPDX-License-Identifier: MIT
#include "sim/port_board.h"

namespace sim {

// With the flash, chain_[0] is the XCF and chain_[1] the FPGA; without it, chain_[0] is the FPGA
// and chain_[1] is built but never wired or clocked.
PortBoard::PortBoard(Clock& clock, std::uint16_t base, const BoardConfig& config)
    : clock_(clock),
      config0_(config),
      // Only SteppedClock, a final class, says it is stepped.
      stepped_(clock.GetKind() == Clock::Kind::Stepped ? static_cast<SteppedClock*>(&clock)
                                                       : nullptr),
      base_(base),
      statusPort_(static_cast<std::uint16_t>(base + 1)),
      present_(config.present),
      tdoMask_(config.tdoStuckLow ? 0 : kTdoBit),
      bulkWanted_(config.bulk),
      chain_{config.withXcf ? TapDevice(kXcfTraits, nullptr, false)
                            : TapDevice(kSpartan3Traits, nullptr, false),
             TapDevice(kSpartan3Traits, nullptr, false)},
      chainLength_(config.withXcf ? 2 : 1) {
    // TDO starts high through the pull-up: 0x6F | 0x10 = 0x7F, or 0x6F when tdoStuckLow zeroes the
    // mask.
    status_ = static_cast<std::uint8_t>(kStatusOtherLines | tdoMask_);
    if (config.withXcf) {
        xcf_ = std::make_unique<XcfFlash>(*this);
        // The lambda reads config_ only when it runs, so config_ must exist first; it is made just
        // below.
        xcf_->SetOnConfig([this] { config_->Clear(); });
    }
    // The configuration logic sits on the last device, the FPGA, and builds its designs through
    // MakeDesign so that the bulk register follows the design.
    config_ = std::make_unique<Configuration>(
        chain_[chainLength_ - 1], [this](DesignKind kind) { return MakeDesign(kind); }, *this);
    // Master serial: the FPGA clocks the flash's bits in on CCLK, unless the flash is
    // being programmed (its outputs are then off).
    config_->SetFlashSource([this]() -> const std::vector<std::uint8_t>* {
        return xcf_ && !xcf_->Programming() ? &xcf_->Contents() : nullptr;
    });
    // The extensions are set only once both xcf_ and config_ exist.
    WireChain();
    if (config.configured) {
        config_->SetConfigured(config.design == BoardConfig::Design::Fft ? DesignKind::Fft
                                                                         : DesignKind::Other);
    }
}

// Every new TapDevice starts without extensions, so this runs again whenever chain_ is rebuilt.
void PortBoard::WireChain() {
    if (xcf_) chain_[0].SetExtension(xcf_.get());
    chain_[chainLength_ - 1].SetExtension(config_.get());
}

// The FFT design takes its fault settings from config0_; it streams only when the model also has
// the bulk register.
std::unique_ptr<UserDesign> PortBoard::MakeDesign(DesignKind kind) {
    TapDevice& fpga = chain_[chainLength_ - 1];
    if (kind == DesignKind::Fft) {
        auto fft = std::make_unique<FftDesign>(clock_);
        fft->SetNeverFinishes(config0_.neverFinishes);
        fft->SetUnplugAfter(config0_.unplugAfter);
        fft->SetStreams(config0_.stream && bulkWanted_);
        // The bulk register is part of the design: it comes and goes with it.
        bulk_ = bulkWanted_ ? std::make_unique<BulkRegister>(*fft) : nullptr;
        fpga.SetBulk(bulk_.get());
        return fft;
    }
    // The FPGA is detached from the bulk register before the register is destroyed, so it never
    // holds a dangling pointer.
    fpga.SetBulk(nullptr);
    bulk_.reset();
    return std::make_unique<EchoDesign>();
}

// chainLength_ picks the first device's kind again; present_ and data_ are left as they were.
void PortBoard::PowerCycle() {
    chain_ = {chainLength_ == 2 ? TapDevice(kXcfTraits, nullptr, false)
                                : TapDevice(kSpartan3Traits, nullptr, false),
              TapDevice(kSpartan3Traits, nullptr, false)};
    WireChain();
    if (xcf_) xcf_->PowerUp();
    config_->Clear();
    config_->Settle();
    const TapDevice& last = chain_[chainLength_ - 1];
    // Same TDO rule as Falling, so status_ matches the fresh TAPs before the next read.
    const bool tdo = !last.Shifting() || last.ShiftOut();
    status_ = static_cast<std::uint8_t>(kStatusOtherLines | (tdo ? tdoMask_ : 0));
}

// Once the FFT design reports it is unplugged, every port reads kEmptySocket; PowerCycle does not
// set present_ again.
void PortBoard::AfterUpdate() {
    if (Fft() != nullptr && Fft()->Unplugged()) present_ = false;
}

}  // namespace sim
