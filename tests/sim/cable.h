// SPDX-License-Identifier: MIT
// A tiny TAP driver for the simulated board's pins, for these tests and the benchmarks.
// It drives the data register and samples TDO with TCK low, after the falling edge.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim.h"

namespace simtest {

class Cable {
  public:
    explicit Cable(sim::Board& board, std::uint16_t base = 0x378)
        : board_(board), data_(base), status_(static_cast<std::uint16_t>(base + 1)) {}

    void Tms(bool level) { Put(level ? (out_ | kTms) : (out_ & ~kTms)); }
    // Like the program's driver, writes only when the level changes.
    void Tdi(bool level) {
        if (level != ((out_ & kTdi) != 0)) Put(level ? (out_ | kTdi) : (out_ & ~kTdi));
    }
    void Pulse() {
        Put(out_ | kTck);
        Put(out_ & ~kTck);
    }
    bool Tdo() { return (board_.Read(status_) & 0x10) != 0; }
    // One TCK cycle with the given TMS.
    void Step(bool tms) {
        Tms(tms);
        Pulse();
    }

    void Reset() {
        for (int i = 0; i < 5; ++i) Step(true);
    }
    void GoIdle() {
        Reset();
        Step(false);
    }

    // A complete scan from Run-Test/Idle back to Run-Test/Idle; bit 0 first.
    std::uint64_t Ir(std::uint64_t bits, int count) { return Scan(true, bits, count); }
    std::uint64_t Dr(std::uint64_t bits, int count) { return Scan(false, bits, count); }

    // A complete data scan of any length; bit 0 first, one byte a bit.
    std::vector<std::uint8_t> DrBits(const std::vector<std::uint8_t>& bits) {
        Step(true);   // Select-DR-Scan
        Step(false);  // Capture
        Step(false);  // Shift
        std::vector<std::uint8_t> captured(bits.size());
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (i + 1 == bits.size()) Tms(true);
            Tdi(bits[i] != 0);
            captured[i] = Tdo() ? 1 : 0;
            Pulse();
        }
        Step(true);   // Update
        Step(false);  // Run-Test/Idle
        return captured;
    }

    // Shifts count bits in the current shift state without leaving it.
    std::uint64_t ShiftStay(std::uint64_t bits, int count) {
        std::uint64_t captured = 0;
        Tms(false);
        for (int i = 0; i < count; ++i) {
            Tdi(((bits >> i) & 1) != 0);
            if (Tdo()) captured |= std::uint64_t{1} << i;
            Pulse();
        }
        return captured;
    }

  private:
    static constexpr std::uint8_t kTdi = 0x01, kTck = 0x02, kTms = 0x04;

    void Put(int value) {
        out_ = static_cast<std::uint8_t>(value);
        board_.Write(data_, out_);
    }

    std::uint64_t Scan(bool ir, std::uint64_t bits, int count) {
        Step(true);          // Select-DR-Scan
        if (ir) Step(true);  // Select-IR-Scan
        Step(false);         // Capture
        Step(false);         // Shift
        std::uint64_t captured = 0;
        for (int i = 0; i < count; ++i) {
            if (i == count - 1) Tms(true);
            Tdi(((bits >> i) & 1) != 0);
            if (Tdo()) captured |= std::uint64_t{1} << i;
            Pulse();
        }
        Step(true);   // Update
        Step(false);  // Run-Test/Idle
        return captured;
    }

    sim::Board& board_;
    std::uint16_t data_;
    std::uint16_t status_;
    std::uint8_t out_ = 0x10;
};

// The FFT design's register protocol, seen from the pins, for a chain of either length,
// over any cable with complete scans Ir(bits, count) and Dr(bits, count).
template <class CableT>
class BasicUser1Host {
  public:
    BasicUser1Host(CableT& cable, bool withXcf)
        : cable_(cable), irLength_(withXcf ? 14 : 6), drLength_(withXcf ? 25 : 24) {}

    void SelectUser1() {
        cable_.Ir(0x3FC2 & ((1u << irLength_) - 1), irLength_);  // 000010, XCF in BYPASS
    }
    // One data scan: shifts the command, returns the status word captured before it.
    std::uint32_t Word(std::uint32_t command) {
        return static_cast<std::uint32_t>(cable_.Dr(command, drLength_) & 0xFFFFFF);
    }
    void SetAddress(int mem, int addr) { Word(0x100000 + (mem & 3) * 0x10000 + (addr & 0x3FF)); }
    void WriteBlock(int mem, int addr, const std::uint16_t* words, int count) {
        SelectUser1();
        SetAddress(mem, addr);
        for (int i = 0; i < count; ++i) Word(0x80000 + words[i]);
    }
    void ReadBlock(int mem, int addr, std::uint16_t* words, int count) {
        SelectUser1();
        SetAddress(mem, addr);
        for (int i = 0; i < count; ++i) words[i] = static_cast<std::uint16_t>(Word(0x40000));
    }
    void Start(int code) {
        SelectUser1();
        Word(code < 0 ? 0x80007F : 0xA00000 + (code & 0x7F));
    }
    // Polls until busy clears or the signature goes; the number of polls made, or -1
    // when maxPolls ran out.
    int WaitDone(int maxPolls = 100000) {
        SelectUser1();
        Word(0);
        for (int n = 1; n <= maxPolls; ++n) {
            const std::uint32_t s = Word(0);
            if (!(s & 0x800000) || (s & 0x70000) != 0x50000) return n;
        }
        return -1;
    }

    int IrLength() const { return irLength_; }
    int DrLength() const { return drLength_; }

  private:
    CableT& cable_;
    int irLength_;
    int drLength_;
};

using User1Host = BasicUser1Host<Cable>;

}  // namespace simtest
