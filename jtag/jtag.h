// SPDX-License-Identifier: MIT
// The JTAG driver. TAP operations (TapReset, TapGoIdle, ShiftIr, ShiftDr) go to the cable
// in use: the printer-port cable (printer_port_cable.h) unless another was chosen with
// UseCable.
//
// Bit vector: one byte per bit, each 0 or 1; element 0 is the first bit driven onto
// TDI and the first bit captured from TDO.
#pragma once

#include <climits>
#include <cstdint>

#include "jtag/printer_port_cable.h"

class Cable;

// Sends every TAP operation from here on to cable; null brings back the printer-port
// cable. The cable must stay alive while it is in use.
void UseCable(Cable* cable);
// The TCK period the cable in use keeps (Cable::TckPeriodNs), 0 when it keeps none.
std::int64_t CableTckPeriodNs();

// Five clocks with TMS high: the TAP is in Test-Logic-Reset.
void TapReset();
// Test-Logic-Reset, then Run-Test/Idle.
void TapGoIdle();
// A complete instruction-register scan of count bits, Run-Test/Idle to Run-Test/Idle.
// The capture is filled in at once on the printer port, and by DeliverCaptures at the
// latest on any cable.
void ShiftIr(const std::uint8_t* bits, std::uint8_t* captured, int count);
// The same for the data register.
void ShiftDr(const std::uint8_t* bits, std::uint8_t* captured, int count);
// count clocks with TMS low in Run-Test/Idle (entered first when the TAP is elsewhere).
// False when the cable in use cannot make them (nothing is queued then).
bool TapIdleClocks(int count);
// One part of a data scan too long for one call; the TAP stays in Shift-DR between parts.
// enter: the part starts from Run-Test/Idle; leave: its last bit leaves Shift-DR and the
// TAP goes back to Run-Test/Idle (a leaving part has at least one bit). Captures as
// ShiftDr's. False when the cable in use cannot scan in parts.
bool ShiftDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                 bool leave);
// A long data-register scan (a block transfer), Run-Test/Idle to Run-Test/Idle as ShiftDr,
// in the fewest port accesses the printer-port cable allows: one write per TCK edge, TMS
// and TDI set with the falling edge, and one status read for each bit from readFrom to
// readTo - 1 (none when captured is null). A network cable takes it as ShiftDr (one bit
// per TCK there already) and captures every bit, so captured, when not null, has room for
// count; DeliverCaptures fills it in.
void ShiftDrFast(const std::uint8_t* bits, std::uint8_t* captured, int count, int readFrom = 0,
                 int readTo = INT_MAX);
// Carries out every queued operation and fills in their captures. False once the cable
// in use has failed (its captures then read 0); the printer-port cable never fails.
bool DeliverCaptures();

// vector[i] := 1 where text[count - 1 - i] is '1', else 0 (the text is most significant
// bit first).
void TextToBits(std::uint8_t* vector, const char* text, int count);
// vector[start + i] := bit i of value taken as unsigned 32-bit, 0 past bit 31.
void IntToBits(std::uint8_t* vector, std::int32_t value, int count, int start = 0);
// Bit i of the result is 1 exactly where vector[start + i] is 1; count at most 32.
std::int32_t BitsToInt(const std::uint8_t* vector, int count, int start = 0);
