#include "record/npy.h"

#include <charconv>
#include <cstring>

std::array<char, NpyHeaderSize> NpyHeader(std::uint64_t frames) {
    std::array<char, NpyHeaderSize> header;
    header.fill(' ');
    constexpr char Magic[] = "\x93NUMPY\x01\x00";
    std::memcpy(header.data(), Magic, 8);
    constexpr std::size_t Length = NpyHeaderSize - 10;
    header[8] = static_cast<char>(Length & 0xff);
    header[9] = static_cast<char>(Length >> 8);

    char* at = header.data() + 10;
    const auto put = [&at](const char* text) {
        const std::size_t n = std::strlen(text);
        std::memcpy(at, text, n);
        at += n;
    };
    put("{'descr': '<i2', 'fortran_order': False, 'shape': (");
    at = std::to_chars(at, at + 20, frames).ptr;
    put(", 256, 2), }");
    header[NpyHeaderSize - 1] = '\n';
    return header;
}

bool NpyWriter::Open(const std::filesystem::path& target) {
    frames_ = 0;
    if (!file_.Open(target)) return false;
    const auto header = NpyHeader(0);
    if (!file_.Write(header.data(), header.size())) {
        file_.Discard();
        return false;
    }
    return true;
}

bool NpyWriter::Append(const std::int16_t (&frame)[512]) {
    // Little-endian whatever the host's byte order.
    unsigned char bytes[1024];
    for (int i = 0; i < 512; ++i) {
        const auto word = static_cast<std::uint16_t>(frame[i]);
        bytes[2 * i] = static_cast<unsigned char>(word & 0xff);
        bytes[2 * i + 1] = static_cast<unsigned char>(word >> 8);
    }
    if (!file_.Write(bytes, sizeof bytes)) return false;
    ++frames_;
    return true;
}

bool NpyWriter::Finish() {
    const auto header = NpyHeader(frames_);
    if (!file_.Overwrite(0, header.data(), header.size())) {
        file_.Discard();
        return false;
    }
    return file_.Commit();
}
