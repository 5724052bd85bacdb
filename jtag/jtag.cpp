#include "jtag/jtag.h"

#include <vector>

#include "jtag/cable.h"
#include "jtag/jtag_testing.h"
#include "jtag/tap_walk.h"
#include "jtag/tcp_link.h"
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

void ParallelGoIdle();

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

void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured, int count) {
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
void ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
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
void FastScan(const std::uint8_t* bits, std::uint8_t* captured, int count, int readFrom,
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

// The capture of a long scan on a cable that always brings TDO back, when the caller
// has no use for it: grown to the longest scan once, then reused.
std::vector<std::uint8_t> DiscardedCapture;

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

// The printer-port cable: every operation is carried out at once, so its captures are
// always delivered.
class PrinterPortCable final : public Cable {
  public:
    void Reset() override { ParallelReset(); }
    void GoIdle() override { ParallelGoIdle(); }
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override {
        ::Scan(instruction, bits, captured, count);
    }
    bool Deliver() override { return true; }
    bool Idle(int clocks) override {
        ParallelIdle(clocks);
        return true;
    }
    bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                    bool leave) override {
        ::ScanDrPart(bits, captured, count, enter, leave);
        return true;
    }
};

PrinterPortCable ThePrinterPortCable;
// Null while the printer-port cable is in use: the common case takes no indirect call.
Cable* OtherCable = nullptr;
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

void UseCable(Cable* cable) {
    OtherCable = cable == &ThePrinterPortCable ? nullptr : cable;
}

Cable& ParallelCable() {
    return ThePrinterPortCable;
}

std::int64_t CableTckPeriodNs() {
    return OtherCable != nullptr ? OtherCable->TckPeriodNs() : 0;
}

void TapReset() {
    if (OtherCable != nullptr) return OtherCable->Reset();
    ParallelReset();
}

void TapGoIdle() {
    if (OtherCable != nullptr) return OtherCable->GoIdle();
    ParallelGoIdle();
}

void ShiftIr(const std::uint8_t* bits, std::uint8_t* captured, int count) {
    if (OtherCable != nullptr) return OtherCable->Scan(true, bits, captured, count);
    Scan(true, bits, captured, count);
}

void ShiftDr(const std::uint8_t* bits, std::uint8_t* captured, int count) {
    if (OtherCable != nullptr) return OtherCable->Scan(false, bits, captured, count);
    Scan(false, bits, captured, count);
}

bool TapIdleClocks(int clocks) {
    if (OtherCable != nullptr) return OtherCable->Idle(clocks);
    ParallelIdle(clocks);
    return true;
}

bool ShiftDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                 bool leave) {
    if (OtherCable != nullptr) return OtherCable->ScanDrPart(bits, captured, count, enter, leave);
    ::ScanDrPart(bits, captured, count, enter, leave);
    return true;
}

void ShiftDrFast(const std::uint8_t* bits, std::uint8_t* captured, int count, int readFrom,
                 int readTo) {
    if (OtherCable == nullptr) return FastScan(bits, captured, count, readFrom, readTo);
    if (captured == nullptr && count > 0) {
        if (DiscardedCapture.size() < static_cast<std::size_t>(count))
            DiscardedCapture.resize(static_cast<std::size_t>(count));
        captured = DiscardedCapture.data();
    }
    OtherCable->Scan(false, bits, captured, count);
}

bool DeliverCaptures() {
    return OtherCable == nullptr || OtherCable->Deliver();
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

void TextToBits(std::uint8_t* vector, const char* text, int count) {
    if (count <= 0) return;
    // The text is most significant bit first; a text shorter than count reads as
    // if padded with non-'1' characters, so nothing past its end is touched.
    int length = 0;
    while (length < count && text[length] != '\0') ++length;
    for (int i = 0; i < count; ++i) {
        const int at = count - 1 - i;
        vector[i] = (at < length && text[at] == '1') ? 1 : 0;
    }
}

void IntToBits(std::uint8_t* vector, std::int32_t value, int count, int start) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < count; ++i) {
        vector[start + i] = i < 32 ? static_cast<std::uint8_t>((bits >> i) & 1u) : 0;
    }
}

std::int32_t BitsToInt(const std::uint8_t* vector, int count, int start) {
    // Only 32 bits fit the result: a larger count reads the first 32 elements only.
    if (count > 32) count = 32;
    std::uint32_t result = 0;
    for (int i = 0; i < count; ++i) {
        // No branch on the bit: captured bits are random, so one would mispredict often.
        result |= static_cast<std::uint32_t>(vector[start + i] == 1) << i;
    }
    return static_cast<std::int32_t>(result);
}

void ResetJtagForTest() {
    OtherCable = nullptr;
    DataPort = 0;
    StatusPort = 0;
    OutputShadow = 0;
    LastTdi = -1;
    TapIdle = false;
    PortOpened = false;
    ResetNetworkForTest();
}

std::uint8_t OutputShadowForTest() {
    return OutputShadow;
}
bool TapIdleForTest() {
    return TapIdle;
}
