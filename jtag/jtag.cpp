// SPDX-License-Identifier: MIT
#include "jtag/jtag.h"

#include <vector>

#include "jtag/cable.h"
#include "jtag/jtag_testing.h"
#include "jtag/printer_port_cable.h"

namespace {

// Null while the printer-port cable is in use: the common case takes no indirect call.
Cable* OtherCable = nullptr;

// The capture of a long scan on a cable that always brings TDO back, when the caller
// has no use for it: grown to the longest scan once, then reused.
std::vector<std::uint8_t> DiscardedCapture;

// The test resets of the cables' module state, as each cable's file registers it.
std::vector<void (*)()>& CableTestResets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

CableTestReset::CableTestReset(void (*reset)()) {
    CableTestResets().push_back(reset);
}

void UseCable(Cable* cable) {
    OtherCable = cable == &ParallelCable() ? nullptr : cable;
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
    ParallelScan(true, bits, captured, count);
}

void ShiftDr(const std::uint8_t* bits, std::uint8_t* captured, int count) {
    if (OtherCable != nullptr) return OtherCable->Scan(false, bits, captured, count);
    ParallelScan(false, bits, captured, count);
}

bool TapIdleClocks(int clocks) {
    if (OtherCable != nullptr) return OtherCable->Idle(clocks);
    ParallelIdle(clocks);
    return true;
}

bool ShiftDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                 bool leave) {
    if (OtherCable != nullptr) return OtherCable->ScanDrPart(bits, captured, count, enter, leave);
    ParallelScanDrPart(bits, captured, count, enter, leave);
    return true;
}

void ShiftDrFast(const std::uint8_t* bits, std::uint8_t* captured, int count, int readFrom,
                 int readTo) {
    if (OtherCable == nullptr) return ParallelFastScan(bits, captured, count, readFrom, readTo);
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
    for (void (*reset)() : CableTestResets()) reset();
}
