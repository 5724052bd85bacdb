// SPDX-License-Identifier: MIT
// Streaming: on a board whose design offers it, the A/D converter is sampled without a
// break and every frame comes back with its sequence number, several in one ring scan.
// Test waveforms, and every board without the ring, keep to the passes (pass.h).
#pragma once

#include <cstdint>

#include "acquire/pass.h"
#include "board/bulk_path.h"

// True when the detection of this Start found the design's ring and the source is the
// A/D converter: the run then streams instead of running passes.
bool PassCanStream(int inputSource);

class FrameStream {
  public:
    // The coefficient image when windowDirty (as a pass writes it), then the stream
    // command at the rate of rateItem, tagged with windowTag. The stream starts afresh.
    PassOutcome Start(const CoefficientImage& image, bool& windowDirty, int rateItem,
                      int windowTag);
    // One ring scan: the frames it brought (Frames(), oldest first), and the sequence
    // numbers that went missing before them counted. NotDone when the stream has ended
    // on the board (a reset, a new configuration), or when no frame has come for as long
    // as a pass waits for its transform (BoardWaitBoundNs).
    PassOutcome Next();
    void Stop();

    int Frames() const { return scan_.frames; }
    std::uint32_t Seq(int i) const { return scan_.seq[i]; }
    const std::int16_t (&Frame(int i) const)[512] { return scan_.words[i]; }
    // Frames lost between the stream's start and the last frame read, from the gaps in
    // the sequence; and the design's own count up to its last scan.
    std::int64_t Missing() const { return missing_; }
    std::uint32_t DesignDropped() const { return scan_.dropped; }

  private:
    RingScan scan_;
    int want_ = 0;
    std::int64_t nextSeq_ = 0;
    std::int64_t missing_ = 0;
    std::int64_t lastFrameNs_ = 0;
};
