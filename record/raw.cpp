// SPDX-License-Identifier: MIT
#include "record/raw.h"

void PutRawFrame(const std::int16_t (&words)[512], unsigned char (&bytes)[RawFrameBytes]) {
    for (int i = 0; i < 512; ++i) {
        // Through uint16_t, a negative word splits into its two's-complement bytes: -2 (0xFFFE)
        // becomes FE then FF.
        const auto word = static_cast<std::uint16_t>(words[i]);
        bytes[2 * i] = static_cast<unsigned char>(word & 0xff);
        bytes[2 * i + 1] = static_cast<unsigned char>(word >> 8);
    }
}

bool RawSink::WriteFrame(const SinkFrame& frame) {
    // A buffer on the stack, so Append allocates nothing.
    unsigned char bytes[RawFrameBytes];
    PutRawFrame(frame.words, bytes);
    return target_.Write(bytes, sizeof bytes);
}
