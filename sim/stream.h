// SPDX-License-Identifier: MIT
// The FFT design's streaming mode: the A/D converter sampled without a break into two
// input buffers in turn, each full frame transformed while the next fills, and the
// results kept in a ring of result frames until the host reads them through the bulk
// register (version 2, a ring scan).
//
// Frame n holds samples 512 n .. 512 n + 511 counted from the stream's start. When its
// last sample is in, it takes a free slot of the ring, or, with all slots taken, it is
// dropped and counted; a frame in the ring is never overwritten. Its result is readable
// kMemoryTransformNs later. A ring scan frees the frames it shifted out completely, at
// Update-DR.
//
// Ring scan words (after the acknowledge word, 16 bits each):
//   0        frames readable at the header (bits 0..2), streaming (bit 15)
//   1, 2     frames dropped since the stream started, low and high half
//   3        the stream's tag word: rate code bits 0..6, window tag bits 8..15
//   then, for each frame sent (the readable ones, at most as many as the header asks):
//   +0, +1   its sequence number, low and high half (0 for the first frame of a stream)
//   +2       the tag word it was taken with
//   +3..     its 256 bins as (re, im) pairs, as MEM_OUTPUT holds a pass's result
#pragma once

#include <array>
#include <cstdint>

#include "sim/sim.h"
#include "sim/transform.h"

namespace sim {

inline constexpr int kRingFrames = 4;
inline constexpr int kRingStateWords = 4;
inline constexpr int kRingFrameHeadWords = 3;
inline constexpr int kRingFrameWords = kRingFrameHeadWords + kOutputWords;
inline constexpr std::uint16_t kRingStreaming = 0x8000;

class Stream {
  public:
    Stream(Clock& clock, const std::array<std::uint16_t, kCoefWords>& coef);

    // Starts afresh at board time startNs: the ring emptied, sequence and drop count at 0.
    void Start(std::int64_t startNs, int rateCode, int windowTag);
    // Frames not yet readable are abandoned; the readable ones stay in the ring.
    void Stop();
    bool Running() const { return running_; }
    // Faults: the engine never finishes a frame; the board is pulled out as the stream
    // would take frame `limit` (-1: never). Exhausted once that frame was due.
    void SetNeverFinishes(bool on) { neverFinishes_ = on; }
    void SetLimit(std::int64_t limit) { limit_ = limit; }
    bool Exhausted() const { return exhausted_; }
    // Frames this stream has taken into the ring or dropped.
    std::int64_t Taken() const { return next_; }
    // Brings the ring up to the board's time.
    void Poll();

    int Readable();
    std::uint16_t StateWord(int k, int readable) const;
    // Word k of the frame at position slot from the oldest.
    std::uint16_t FrameWord(int slot, int k) const;
    // The oldest frames, shifted out to the host.
    void Release(int frames);

    std::int64_t Dropped() const { return dropped_; }
    // The converter's time of stream sample 0, and its sample period.
    std::int64_t StartNs() const { return startNs_; }
    std::int64_t PeriodNs() const { return periodNs_; }
    // The time of the first sample no frame of the stream holds.
    std::int64_t NextSampleNs() const { return startNs_ + next_ * FrameNs(); }

  private:
    struct Frame {
        std::uint32_t seq;
        std::uint16_t tag;
        std::int64_t readyNs;
        std::array<std::uint16_t, kOutputWords> bins;
    };

    std::int64_t FrameNs() const { return kPoints * periodNs_; }
    void Take(std::int64_t doneNs);
    Frame& At(int slot) { return ring_[static_cast<std::size_t>((head_ + slot) % kRingFrames)]; }
    const Frame& At(int slot) const {
        return ring_[static_cast<std::size_t>((head_ + slot) % kRingFrames)];
    }

    Clock& clock_;
    bool instant_;
    const std::array<std::uint16_t, kCoefWords>& coef_;
    std::array<Frame, kRingFrames> ring_{};
    int head_ = 0;
    int count_ = 0;
    bool running_ = false;
    std::int64_t startNs_ = 0;
    std::int64_t periodNs_ = 0;
    std::uint16_t tag_ = 0;
    std::int64_t next_ = 0;  // the frame now filling
    std::int64_t dropped_ = 0;
    bool neverFinishes_ = false;
    std::int64_t limit_ = -1;
    bool exhausted_ = false;
};

}  // namespace sim
