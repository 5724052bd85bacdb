// SPDX-License-Identifier: MIT
// The IEEE 1149.1 TAP controller: sixteen states, moved by TMS on each rising edge of TCK.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

enum class TapState : std::uint8_t {
    TestLogicReset,
    RunTestIdle,
    SelectDrScan,
    CaptureDr,
    ShiftDr,
    Exit1Dr,
    PauseDr,
    Exit2Dr,
    UpdateDr,
    SelectIrScan,
    CaptureIr,
    ShiftIr,
    Exit1Ir,
    PauseIr,
    Exit2Ir,
    UpdateIr,
};

inline constexpr int kTapStateCount = 16;

// kTapNext[state][tms]: the state after one rising edge of TCK.
inline constexpr std::array<std::array<TapState, 2>, kTapStateCount> kTapNext = {{
    {TapState::RunTestIdle, TapState::TestLogicReset},  // TestLogicReset
    {TapState::RunTestIdle, TapState::SelectDrScan},    // RunTestIdle
    {TapState::CaptureDr, TapState::SelectIrScan},      // SelectDrScan
    {TapState::ShiftDr, TapState::Exit1Dr},             // CaptureDr
    {TapState::ShiftDr, TapState::Exit1Dr},             // ShiftDr
    {TapState::PauseDr, TapState::UpdateDr},            // Exit1Dr
    {TapState::PauseDr, TapState::Exit2Dr},             // PauseDr
    {TapState::ShiftDr, TapState::UpdateDr},            // Exit2Dr
    {TapState::RunTestIdle, TapState::SelectDrScan},    // UpdateDr
    {TapState::CaptureIr, TapState::TestLogicReset},    // SelectIrScan
    {TapState::ShiftIr, TapState::Exit1Ir},             // CaptureIr
    {TapState::ShiftIr, TapState::Exit1Ir},             // ShiftIr
    {TapState::PauseIr, TapState::UpdateIr},            // Exit1Ir
    {TapState::PauseIr, TapState::Exit2Ir},             // PauseIr
    {TapState::ShiftIr, TapState::UpdateIr},            // Exit2Ir
    {TapState::RunTestIdle, TapState::SelectDrScan},    // UpdateIr
}};

constexpr TapState TapNext(TapState s, bool tms) {
    return kTapNext[static_cast<int>(s)][tms ? 1 : 0];
}

// A state as one bit of a set of states.
constexpr std::uint32_t TapBit(TapState s) {
    return 1u << static_cast<int>(s);
}

const char* TapStateName(TapState s);

}  // namespace sim
