// SPDX-License-Identifier: MIT
// The FFT design behind USER1: three memories, an address counter, the command
// decoder, the transform engine and the A/D converter's frame sequencer.
//
// Status word (captured at Capture-DR):
//   bits 0..15  the word at the current address of the selected memory
//   bits 16..18 101, the design's signature
//   bits 19..22 0
//   bit 23      busy: from the update of a start word until the result is in MEM_OUTPUT
//
// Command word (executed at Update-DR), the highest command bit wins:
//   bit 23  start; bit 21 set: on the A/D converter with the rate code in bits 0..6,
//           clear: on MEM_INPUT. Ignored while a transform runs.
//   bit 22  stream (bit 23 clear): bit 21 set: start streaming from the A/D converter at
//           the rate code in bits 0..6, with the host's window tag in bits 8..15 (see
//           stream.h); bit 21 clear: stop. Ignored while a transform runs.
//   bit 20  set address: memory select in bits 16..17, word address in bits 0..9
//   bit 19  write bits 0..15 at the current address, then advance it
//   bit 18  read: advance the current address
//   none    nothing (a status read)
// A start, a stream command or any write to MEM_COEF ends a stream that runs: the
// window, the rate or the source changes. Streaming leaves busy clear and MEM_INPUT and
// MEM_OUTPUT as they were; it has input buffers and a ring of its own.
#pragma once

#include <array>
#include <cstdint>

#include "sim/sim.h"
#include "sim/stream.h"
#include "sim/transform.h"
#include "sim/user_design.h"

namespace sim {

inline constexpr std::uint32_t CMD_START = 1u << 23;
inline constexpr std::uint32_t CMD_STREAM = 1u << 22;
inline constexpr std::uint32_t CMD_FROM_ADC = 1u << 21;
inline constexpr std::uint32_t CMD_SET_ADDRESS = 1u << 20;
inline constexpr std::uint32_t CMD_WRITE = 1u << 19;
inline constexpr std::uint32_t CMD_READ = 1u << 18;
inline constexpr std::uint32_t STATUS_SIGNATURE = 0x50000;
inline constexpr std::uint32_t STATUS_BUSY = 1u << 23;

inline constexpr int MEM_INPUT = 0;
inline constexpr int MEM_OUTPUT = 1;
inline constexpr int MEM_NONE = 2;  // decodes to no memory: reads 0, writes are lost
inline constexpr int MEM_COEF = 3;

// A transform of MEM_INPUT keeps busy set for this long: 9 stages of 256 butterflies
// and the window pass, one per cycle of a 25 MHz design clock, rounded up.
inline constexpr std::int64_t kMemoryTransformNs = 100000;

class FftDesign final : public UserDesign {
  public:
    explicit FftDesign(Clock& clock);

    std::uint32_t Capture() override;
    void Update(std::uint32_t word) override;

    // Fault: busy, once set, never clears.
    void SetNeverFinishes(bool on) { neverFinishes_ = on; }
    // Fault: the cable is pulled as the host sends start number n + 1 (counted from 1),
    // after n complete transforms; that start is lost. Negative: never.
    void SetUnplugAfter(std::int64_t n) { unplugAfter_ = n; }
    bool Unplugged() const { return unplugged_; }

    // For tests and tools that look inside the board.
    const std::array<std::uint16_t, kInputWords>& InputMemory() const { return input_; }
    const std::array<std::uint16_t, kOutputWords>& OutputMemory() const { return output_; }
    const std::array<std::uint16_t, kCoefWords>& CoefMemory() const { return coef_; }
    int Select() const { return select_; }
    // The word at an address of a memory, as a host port reads and writes it (the 10-bit
    // address wraps; MEM_OUTPUT mirrors; MEM_NONE reads 0 and drops writes). The address
    // counter stays where it is.
    std::uint16_t Peek(int select, int address) const;
    void Poke(int select, int address, std::uint16_t word);
    int Address() const { return address_; }
    bool Busy() {
        Poll();
        return busy_;
    }
    // The streaming mode and its ring, brought up to the board's time.
    Stream& Ring() {
        Poll();
        return stream_;
    }
    // Without it the design is the one before streaming: bit 22 does nothing and the bulk
    // register is of version 1.
    void SetStreams(bool on) { streams_ = on; }
    bool Streams() const { return streams_; }

  private:
    void Poll();
    void Start(std::uint32_t word);
    void StreamCommand(std::uint32_t word);
    void EndStream();
    void Complete();

    Clock& clock_;
    bool instant_;
    std::array<std::uint16_t, kInputWords> input_{};
    std::array<std::uint16_t, kOutputWords> output_{};
    std::array<std::uint16_t, kCoefWords> coef_{};
    Stream stream_{clock_, coef_};
    bool streams_ = true;
    int select_ = MEM_INPUT;
    int address_ = 0;
    bool busy_ = false;
    bool fromAdc_ = false;
    std::int64_t busyUntilNs_ = 0;
    std::int64_t frameStartNs_ = 0;
    std::int64_t samplePeriodNs_ = 0;
    std::int64_t adcFreeAtNs_ = 0;  // end of the last A/D frame: the next starts no earlier
    bool neverFinishes_ = false;
    std::int64_t unplugAfter_ = -1;
    std::int64_t starts_ = 0;
    bool unplugged_ = false;
};

}  // namespace sim
