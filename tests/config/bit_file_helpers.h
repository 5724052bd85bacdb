// SPDX-License-Identifier: MIT
// .bit files made in the tests: the header fields and a bitstream of the given bytes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bitfile_test {

inline void PutString(std::vector<std::uint8_t>& out, char key, const std::string& text) {
    out.push_back(static_cast<std::uint8_t>(key));
    const std::size_t length = text.size() + 1;
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

inline std::vector<std::uint8_t> MakeBit(const std::vector<std::uint8_t>& data,
                                         const std::string& part = "3s200ft256") {
    std::vector<std::uint8_t> out = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                                     0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    PutString(out, 'a', "fft_top;UserID=0xFFFFFFFF");
    PutString(out, 'b', part);
    PutString(out, 'c', "2026/12/15");
    PutString(out, 'd', "13:44:12");
    out.push_back('e');
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Pad words, the sync word, then bytes of noise: bytes long in all.
inline std::vector<std::uint8_t> Bitstream(std::size_t bytes, unsigned seed = 1) {
    std::vector<std::uint8_t> data = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    std::mt19937 random(seed);
    while (data.size() < bytes) data.push_back(static_cast<std::uint8_t>(random()));
    data.resize(bytes);
    return data;
}

}  // namespace bitfile_test
