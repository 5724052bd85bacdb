// SPDX-License-Identifier: MIT
// The XC3S200's configuration logic as its JTAG port and the master serial port see it:
// JPROGRAM, CFG_IN, CFG_OUT, JSTART, JSHUTDOWN, the packet processor behind CFG_IN and
// the start-up sequencer; and the design it brings up.
//
// Instructions (6-bit IR, from the XC3S200 BSDL): USER1 000010, CFG_OUT 000100,
// CFG_IN 000101, IDCODE 001001, JPROGRAM 001011, JSTART 001100, JSHUTDOWN 001101,
// BYPASS 111111. Capture-IR loads DONE in bit 5 and INIT_B in bit 4, then 0001.
//
// - JPROGRAM (at Update-IR) clears the configuration memory: the design goes, DONE
//   falls, INIT_B stays low for kClearNs of board time while the memory clears, and then
//   rises. With the flash fitted and not being programmed, the FPGA in master serial
//   mode then loads from it, one bit per CCLK period (kCclkNs).
// - CFG_IN: every bit shifted in goes to the packet processor, first bit first, the
//   most significant bit of each 32-bit word first. Before the sync word 0xAA995566 the
//   bits are ignored (bit by bit), so leading bypass bits of other devices do no harm.
//   While INIT_B is low (clearing) the bits are lost. The processor follows one
//   synchronised stream: when the flash's stream and CFG_IN's both reach the sync word
//   during one load, the bits mix and the load fails as a CRC error does.
// - Packets: a type 1 header (001, opcode, register in bits 26..13, word count in bits
//   10..0) or a type 2 header (010, opcode, word count in bits 26..0) for the register
//   of the type 1 before it. The CRC (16 bits, polynomial x^16 + x^15 + x^2 + 1) runs
//   over each written word's 32 data bits and then its 5 register address bits, least
//   significant bit first; a write to the CRC register compares and clears it, and a
//   mismatch is a CRC error: INIT_B falls, Capture-IR shows 000001 and the FPGA stays
//   blank until the next JPROGRAM or power cycle. A wrong IDCODE, a frame length other
//   than the XC3S200's, frame data of another length or START before the frames are
//   all in fail the same way.
// - START then DESYNC arms the start-up sequencer. It runs on the clock that COR
//   selects (StartupClk): JtagClk: rising edges of TCK in Run-Test/Idle with JSTART
//   loaded; Cclk: the configuration clock, which runs only while the FPGA loads itself
//   from the flash; UserClk: never here. DONE rises at DONE_cycle and
//   the design starts at GWE_cycle, with all its memories cleared.
// - JSHUTDOWN stops the design (DONE low); a new bitstream may follow.
// - CFG_OUT reads zeros.
//
// Which design a bitstream holds cannot be told from its frames, so test bitstreams
// carry a mark: the first eight bytes of the frame data hold the design's name,
// zero-padded. "fft_top" brings the FFT design; any other name "some other design".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/board_time.h"
#include "sim/fft_design.h"
#include "sim/tap_extension.h"
#include "sim/user_design.h"

namespace sim {

class TapDevice;

// Instruction codes of the XC3S200 (6 bits).
inline constexpr std::uint32_t kCfgOutOpcode = 0x04;
inline constexpr std::uint32_t kCfgInOpcode = 0x05;
inline constexpr std::uint32_t kJprogramOpcode = 0x0B;
inline constexpr std::uint32_t kJstartOpcode = 0x0C;
inline constexpr std::uint32_t kJshutdownOpcode = 0x0D;
// Capture-IR bits the configuration logic drives.
inline constexpr std::uint32_t kIrDoneBit = 0x20;
inline constexpr std::uint32_t kIrInitBit = 0x10;
// The XC3S200's clearing after PROG_B: INIT_B low this long. The data sheet's program
// latency T_PL allows up to 2 ms; 1 ms is what OpenOCD's loader waits after JPROGRAM.
inline constexpr std::int64_t kClearNs = 1'000'000;
// CCLK in master serial mode at the default rate (6 MHz).
inline constexpr std::int64_t kCclkNs = 166;

enum class DesignKind { None, Fft, Other };

class Configuration final : public TapExtension {
  public:
    // makeDesign builds a freshly configured design of the kind (never None).
    using DesignFactory = std::function<std::unique_ptr<UserDesign>(DesignKind)>;
    Configuration(TapDevice& tap, DesignFactory makeDesign, const BoardTime& time);

    // Power-up state without a load: configured with kind (None: blank).
    void SetConfigured(DesignKind kind);
    // PROG_B: clear the configuration memory (JPROGRAM, power-up, the flash's CONFIG).
    void Clear();
    // What drives DIN in master serial mode: the flash's contents (bytes, first bit in
    // the most significant), or null while nothing does (no flash, or its outputs off).
    using FlashSource = std::function<const std::vector<std::uint8_t>*()>;
    void SetFlashSource(FlashSource source) { flashSource_ = std::move(source); }
    // Brings the clearing and a load from the flash up to the board's time: called on
    // every TCK. Settle ends both at once (the board was off meanwhile).
    void Advance() {
        if (clearing_ || feeding_) Step(false);
    }
    void Settle() { Step(true); }

    bool Done() const { return done_; }
    bool InitHigh() const { return !error_ && !clearing_; }
    bool CrcError() const { return crcError_; }
    DesignKind Kind() const { return done_ ? kind_ : DesignKind::None; }
    UserDesign* Design() const { return design_.get(); }
    // How many times a design has started since power-up (each start clears it).
    std::uint64_t Starts() const { return starts_; }
    FftDesign* Fft() const { return fft_; }

    // TapExtension
    bool Select(std::uint32_t ir) override;
    std::uint32_t IrCapture(std::uint32_t fixed) const override;
    void ShiftDr(bool tdi) override;
    bool Out() const override { return false; }
    void IdleClock() override;

  private:
    enum class StartupClock { Cclk, UserClk, JtagClk };
    enum class Source { None, Jtag, Flash };

    void Step(bool settle);
    void ConfigBit(bool bit, Source source);
    void Word(std::uint32_t word);
    void WriteRegister(std::uint32_t reg, std::uint32_t value);
    void Command(std::uint32_t code);
    void Fail(bool crc);
    void StartupTick(StartupClock source);
    void BringUp();
    void TakeDown();

    TapDevice& tap_;
    DesignFactory makeDesign_;
    const BoardTime& time_;
    FlashSource flashSource_;
    std::uint32_t ir_ = 0;

    // Clearing and the master serial load.
    bool clearing_ = false;
    std::int64_t clearEnd_ = 0;
    bool feeding_ = false;
    std::int64_t feedStart_ = 0;
    std::size_t fed_ = 0;  // flash bits clocked in so far

    // Packet processor.
    bool synced_ = false;
    Source owner_ = Source::None;    // the stream that reached the sync word
    Source armedBy_ = Source::None;  // the stream that armed the start-up
    std::uint32_t window_ = 0;       // the owner's last 32 bits, for the words
    std::uint32_t jtagWindow_ = 0;   // each stream's last 32 bits, for the sync word
    std::uint32_t flashWindow_ = 0;
    int bitsInWord_ = 0;
    std::uint32_t reg_ = 0;        // register of the packet in progress
    std::uint32_t remaining_ = 0;  // data words still to come for it
    bool writing_ = false;
    std::uint16_t crc_ = 0;
    // Registers and progress.
    std::uint32_t flr_ = 0;
    bool flrWritten_ = false;
    std::uint32_t cor_ = 0;
    bool wcfg_ = false;
    std::uint64_t frameWords_ = 0;
    std::uint32_t mark_[2] = {0, 0};
    bool startCommanded_ = false;
    bool armed_ = false;
    int startupPhase_ = 0;
    bool error_ = false;
    bool crcError_ = false;
    // Outcome.
    bool done_ = false;
    DesignKind kind_ = DesignKind::None;
    DesignKind loadedKind_ = DesignKind::None;
    std::unique_ptr<UserDesign> design_;
    FftDesign* fft_ = nullptr;
    std::uint64_t starts_ = 0;
};

}  // namespace sim
