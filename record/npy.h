// SPDX-License-Identifier: MIT
// Result frames as a NumPy .npy file: an int16 array of shape (frames, 256, 2), bin k of
// frame n at [n, k] as (re, im), the raw Q15 words, little-endian.
#pragma once

#include <array>
#include <cstdint>

#include "record/frame_sink.h"

// The header is padded to a fixed size, so the frame count can be written at the end
// of a stream of frames without moving them.
inline constexpr std::size_t NpyHeaderSize = 128;

// Version 1.0 header: magic, version, length, then the array's description padded
// with spaces and ended by a newline.
std::array<char, NpyHeaderSize> NpyHeader(std::uint64_t frames);

// The header, then each frame's words as raw.h writes them. A target that can go back
// gets a header for 0 frames and its count at Finish; one that cannot (a pipe) gets the
// count announced up front.
class NpySink final : public FrameSink {
  public:
    explicit NpySink(std::uint64_t announced = 0) : announced_(announced) {}

  private:
    bool WriteHeader() override;
    bool WriteFrame(const SinkFrame& frame) override;
    bool CompleteHeader() override;

    std::uint64_t announced_;
};
