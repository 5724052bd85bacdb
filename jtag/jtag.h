// The JTAG driver. TAP operations (TapReset, TapGoIdle, ShiftIr, ShiftDr) go to the cable
// in use: the printer-port cable unless another was chosen with UseCable. The printer-port
// cable has TDI, TCK and TMS on data-register bits 0, 1 and 2 and TDO on status-register
// bit 4 (the select line, uninverted).
//
// Bit vector: one byte per bit, each 0 or 1; element 0 is the first bit driven onto
// TDI and the first bit captured from TDO.
#pragma once

#include <climits>
#include <cstdint>

class Cable;

// Opens a port back-end and, when one opened, selects the printer port at base.
void OpenParallelPort(std::uint16_t base);
// True once any OpenParallelPort of this process has opened a back-end.
bool IsParallelPortOpen();
// Points the printer-port cable at the data register base and status register base + 1,
// keeping the data register's present levels on the lines that carry no JTAG signal.
void SelectParallelPort(std::uint16_t base);

// Sends every TAP operation from here on to cable; null brings back the printer-port
// cable. The cable must stay alive while it is in use.
void UseCable(Cable* cable);
// The printer-port cable, which carries out every operation at once and never fails.
Cable& ParallelCable();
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

// The printer-port cable's pin primitives: each writes the whole data register (SetTdi
// only when the level changes) or reads the status register once.
// Drives TMS high for a non-zero level, low for 0.
void SetTms(int level);
// Drives TDI as SetTms does; writes nothing when level equals the last level driven.
void SetTdi(int level);
// TCK high, then low: two writes, TCK left low.
void PulseTck();
// TDO as the status register shows it now: 0 or 1.
int ReadTdo();

// vector[i] := 1 where text[count - 1 - i] is '1', else 0 (the text is most significant
// bit first).
void TextToBits(std::uint8_t* vector, const char* text, int count);
// vector[start + i] := bit i of value taken as unsigned 32-bit, 0 past bit 31.
void IntToBits(std::uint8_t* vector, std::int32_t value, int count, int start = 0);
// Bit i of the result is 1 exactly where vector[start + i] is 1; count at most 32.
std::int32_t BitsToInt(const std::uint8_t* vector, int count, int start = 0);
