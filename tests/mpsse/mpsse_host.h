// SPDX-License-Identifier: MIT
// A tiny MPSSE host for these tests: JTAG scans written as command bytes the way a
// cable driver writes them (TDI changes on the falling edge, TDO is read on the rising
// edge, the last bit of a scan goes with TMS), and the answers turned back into bits.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/mpsse/engine.h"

namespace mpsse_test {

using Bytes = std::vector<std::uint8_t>;

// ADBUS0 TCK, 1 TDI, 3 TMS out with TMS high; TDO in; 60 MHz base / 4 = 15 MHz.
inline const Bytes kSetup = {0x80, 0x08, 0x0B, 0x8A, 0x97, 0x8D, 0x86, 0x01, 0x00, 0x85};

// TMS bits, first in bit 0, with TDI held at tdi.
inline void Tms(Bytes& out, std::uint8_t bits, int count, bool tdi = false) {
    out.insert(out.end(), {0x4B, static_cast<std::uint8_t>(count - 1),
                           static_cast<std::uint8_t>(bits | (tdi ? 0x80 : 0))});
}

// Test-Logic-Reset, then Run-Test/Idle.
inline void ResetToIdle(Bytes& out) {
    Tms(out, 0x1F, 6);
}

// From Run-Test/Idle through one scan back to Run-Test/Idle. bits: one byte a bit, bit
// 0 first. Whole bytes go with 0x39 (or readOp), the rest with 0x3B, the last with TMS.
inline void Scan(Bytes& out, bool ir, const std::vector<std::uint8_t>& bits,
                 std::uint8_t byteOp = 0x39, std::uint8_t bitOp = 0x3B) {
    if (ir) {
        Tms(out, 0x03, 4);  // Select-DR, Select-IR, Capture-IR, Shift-IR
    } else {
        Tms(out, 0x01, 3);  // Select-DR, Capture-DR, Shift-DR
    }
    const std::size_t body = bits.size() - 1;
    const std::size_t whole = body / 8;
    if (whole > 0) {
        out.insert(out.end(), {byteOp, static_cast<std::uint8_t>((whole - 1) & 0xFF),
                               static_cast<std::uint8_t>((whole - 1) >> 8)});
        for (std::size_t b = 0; b < whole; ++b) {
            std::uint8_t byte = 0;
            for (int i = 0; i < 8; ++i) byte |= static_cast<std::uint8_t>(bits[b * 8 + i] << i);
            out.push_back(byte);
        }
    }
    const std::size_t rest = body - whole * 8;
    if (rest > 0) {
        std::uint8_t byte = 0;
        for (std::size_t i = 0; i < rest; ++i) {
            byte |= static_cast<std::uint8_t>(bits[whole * 8 + i] << i);
        }
        out.insert(out.end(), {bitOp, static_cast<std::uint8_t>(rest - 1), byte});
    }
    // Last bit with TMS high (Exit1), then Update and Run-Test/Idle; TDO read at the first.
    out.insert(out.end(), {0x6B, 0x02, static_cast<std::uint8_t>(0x03 | (bits.back() << 7))});
}

// The bits a Scan of count bits read, from its answer bytes.
inline std::vector<std::uint8_t> ScanBits(const Bytes& answer, std::size_t count) {
    std::vector<std::uint8_t> bits;
    const std::size_t body = count - 1;
    const std::size_t whole = body / 8;
    for (std::size_t b = 0; b < whole; ++b) {
        for (int i = 0; i < 8; ++i) bits.push_back((answer[b] >> i) & 1);
    }
    std::size_t next = whole;
    const std::size_t rest = body - whole * 8;
    if (rest > 0) {
        // A short LSB-first read lands in the upper bits.
        for (std::size_t i = 0; i < rest; ++i) bits.push_back((answer[next] >> (8 - rest + i)) & 1);
        ++next;
    }
    // The TMS read of three bits: the first bit read is the scan's last, now in bit 5.
    bits.push_back((answer[next] >> 5) & 1);
    return bits;
}

inline std::vector<std::uint8_t> BitsOf(std::uint64_t value, std::size_t count) {
    std::vector<std::uint8_t> bits;
    for (std::size_t i = 0; i < count; ++i) bits.push_back((value >> i) & 1);
    return bits;
}

inline std::uint64_t ValueOf(const std::vector<std::uint8_t>& bits, std::size_t from,
                             std::size_t count) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < count; ++i) v |= std::uint64_t{bits[from + i]} << i;
    return v;
}

// From Run-Test/Idle: USER1 in the FPGA (the flash in BYPASS), whose scan answers 3 bytes.
inline void SelectUser1(Bytes& out) {
    std::vector<std::uint8_t> ir = BitsOf(0x02, 6);  // the FPGA, nearest TDO, first
    const auto bypass = BitsOf(0xFF, 8);
    ir.insert(ir.end(), bypass.begin(), bypass.end());
    Scan(out, true, ir);
}

// With USER1 selected: the FFT design's start word (a transform of its input memory),
// then the flash's bypass bit.
inline void StartTransform(Bytes& out) {
    std::vector<std::uint8_t> dr = BitsOf(0x800000, 24);
    dr.push_back(0);
    Scan(out, false, dr);
}

// Writes and reads everything the engine answers.
inline Bytes Transact(sim::mpsse::Engine& engine, const Bytes& out) {
    engine.Write(out.data(), out.size());
    Bytes in(engine.Pending());
    engine.Read(in.data(), in.size());
    return in;
}

}  // namespace mpsse_test
