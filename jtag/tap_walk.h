// SPDX-License-Identifier: MIT
// The TAP's walks as TMS levels, clock by clock, written once for every cable: each cable
// says what one clock is on its wires (port writes, or a bit in a queued vector).
#pragma once

// Five clocks with TMS high reach Test-Logic-Reset from any state.
inline constexpr int TapResetClocks = 5;
// Test-Logic-Reset, then one clock with TMS low: Run-Test/Idle.
inline constexpr int TapGoIdleClocks = TapResetClocks + 1;

// The clocks of a complete scan of count bits from Run-Test/Idle back to it: Select-DR-Scan
// [Select-IR-Scan], Capture, Shift, the bits (the last one leaves for Exit1), Update and
// Run-Test/Idle.
constexpr int TapScanClocks(bool instruction, int count) {
    return (instruction ? 4 : 3) + count + 2;
}

// Walks one part of a scan of count bits. enter: from Run-Test/Idle into Shift-xR first;
// leave: the last bit leaves Shift-xR and the walk goes on to Run-Test/Idle; a part
// without leave ends in Shift-xR. step(tms) makes one clock with TMS at the given level
// outside Shift-xR; shift(i, tms) makes the clock that shifts bit i, with TMS high on the
// last bit of a leaving part only.
template <typename Step, typename Shift>
inline void WalkTapScanPart(bool instruction, int count, bool enter, bool leave, Step&& step,
                            Shift&& shift) {
    if (enter) {
        step(true);                   // Select-DR-Scan
        if (instruction) step(true);  // Select-IR-Scan
        step(false);                  // Capture-xR
        step(false);                  // Shift-xR
    }
    for (int i = 0; i < count; ++i) shift(i, leave && i == count - 1);
    if (leave) {
        step(true);   // Exit1-xR -> Update-xR
        step(false);  // Run-Test/Idle
    }
}

// Walks a complete scan of count bits (count > 0) from Run-Test/Idle back to Run-Test/Idle.
template <typename Step, typename Shift>
inline void WalkTapScan(bool instruction, int count, Step&& step, Shift&& shift) {
    WalkTapScanPart(instruction, count, true, true, step, shift);
}
