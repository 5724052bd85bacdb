// SPDX-License-Identifier: MIT
// Follows an IEEE 1149.1 TAP through the data-register bytes written to the cable
// (TDI bit 0, TCK bit 1, TMS bit 2; the TAP acts on the rising TCK edge) and collects
// the bits that each complete scan shifted in, as a device in the chain would see them.
#pragma once

#include <cstdint>
#include <vector>

namespace tapdecode {

enum class State {
    Reset,
    Idle,
    SelectDr,
    CaptureDr,
    ShiftDr,
    Exit1Dr,
    PauseDr,
    Exit2Dr,
    UpdateDr,
    SelectIr,
    CaptureIr,
    ShiftIr,
    Exit1Ir,
    PauseIr,
    Exit2Ir,
    UpdateIr
};

inline State Next(State s, bool tms) {
    switch (s) {
        case State::Reset:
            return tms ? State::Reset : State::Idle;
        case State::Idle:
            return tms ? State::SelectDr : State::Idle;
        case State::SelectDr:
            return tms ? State::SelectIr : State::CaptureDr;
        case State::CaptureDr:
            return tms ? State::Exit1Dr : State::ShiftDr;
        case State::ShiftDr:
            return tms ? State::Exit1Dr : State::ShiftDr;
        case State::Exit1Dr:
            return tms ? State::UpdateDr : State::PauseDr;
        case State::PauseDr:
            return tms ? State::Exit2Dr : State::PauseDr;
        case State::Exit2Dr:
            return tms ? State::UpdateDr : State::ShiftDr;
        case State::UpdateDr:
            return tms ? State::SelectDr : State::Idle;
        case State::SelectIr:
            return tms ? State::Reset : State::CaptureIr;
        case State::CaptureIr:
            return tms ? State::Exit1Ir : State::ShiftIr;
        case State::ShiftIr:
            return tms ? State::Exit1Ir : State::ShiftIr;
        case State::Exit1Ir:
            return tms ? State::UpdateIr : State::PauseIr;
        case State::PauseIr:
            return tms ? State::Exit2Ir : State::PauseIr;
        case State::Exit2Ir:
            return tms ? State::UpdateIr : State::ShiftIr;
        case State::UpdateIr:
            return tms ? State::SelectDr : State::Idle;
    }
    return State::Reset;
}

struct Scan {
    bool instruction;
    std::vector<std::uint8_t> bits;  // element 0 shifted first
    // The bits as an integer, element 0 the least significant (at most 64 bits).
    std::uint64_t Value() const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bits.size() && i < 64; ++i) v |= std::uint64_t{bits[i]} << i;
        return v;
    }
};

class Decoder {
  public:
    // Starts in Test-Logic-Reset with TCK low.
    void Write(std::uint8_t data) {
        const bool tck = (data & 0x02) != 0;
        if (tck && !tckHigh_) Edge((data & 0x04) != 0, data & 0x01);
        tckHigh_ = tck;
    }
    State state() const { return state_; }
    const std::vector<Scan>& scans() const { return scans_; }
    int edges() const { return static_cast<int>(tms_.size()); }
    // TMS at each rising edge, in order.
    const std::vector<std::uint8_t>& tms() const { return tms_; }

  private:
    void Edge(bool tms, std::uint8_t tdi) {
        tms_.push_back(tms ? 1 : 0);
        if (state_ == State::ShiftDr || state_ == State::ShiftIr) current_.bits.push_back(tdi);
        if (state_ == State::CaptureDr || state_ == State::CaptureIr)
            current_ = Scan{state_ == State::CaptureIr, {}};
        state_ = Next(state_, tms);
        if (state_ == State::UpdateDr || state_ == State::UpdateIr) scans_.push_back(current_);
    }
    State state_ = State::Reset;
    bool tckHigh_ = false;
    std::vector<std::uint8_t> tms_;
    Scan current_{};
    std::vector<Scan> scans_;
};

}  // namespace tapdecode
