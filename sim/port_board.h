// SPDX-License-Identifier: MIT
// The board as the printer port sees it: the data register latch, the status register
// with TDO, and the JTAG chain clocked from the data register's lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "sim/board_time.h"
#include "sim/configuration.h"
#include "sim/device.h"
#include "sim/fft_design.h"
#include "sim/sim.h"
#include "sim/xcf_flash.h"

namespace sim {

// Data register lines, as the cable wires them.
inline constexpr std::uint8_t kTdiLine = 0x01;
inline constexpr std::uint8_t kTckLine = 0x02;
inline constexpr std::uint8_t kTmsLine = 0x04;
// Status register: TDO on bit 4 (the select line, shown uninverted). Every other status
// line is left open by the cable and pulled up in the PC; the port shows BUSY inverted,
// so bit 7 reads 0 and bits 0..6 other than TDO read 1.
inline constexpr std::uint8_t kTdoBit = 0x10;
inline constexpr std::uint8_t kStatusOtherLines = 0x6F;
// A port address with nothing behind it reads all ones.
inline constexpr std::uint8_t kEmptySocket = 0xFF;
// The data register's contents at power-up.
inline constexpr std::uint8_t kDataAtPowerUp = 0x00;

struct BoardConfig {
    bool present = true;     // false: an empty socket at the base as well
    bool withXcf = true;     // the configuration flash ahead of the FPGA on TDI
    bool configured = true;  // FPGA DONE
    enum class Design { Fft, Other } design = Design::Fft;
    bool bulk = true;    // the FFT design's bulk register behind USER2
    bool stream = true;  // the streaming mode and the bulk register's version 2
    bool tdoStuckLow = false;
    bool neverFinishes = false;
    std::int64_t unplugAfter = -1;
};

class PortBoard final : public Board, public BoardTime {
  public:
    PortBoard(Clock& clock, std::uint16_t base, const BoardConfig& config);

    std::uint8_t Read(std::uint16_t port) override {
        CountAccess();
        if (present_) {
            if (port == statusPort_) return status_;
            if (port == base_) return data_;
        }
        return kEmptySocket;
    }

    void Write(std::uint16_t port, std::uint8_t value) override {
        CountAccess();
        if (port != base_ || !present_) return;
        const std::uint8_t changed = data_ ^ value;
        data_ = value;
        if (changed & kTckLine) {
            if (value & kTckLine) {
                Rising((value & kTmsLine) != 0, (value & kTdiLine) != 0);
            } else {
                Falling();
            }
        }
    }

    // For tests: the chain, TDI first, and the design if the FPGA holds the FFT design.
    std::span<const TapDevice> Chain() const { return {chain_.data(), chainLength_}; }
    FftDesign* Fft() { return config_->Fft(); }
    // The FFT design's bulk register, null while the FPGA holds no FFT design or the
    // model has none.
    BulkRegister* Bulk() { return config_->Fft() != nullptr ? bulk_.get() : nullptr; }
    bool Present() const { return present_; }

    // The FPGA's configuration logic, and the flash (null on a board without one).
    Configuration& Fpga() { return *config_; }
    XcfFlash* Flash() { return xcf_.get(); }
    // Power off and on: both TAPs reset, the flash leaves programming mode and keeps its
    // contents, and the FPGA clears and loads from the flash if it holds a valid
    // bitstream (master serial), else stays blank. The data latch is kept (the PC's).
    // The board is off for as long as a person takes: the clearing and the load are over
    // by the next access.
    void PowerCycle();

    void PassTime(std::int64_t ns) override {
        if (stepped_ != nullptr) return stepped_->Advance(ns);
        passedNs_ += ns;
    }
    // BoardTime: the stepped clock's time, else the TCK cycles so far at kTckPeriodNs and
    // the time passed without clocks.
    std::int64_t Ns() const override {
        return stepped_ != nullptr ? stepped_->NowNs() : tcks_ * kTckPeriodNs + passedNs_;
    }

  private:
    // Only the stepped clock moves on port accesses; calling it directly, as the final
    // class it is, saves an indirect call on every access, and the clocks that ignore
    // accesses cost a single test.
    void CountAccess() {
        if (stepped_ != nullptr) stepped_->OnPortAccess();
    }

    void Rising(bool tms, bool tdi) {
        ++tcks_;
        config_->Advance();
        // Each device samples the level its upstream neighbour has driven since the
        // last falling edge, so all outputs are taken before any register shifts.
        if (chainLength_ == 2) {
            const bool between = chain_[0].ShiftOut();
            chain_[0].Rising(tms, tdi);
            chain_[1].Rising(tms, between);
        } else {
            chain_[0].Rising(tms, tdi);
        }
    }

    // TDO changes after the falling edge of TCK, so it is stable while TCK is low.
    void Falling() {
        bool updated = chain_[0].Falling();
        if (chainLength_ == 2) updated |= chain_[1].Falling();
        if (updated) AfterUpdate();
        // Outside the shift states TDO floats, and the PC's pull-up reads it as 1.
        const TapDevice& last = chain_[chainLength_ - 1];
        const bool tdo = !last.Shifting() || last.ShiftOut();
        status_ = static_cast<std::uint8_t>(kStatusOtherLines | (tdo ? tdoMask_ : 0));
    }

    void AfterUpdate();
    void WireChain();
    std::unique_ptr<UserDesign> MakeDesign(DesignKind kind);

    Clock& clock_;
    BoardConfig config0_;
    SteppedClock* stepped_;  // null for the clocks that ignore port accesses
    std::uint16_t base_;
    std::uint16_t statusPort_;
    bool present_;
    std::uint8_t tdoMask_;
    std::int64_t tcks_ = 0;
    std::int64_t passedNs_ = 0;
    std::uint8_t data_ = kDataAtPowerUp;
    std::uint8_t status_ = kStatusOtherLines | kTdoBit;
    bool bulkWanted_;                     // the model has the bulk register
    std::unique_ptr<BulkRegister> bulk_;  // the FFT design's; null: USER2 acts as BYPASS
    // TDI first; the FPGA is always the last, nearest TDO. Without the flash only
    // chain_[0] is wired (chain_[1] is never clocked).
    std::array<TapDevice, 2> chain_;
    std::size_t chainLength_;
    std::unique_ptr<XcfFlash> xcf_;
    std::unique_ptr<Configuration> config_;
};

}  // namespace sim
