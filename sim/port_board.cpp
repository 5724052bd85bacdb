#include "sim/port_board.h"

namespace sim {

namespace {

std::unique_ptr<FftDesign> MakeFft(Clock& clock, const BoardConfig& config) {
    if (!config.configured || config.design != BoardConfig::Design::Fft) return nullptr;
    auto fft = std::make_unique<FftDesign>(clock);
    fft->SetNeverFinishes(config.neverFinishes);
    fft->SetUnplugAfter(config.unplugAfter);
    return fft;
}

std::unique_ptr<UserDesign> MakeOther(const BoardConfig& config) {
    if (!config.configured || config.design != BoardConfig::Design::Other) return nullptr;
    return std::make_unique<EchoDesign>();
}

std::unique_ptr<BulkRegister> MakeBulk(FftDesign* fft, const BoardConfig& config) {
    if (fft == nullptr || !config.bulk) return nullptr;
    return std::make_unique<BulkRegister>(*fft);
}

}  // namespace

PortBoard::PortBoard(Clock& clock, std::uint16_t base, const BoardConfig& config)
    : clock_(clock),
      // Only SteppedClock, a final class, says it is stepped.
      stepped_(clock.GetKind() == Clock::Kind::Stepped ? static_cast<SteppedClock*>(&clock)
                                                       : nullptr),
      base_(base),
      statusPort_(static_cast<std::uint16_t>(base + 1)),
      present_(config.present),
      tdoMask_(config.tdoStuckLow ? 0 : kTdoBit),
      fft_(MakeFft(clock, config)),
      other_(MakeOther(config)),
      bulk_(MakeBulk(fft_.get(), config)),
      chain_{config.withXcf
                 ? TapDevice(kXcfTraits, nullptr, false)
                 : TapDevice(kSpartan3Traits, ConfiguredDesign(), config.configured, bulk_.get()),
             TapDevice(kSpartan3Traits, ConfiguredDesign(), config.configured, bulk_.get())},
      chainLength_(config.withXcf ? 2 : 1) {
    status_ = static_cast<std::uint8_t>(kStatusOtherLines | tdoMask_);
}

UserDesign* PortBoard::ConfiguredDesign() const {
    if (fft_) return fft_.get();
    return other_.get();
}

void PortBoard::AfterUpdate() {
    if (fft_ && fft_->Unplugged()) present_ = false;
}

}  // namespace sim
