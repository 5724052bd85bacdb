// SPDX-License-Identifier: MIT
// Result frames as raw words: 512 int16 per frame, (re, im) per bin, little-endian,
// nothing before or between the frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record/frame_sink.h"

inline constexpr std::size_t RawFrameBytes = 1024;

// One frame's words, little-endian whatever the host's byte order.
void PutRawFrame(const std::int16_t (&words)[512], unsigned char (&bytes)[RawFrameBytes]);

class RawSink final : public FrameSink {
  private:
    bool WriteHeader() override { return true; }
    bool WriteFrame(const SinkFrame& frame) override;
};
