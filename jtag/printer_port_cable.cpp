// SPDX-License-Identifier: MIT
#include "jtag/printer_port_cable.h"

#include "jtag/cable.h"
#include "jtag/jtag_testing.h"
#include "jtag/tap_walk.h"
#include "port/port.h"
#include "port/port_access.h"

// Data-register bits of the cable. Bits 3 and 4 are held at 0 and 1 from port
// selection on; bits 5 to 7 keep whatever the register held at selection.
namespace {
constexpr std::uint8_t TdiBit = 0x01;
constexpr std::uint8_t TckBit = 0x02;
constexpr std::uint8_t TmsBit = 0x04;
constexpr std::uint8_t HeldLowBit = 0x08;
constexpr std::uint8_t HeldHighBit = 0x10;
// TDO arrives on the select line, which the status register shows uninverted.
constexpr std::uint8_t TdoBit = 0x10;

std::uint16_t DataPort = 0;
std::uint16_t StatusPort = 0;
std::uint8_t OutputShadow = 0;
std::int32_t LastTdi = -1;  // no level driven yet: the first SetTdi always writes
bool TapIdle = false;
bool PortOpened = false;

void WriteShadow() {
    PortWriteInline(DataPort, OutputShadow);
}

// PulseTck's body, inline so that a scan's bit loop calls nothing but the port routine.
inline void Pulse() {
    OutputShadow |= TckBit;
    WriteShadow();
    OutputShadow &= static_cast<std::uint8_t>(~TckBit);
    WriteShadow();
}

// Every clock outside Shift-xR writes TMS, then pulses TCK. In Shift-xR TMS is written
// only for the last bit, and TDO is sampled with TCK low, after TDI is set and before the
// rising edge that shifts the bit.
void MoveClock(bool tms) {
    SetTms(tms ? 1 : 0);
    Pulse();
}

void BitClock(const std::uint8_t* bits, std::uint8_t* captured, int i, bool last) {
    if (last) SetTms(1);
    SetTdi(bits[i]);
    captured[i] = static_cast<std::uint8_t>(ReadTdo());
    Pulse();
}
}  // namespace

void ParallelScan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured, int count) {
    // No bits to shift: Shift-xR could not be left on a last bit, so no TAP movement.
    if (count <= 0) return;
    if (!TapIdle) ParallelGoIdle();
    TapIdle = false;
    WalkTapScan(instruction, count, MoveClock,
                [bits, captured](int i, bool last) { BitClock(bits, captured, i, last); });
    TapIdle = true;
}

// One part of a data scan that stays in Shift-DR between parts: the same clocks as Scan,
// split where the caller splits the bits.
void ParallelScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                        bool leave) {
    if (count <= 0) return;
    if (enter) {
        if (!TapIdle) ParallelGoIdle();
        TapIdle = false;
    }
    WalkTapScanPart(false, count, enter, leave, MoveClock,
                    [bits, captured](int i, bool last) { BitClock(bits, captured, i, last); });
    if (leave) TapIdle = true;
}

void ParallelIdle(int clocks) {
    if (!TapIdle) ParallelGoIdle();
    SetTms(0);
    for (int i = 0; i < clocks; ++i) Pulse();
}

// A long data scan with one write per TCK edge: TMS and TDI change together with the
// falling edge that ends the clock before, TDO is read (only where it is wanted) with TCK
// low after that write (for the bits readFrom to readTo - 1 only), and the rising edge
// follows. A first write sets the levels of the
// first clock; a last one leaves TCK low. The TAP walk is ShiftDr's.
void ParallelFastScan(const std::uint8_t* bits, std::uint8_t* captured, int count, int readFrom,
                      int readTo) {
    if (count <= 0) return;
    if (!TapIdle) ParallelGoIdle();
    TapIdle = false;
    std::uint8_t levels = OutputShadow & static_cast<std::uint8_t>(~(TckBit | TmsBit));
    const auto clock = [&levels](bool tms, std::uint8_t tdi) {
        levels = static_cast<std::uint8_t>((levels & ~(TmsBit | TdiBit)) | (tms ? TmsBit : 0) |
                                           (tdi != 0 ? TdiBit : 0));
        PortWriteInline(DataPort, levels);
    };
    WalkTapScan(
        false, count,
        [&clock, &levels](bool tms) {
            clock(tms, levels & TdiBit);
            PortWriteInline(DataPort, static_cast<std::uint8_t>(levels | TckBit));
        },
        [&clock, &levels, bits, captured, readFrom, readTo](int i, bool last) {
            clock(last, bits[i]);
            if (captured != nullptr && i >= readFrom && i < readTo)
                captured[i] = static_cast<std::uint8_t>(ReadTdo());
            PortWriteInline(DataPort, static_cast<std::uint8_t>(levels | TckBit));
        });
    PortWriteInline(DataPort, levels);
    OutputShadow = levels;
    LastTdi = (levels & TdiBit) != 0 ? 1 : 0;
    TapIdle = true;
}

void ParallelReset() {
    // TMS is written once and held high for the reset's clocks.
    SetTms(1);
    for (int i = 0; i < TapResetClocks; ++i) PulseTck();
    TapIdle = false;
}

void ParallelGoIdle() {
    ParallelReset();
    SetTms(0);
    PulseTck();
    TapIdle = true;
}

namespace {

// The printer-port cable: every operation is carried out at once, so its captures are
// always delivered.
class PrinterPortCable final : public Cable {
  public:
    void Reset() override { ParallelReset(); }
    void GoIdle() override { ParallelGoIdle(); }
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override {
        ::ParallelScan(instruction, bits, captured, count);
    }
    bool Deliver() override { return true; }
    bool Idle(int clocks) override {
        ParallelIdle(clocks);
        return true;
    }
    bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                    bool leave) override {
        ParallelScanDrPart(bits, captured, count, enter, leave);
        return true;
    }
};

PrinterPortCable ThePrinterPortCable;

void ResetPrinterPortForTest() {
    DataPort = 0;
    StatusPort = 0;
    OutputShadow = 0;
    LastTdi = -1;
    TapIdle = false;
    PortOpened = false;
}
const CableTestReset PrinterPortReset(ResetPrinterPortForTest);
}  // namespace

void OpenParallelPort(std::uint16_t base) {
    if (!OpenPortDriver(base)) return;
    PortOpened = true;
    SelectParallelPort(base);
}

bool IsParallelPortOpen() {
    return PortOpened;
}

void SelectParallelPort(std::uint16_t base) {
    DataPort = base;
    StatusPort = static_cast<std::uint16_t>(base + 1);
    OutputShadow = PortRead(base);
    OutputShadow = static_cast<std::uint8_t>((OutputShadow & ~HeldLowBit) | HeldHighBit);
    // The TDI bit now is whatever this port's register held, not what was last driven
    // on another port: forget the level so that the next SetTdi writes it.
    LastTdi = -1;
}

Cable& ParallelCable() {
    return ThePrinterPortCable;
}

void SetTms(int level) {
    if (level != 0) {
        OutputShadow |= TmsBit;
    } else {
        OutputShadow &= static_cast<std::uint8_t>(~TmsBit);
    }
    WriteShadow();
}

void SetTdi(int level) {
    if (level == LastTdi) return;
    LastTdi = level;
    if (level != 0) {
        OutputShadow |= TdiBit;
    } else {
        OutputShadow &= static_cast<std::uint8_t>(~TdiBit);
    }
    WriteShadow();
}

void PulseTck() {
    Pulse();
}

int ReadTdo() {
    return (PortReadInline(StatusPort) & TdoBit) != 0 ? 1 : 0;
}

std::uint8_t OutputShadowForTest() {
    return OutputShadow;
}
bool TapIdleForTest() {
    return TapIdle;
}
