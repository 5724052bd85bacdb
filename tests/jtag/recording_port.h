// SPDX-License-Identifier: MIT
// A recording port back-end for tests: every access is logged as (kind, addr, data),
// reads of the data register return a set byte, reads of any other address return
// scripted status bytes (then a default once the script runs out).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "port/port_testing.h"

namespace recording {

struct Access {
    char kind;  // 'r' or 'w'
    std::uint16_t addr;
    std::uint8_t data;
    bool operator==(const Access&) const = default;
};

inline std::vector<Access> Log;
inline std::uint16_t Base = 0x378;
inline std::uint8_t DataReadback = 0x00;
inline std::deque<std::uint8_t> Status;
inline std::uint8_t StatusDefault = 0x00;

inline std::uint8_t Read(std::uint16_t port) {
    std::uint8_t value = StatusDefault;
    if (port == Base) {
        value = DataReadback;
    } else if (!Status.empty()) {
        value = Status.front();
        Status.pop_front();
    }
    Log.push_back({'r', port, value});
    return value;
}

inline void Write(std::uint16_t port, std::uint8_t value) {
    Log.push_back({'w', port, value});
}

// Fresh log and script, installed as the port back-end.
inline void Install() {
    Log.clear();
    Log.reserve(1 << 16);
    Base = 0x378;
    DataReadback = 0x00;
    Status.clear();
    StatusDefault = 0x00;
    InstallPortPairForTest(Read, Write);
}

inline std::vector<std::uint8_t> Writes() {
    std::vector<std::uint8_t> out;
    for (const Access& a : Log)
        if (a.kind == 'w') out.push_back(a.data);
    return out;
}

}  // namespace recording
