// SPDX-License-Identifier: MIT
// Watches the cable between the program and the simulated board: every access is
// passed on to the attached board, and the data-register writes are followed through
// the TAP states to recover each USER1 command word the board receives (the low 24
// bits of every data scan; TDI bit 0, TCK bit 1, TMS bit 2, TAP acting on rising TCK),
// and the header of each block moved through the bulk register behind USER2.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim.h"

namespace spy {

struct Counts {
    int coefWrites = 0;       // blocks addressed to MEM_COEF with a following write
    int inputWrites = 0;      // blocks addressed to MEM_INPUT with a following write
    int outputReads = 0;      // blocks addressed to MEM_OUTPUT with a following read
    std::vector<int> starts;  // -1 for a start on the input memory, else the rate code
    int accesses = 0;
    std::uint16_t lastDataPort = 0;
};

inline Counts Seen;

namespace detail {
enum State {
    Reset,
    Idle,
    SelDr,
    CapDr,
    ShDr,
    Ex1Dr,
    PauDr,
    Ex2Dr,
    UpdDr,
    SelIr,
    CapIr,
    ShIr,
    Ex1Ir,
    PauIr,
    Ex2Ir,
    UpdIr
};
inline State Next(State s, bool tms) {
    static const State table[16][2] = {
        {Idle, Reset},  {Idle, SelDr},  {CapDr, SelIr}, {ShDr, Ex1Dr},
        {ShDr, Ex1Dr},  {PauDr, UpdDr}, {PauDr, Ex2Dr}, {ShDr, UpdDr},
        {Idle, SelDr},  {CapIr, Reset}, {ShIr, Ex1Ir},  {ShIr, Ex1Ir},
        {PauIr, UpdIr}, {PauIr, Ex2Ir}, {ShIr, UpdIr},  {Idle, SelDr}};
    return table[s][tms ? 1 : 0];
}
inline State Tap = Reset;
inline bool TckHigh = false;
inline std::uint32_t Word = 0;
inline int Bit = 0;
inline bool User2 = false;
constexpr std::uint32_t User2Opcode = 0x03;
inline std::uint64_t Header = 0;  // a USER2 scan's start bit and header, bits 0-32
inline int PendingMem = -1;       // memory of the last set-address command, until used

inline void Command(std::uint32_t w) {
    if (w & 0x100000) {
        PendingMem = static_cast<int>((w >> 16) & 3);
    } else if (w & 0x800000) {
        Seen.starts.push_back((w & 0x200000) ? static_cast<int>(w & 0x7F) : -1);
    } else if ((w & 0x80000) && PendingMem >= 0) {
        if (PendingMem == 3) ++Seen.coefWrites;
        if (PendingMem == 0) ++Seen.inputWrites;
        PendingMem = -1;
    } else if ((w & 0x40000) && PendingMem >= 0) {
        if (PendingMem == 1) ++Seen.outputReads;
        PendingMem = -1;
    }
}

// A USER2 scan longer than the capture value, with its start bit: one block; header bits
// 10-11 the memory, bit 23 set for a write.
inline void Block(std::uint64_t header) {
    if ((header & 1) == 0) return;
    const auto h = static_cast<std::uint32_t>(header >> 1);
    const int mem = static_cast<int>((h >> 10) & 3);
    if ((h & (1u << 23)) != 0) {
        if (mem == 3) ++Seen.coefWrites;
        if (mem == 0) ++Seen.inputWrites;
    } else if (mem == 1) {
        ++Seen.outputReads;
    }
}

inline void Edge(bool tms, int tdi) {
    if (Tap == CapDr || Tap == CapIr) Word = 0, Bit = 0, Header = 0;
    if (Tap == ShDr || Tap == ShIr) {
        if (Bit < 24 && tdi) Word |= 1u << Bit;
        if (Bit < 33 && tdi) Header |= std::uint64_t{1} << Bit;
        ++Bit;
    }
    Tap = Next(Tap, tms);
    if (Tap == UpdIr) User2 = (Word & 0x3F) == User2Opcode;
    if (Tap == UpdDr && !User2) Command(Word);
    if (Tap == UpdDr && User2 && Bit > 32) Block(Header);
}
}  // namespace detail

inline std::uint8_t Read(std::uint16_t port) {
    ++Seen.accesses;
    return sim::AttachedRead(port);
}

inline void Write(std::uint16_t port, std::uint8_t value) {
    ++Seen.accesses;
    if (port == 0x378) {
        const bool tck = (value & 0x02) != 0;
        if (tck && !detail::TckHigh) detail::Edge((value & 0x04) != 0, value & 0x01);
        detail::TckHigh = tck;
    }
    if ((port & 3) == 0) Seen.lastDataPort = port;
    sim::AttachedWrite(port, value);
}

inline void Reset() {
    Seen = Counts{};
    detail::Tap = detail::Reset;
    detail::TckHigh = false;
    detail::PendingMem = -1;
    detail::User2 = false;
}

}  // namespace spy
