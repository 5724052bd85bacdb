// SPDX-License-Identifier: MIT
// The bulk register's protocol on USER2, seen from the pins, written from the host's
// format (board/bulk.h), for a chain of either length over any cable with complete scans
// Ir(bits, count) and DrBits(bits).
#pragma once

#include <cstdint>
#include <vector>

#include "board/bulk.h"

namespace simtest {

using Bits = std::vector<std::uint8_t>;

inline void PutBits(Bits& bits, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bits.push_back((value >> i) & 1);
}
inline std::uint32_t GetBits(const Bits& bits, int at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = static_cast<std::size_t>(at + i);
        if (k < bits.size() && bits[k] != 0) value |= 1u << i;
    }
    return value;
}

// What one USER2 scan brought back.
struct BulkScan {
    std::uint32_t capture = 0;
    std::uint32_t ack = 0;
    std::vector<std::uint16_t> words;  // a read's
    Bits tdo;                          // every bit
};

template <class CableT>
class BasicBulkHost {
  public:
    BasicBulkHost(CableT& cable, bool withXcf)
        : cable_(cable), irLength_(withXcf ? 14 : 6), lead_(withXcf ? 1 : 0) {}

    void SelectUser2() {
        cable_.Ir(0x3FC3 & ((1u << irLength_) - 1), irLength_);  // 000011, XCF in BYPASS
    }
    std::uint32_t Probe() { return Scan(Bits(BULK_CAPTURE_BITS, 0)).capture; }

    // The TDI bits of a write of words under a header (BulkHeader, or a spoilt one).
    Bits WriteBits(std::uint32_t header, const std::vector<std::uint16_t>& words) const {
        Bits bits{1};
        PutBits(bits, header, BULK_HEADER_BITS);
        for (std::uint16_t w : words) PutBits(bits, w, BULK_WORD_BITS);
        bits.resize(
            static_cast<std::size_t>(BulkWriteScanBits(static_cast<int>(words.size()), lead_)), 0);
        return bits;
    }
    Bits ReadBits(std::uint32_t header, int count) const {
        Bits bits{1};
        PutBits(bits, header, BULK_HEADER_BITS);
        bits.resize(static_cast<std::size_t>(BulkReadScanBits(count, lead_)), 0);
        return bits;
    }

    // One data scan; words counts the read words to decode.
    BulkScan Scan(const Bits& tdi, int words = 0) {
        BulkScan r;
        r.tdo = cable_.DrBits(tdi);
        r.capture = GetBits(r.tdo, 0, BULK_CAPTURE_BITS);
        r.ack = GetBits(r.tdo, BulkAckPosition(lead_), BULK_ACK_BITS);
        for (int k = 0; k < words; ++k) {
            r.words.push_back(
                static_cast<std::uint16_t>(GetBits(r.tdo, BulkReadWordPosition(k, lead_), 16)));
        }
        return r;
    }

    BulkScan Write(int mem, int addr, const std::vector<std::uint16_t>& words) {
        return Scan(WriteBits(BulkHeader(mem, addr, static_cast<int>(words.size()), true), words));
    }
    BulkScan Read(int mem, int addr, int count) {
        return Scan(ReadBits(BulkHeader(mem, addr, count, false), count), count);
    }

    int Lead() const { return lead_; }

  private:
    CableT& cable_;
    int irLength_;
    int lead_;
};

}  // namespace simtest
