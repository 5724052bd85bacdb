// Watches the cable between the program and the simulated board: every access is
// passed on to the attached board, and the data-register writes are followed through
// the TAP states to recover each USER1 command word the board receives (the low 24
// bits of every data scan; TDI bit 0, TCK bit 1, TMS bit 2, TAP acting on rising TCK).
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
inline int PendingMem = -1;  // memory of the last set-address command, until used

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

inline void Edge(bool tms, int tdi) {
    if (Tap == CapDr) Word = 0, Bit = 0;
    if (Tap == ShDr) {
        if (Bit < 24 && tdi) Word |= 1u << Bit;
        ++Bit;
    }
    Tap = Next(Tap, tms);
    if (Tap == UpdDr) Command(Word);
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
}

}  // namespace spy
