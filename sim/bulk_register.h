// SPDX-License-Identifier: MIT
// The FFT design's bulk register behind USER2: one data-register scan moves a block of
// words between the host and a memory, 16 TCK a word, either way.
//
// Bit positions count the design's own Shift-DR edges from Capture-DR. The design waits
// for a start bit (1), takes the 32-bit header after it, and then, with the header
// accepted:
//   write: takes count words of 16 bits into a staging buffer and copies them to the
//          memory once the last has arrived; a scan that ends before leaves it untouched;
//   read:  shifts out count words of 16 bits, the first one a 16-bit slot after the
//          header, each read from the memory as the word before it is loaded.
// Whatever the header, the 16 bits after it carry the acknowledge word: 0xC3 (taken) or
// 0x3C (refused) in the high byte, the header's check value in the low one.
//
// Capture value (32 bits, bit 0 first):
//   bits 0..2   busy, the last header refused, the last write cut short
//   bit  3      0
//   bits 4..7   version: 2 with the streaming mode, 1 without
//   bits 8..31  0x4C42A5, the signature
// Header (32 bits after the start bit, bit 0 first):
//   bits 0..9   first word address         bits 10..11  memory select (2 is refused)
//   bits 12..22 word count, 1..1024        bit 23       1: write, 0: read
//   bits 24..31 check value: CRC-8 of bits 0..23 (x^8 + x^2 + x + 1, preset 0xFF)
// A header is refused for a wrong check value, a count of 0 or over 1024, address + count
// over 1024, select 2, or a write while a transform runs.
//
// Version 2 adds the ring scan: a read header with select 2, address 0 and a count of 0
// to kRingFrames. After the acknowledge word come the ring's state and then its readable
// frames, oldest first, at most count of them (the words in stream.h); the slots after
// them shift zeros. Frames shifted out whole leave the ring at Update-DR.
#pragma once

#include <array>
#include <cstdint>

#include "sim/fft_design.h"

namespace sim {

inline constexpr std::uint32_t kBulkSignature = 0x4C42A500;
inline constexpr std::uint32_t kBulkVersion = 1;
inline constexpr std::uint32_t kBulkRingVersion = 2;
inline constexpr std::uint32_t kBulkBusy = 1;
inline constexpr std::uint32_t kBulkRefused = 2;
inline constexpr std::uint32_t kBulkCut = 4;
inline constexpr std::uint32_t kBulkAccepted = 0xC300;
inline constexpr std::uint32_t kBulkRejected = 0x3C00;
inline constexpr int kBulkMaxWords = 1024;

// The check value of header bits 0..23.
std::uint32_t BulkHeaderCheck(std::uint32_t fields);

class BulkRegister {
  public:
    explicit BulkRegister(FftDesign& design) : design_(design) {}

    // Capture-DR: loads the capture value and returns it.
    std::uint32_t Capture();
    // The level on TDO: the register's bit 0.
    bool Out() const { return (out_ & 1) != 0; }
    // One Shift-DR edge with the level on TDI.
    void Shift(bool tdi);
    // Update-DR: records how the scan ended.
    void Update();

  private:
    enum class Phase : std::uint8_t { Hunt, Header, Write, Read, Ring, Done };

    bool IsRingRead() const;
    bool Accept() const;
    void StartRing();
    std::uint16_t RingWord(int k);

    FftDesign& design_;
    Phase phase_ = Phase::Done;
    std::uint64_t out_ = 0;
    std::uint32_t header_ = 0;
    int bits_ = 0;   // of the header or of the current word
    int words_ = 0;  // words staged or shifted out
    bool headerSeen_ = false;
    bool accepted_ = false;
    std::uint32_t word_ = 0;
    std::uint32_t flags_ = 0;  // kBulkRefused and kBulkCut, of the last scan
    std::array<std::uint16_t, kBulkMaxWords> staging_{};
    // A ring scan's: its state, taken at the header, the frames it sends and the words
    // shifted out whole.
    std::array<std::uint16_t, kRingStateWords> ringState_{};
    int ringFrames_ = 0;
    int wordsOut_ = 0;
};

}  // namespace sim
