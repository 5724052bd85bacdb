// SPDX-License-Identifier: MIT
#include "sim/stream.h"

#include "sim/adc.h"
#include "sim/fft_design.h"

namespace sim {

// Whether the clock stands still is read once, here; coef_ is kept by reference, so the
// coefficient table must outlive the stream.
Stream::Stream(Clock& clock, const std::array<std::uint16_t, kCoefWords>& coef)
    : clock_(clock), instant_(clock.GetKind() == Clock::Kind::Instant), coef_(coef) {}

void Stream::Start(std::int64_t startNs, int rateCode, int windowTag) {
    running_ = true;
    startNs_ = startNs;
    periodNs_ = SamplePeriodNs(rateCode);
    // Rate code in bits 0..6 and window tag in bits 8..15: rate code 5 with window tag 2 gives
    // 0x0205.
    tag_ = static_cast<std::uint16_t>((rateCode & 0x7F) | (windowTag & 0xFF) << 8);
    head_ = 0;
    count_ = 0;
    next_ = 0;
    dropped_ = 0;
    exhausted_ = false;
}

void Stream::Stop() {
    // Polling first takes every frame already due; cutting count_ down to the readable ones then
    // abandons those still being transformed.
    Poll();
    running_ = false;
    count_ = Readable();
}

void Stream::Poll() {
    if (!running_ || neverFinishes_ || exhausted_) return;
    // With a still clock, at most one frame is taken per poll, and only while the ring is empty.
    if (instant_) {
        // Time stands still: a frame is ready whenever the ring has none.
        if (count_ == 0) Take(startNs_ + (next_ + 1) * FrameNs());
        return;
    }
    const std::int64_t now = clock_.NowNs();
    for (;;) {
        // Frame next_ is complete when its last sample is in, one frame length after its first:
        // start + (next_ + 1) frame lengths.
        const std::int64_t done = startNs_ + (next_ + 1) * FrameNs();
        if (done > now) return;
        if (count_ == kRingFrames) {
            // No slot frees before the host's next ring scan: every frame completed up to
            // now is dropped.
            std::int64_t completed = (now - startNs_) / FrameNs();
            if (limit_ >= 0 && completed > limit_) {
                completed = limit_;
                exhausted_ = true;
            }
            dropped_ += completed - next_;
            next_ = completed;
            return;
        }
        Take(done);
        if (exhausted_) return;
    }
}

// Frame next_ is complete at doneNs: its samples, windowed and transformed, in a new slot.
void Stream::Take(std::int64_t doneNs) {
    // At the limit, the frame is neither taken nor dropped, and next_ stays where it is.
    if (limit_ >= 0 && next_ >= limit_) {
        exhausted_ = true;
        return;
    }
    std::int16_t samples[kFrameSamples];
    ConvertFrame(startNs_ + next_ * FrameNs(), periodNs_, samples);
    std::array<std::uint16_t, kInputWords> input{};
    // Each real sample goes to its bit-reversed complex index; imaginary words stay 0 from the
    // value-initialised array.
    for (int i = 0; i < kPoints; ++i)
        input[2 * Reverse9(i)] = static_cast<std::uint16_t>(samples[i]);
    // The first free slot after the held frames; Poll only gets here with count_ below
    // kRingFrames.
    Frame& f = At(count_);
    f.seq = static_cast<std::uint32_t>(next_);
    f.tag = tag_;
    // With a still clock the result is readable at once; otherwise kMemoryTransformNs after the
    // last sample.
    f.readyNs = instant_ ? doneNs : doneNs + kMemoryTransformNs;
    TransformFrame(input, coef_, f.bins);
    ++count_;
    ++next_;
}

int Stream::Readable() {
    const std::int64_t now = clock_.NowNs();
    int n = 0;
    while (n < count_ && (instant_ || At(n).readyNs <= now)) ++n;
    return n;
}

std::uint16_t Stream::StateWord(int k, int readable) const {
    const auto dropped = static_cast<std::uint32_t>(dropped_);
    switch (k) {
        case 0:
            return static_cast<std::uint16_t>(readable | (running_ ? kRingStreaming : 0));
        case 1:
            return static_cast<std::uint16_t>(dropped);
        case 2:
            return static_cast<std::uint16_t>(dropped >> 16);
        default:
            return tag_;
    }
}

std::uint16_t Stream::FrameWord(int slot, int k) const {
    const Frame& f = At(slot);
    switch (k) {
        case 0:
            return static_cast<std::uint16_t>(f.seq);
        case 1:
            return static_cast<std::uint16_t>(f.seq >> 16);
        case 2:
            return f.tag;
        default:
            return f.bins[static_cast<std::size_t>(k - kRingFrameHeadWords)];
    }
}

void Stream::Release(int frames) {
    // The head wraps around the ring: head 3 with 2 frames released becomes 1. frames must not
    // exceed count_.
    head_ = (head_ + frames) % kRingFrames;
    count_ -= frames;
}

}  // namespace sim
