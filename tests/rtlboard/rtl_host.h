// A small TAP driver and the USER1 register protocol over the Verilated board's pins,
// for these tests and the benchmarks. Every TCK cycle goes through RtlBoard::Cycle,
// which samples TDO with TCK low, before the rising edge.
#pragma once

#include <cstdint>

#include "fpga/rtlboard/rtl_board.h"

namespace rtltest {

class RtlHost {
  public:
    explicit RtlHost(rtlboard::RtlBoard& board)
        : board_(board),
          irLength_(board.WithXcf() ? 14 : 6),
          drLength_(board.WithXcf() ? 25 : 24) {}

    void Reset() {
        for (int i = 0; i < 5; ++i) board_.Cycle(true, false);
        board_.Cycle(false, false);  // Run-Test/Idle
    }

    // Complete scans from Run-Test/Idle back to Run-Test/Idle; bit 0 first.
    std::uint64_t Ir(std::uint64_t bits, int count) { return Scan(true, bits, count); }
    std::uint64_t Dr(std::uint64_t bits, int count) { return Scan(false, bits, count); }

    // USER1 (000010) in the FPGA, BYPASS in the flash.
    void SelectUser1() { Ir(0x3FC2 & ((1u << irLength_) - 1), irLength_); }
    // One data scan of a command word; returns the status word captured before it.
    std::uint32_t Word(std::uint32_t command) {
        return static_cast<std::uint32_t>(Dr(command, drLength_) & 0xFFFFFF);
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
    // Polls until busy clears or the signature goes; the number of polls, or -1 when
    // maxPolls ran out.
    int WaitDone(int maxPolls = 1000000) {
        SelectUser1();
        Word(0);
        for (int n = 1; n <= maxPolls; ++n) {
            const std::uint32_t s = Word(0);
            if (!(s & 0x800000) || (s & 0x70000) != 0x50000) return n;
        }
        return -1;
    }

  private:
    std::uint64_t Scan(bool ir, std::uint64_t bits, int count) {
        board_.Cycle(true, false);          // Select-DR-Scan
        if (ir) board_.Cycle(true, false);  // Select-IR-Scan
        board_.Cycle(false, false);         // Capture
        board_.Cycle(false, false);         // Shift
        std::uint64_t captured = 0;
        for (int i = 0; i < count; ++i) {
            if (board_.Cycle(i == count - 1, ((bits >> i) & 1) != 0)) {
                captured |= std::uint64_t{1} << i;
            }
        }
        board_.Cycle(true, false);   // Update
        board_.Cycle(false, false);  // Run-Test/Idle
        return captured;
    }

    rtlboard::RtlBoard& board_;
    int irLength_;
    int drLength_;
};

}  // namespace rtltest
