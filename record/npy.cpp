// SPDX-License-Identifier: MIT
#include "record/npy.h"

#include <charconv>
#include <cstring>

#include "record/raw.h"

std::array<char, NpyHeaderSize> NpyHeader(std::uint64_t frames) {
    std::array<char, NpyHeaderSize> header;
    // Spaces first, so whatever the dictionary leaves unused is already the padding.
    header.fill(' ');
    constexpr char Magic[] = "\x93NUMPY\x01\x00";
    std::memcpy(header.data(), Magic, 8);
    constexpr std::size_t Length = NpyHeaderSize - 10;
    // 128 - 10 = 118 bytes follow the magic, version and length, stored little-endian in two
    // bytes.
    header[8] = static_cast<char>(Length & 0xff);
    header[9] = static_cast<char>(Length >> 8);

    char* at = header.data() + 10;
    const auto put = [&at](const char* text) {
        const std::size_t n = std::strlen(text);
        std::memcpy(at, text, n);
        at += n;
    };
    put("{'descr': '<i2', 'fortran_order': False, 'shape': (");
    // A uint64 needs at most 20 digits, and even then the dictionary ends well before the final
    // newline.
    at = std::to_chars(at, at + 20, frames).ptr;
    put(", 256, 2), }");
    header[NpyHeaderSize - 1] = '\n';
    return header;
}

bool NpySink::WriteHeader() {
    // A target that can go back gets 0 now and the real count from CompleteHeader; a pipe gets
    // announced_.
    const auto header = NpyHeader(CanGoBack() ? 0 : announced_);
    return target_.Write(header.data(), header.size());
}

bool NpySink::WriteFrame(const SinkFrame& frame) {
    unsigned char bytes[RawFrameBytes];
    PutRawFrame(frame.words, bytes);
    return target_.Write(bytes, sizeof bytes);
}

bool NpySink::CompleteHeader() {
    const auto header = NpyHeader(frames_);
    // The same 128 bytes at offset 0, so the frames after it stay in place.
    return target_.Overwrite(0, header.data(), header.size());
}
