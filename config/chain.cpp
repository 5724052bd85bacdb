// SPDX-License-Identifier: MIT
#include "config/chain.h"

#include <algorithm>

#include "jtag/jtag.h"

namespace config {

namespace {

// Where the captures nobody reads go: a queued scan's capture is written when the cable
// delivers, so it must outlive the call that queued it.
std::uint8_t Discard[MaxXcfBits + 1];

void QueueInstruction(const Chain& chain, int fpga, int xcf, std::uint8_t* captured) {
    // The FPGA sits nearest TDO: its six bits go first.
    std::uint8_t out[14];
    IntToBits(out, fpga, 6);
    if (chain.xcf) IntToBits(out, xcf, 8, 6);
    ShiftIr(out, captured, chain.xcf ? 14 : 6);
}

void QueueXcf(const std::uint8_t* bits, std::uint8_t* captured, int count) {
    static std::uint8_t out[MaxXcfBits + 1];
    out[0] = 0;
    std::copy(bits, bits + count, out + 1);
    ShiftDr(out, captured, count + 1);
}

}  // namespace

bool IdentifyChain(Chain& chain) {
    chain = Chain{};
    // Test-Logic-Reset puts IDCODE in both devices: 32 bits each, the FPGA's first.
    // Ones shifted in show as a capture of all ones past the last device.
    std::uint8_t out[64];
    std::uint8_t cap[64];
    for (std::uint8_t& b : out) b = 1;
    TapReset();
    ShiftDr(out, cap, 64);
    if (!DeliverCaptures()) return false;
    const auto id = [&](int start) {
        return static_cast<std::uint32_t>(BitsToInt(cap, 32, start));
    };
    chain.fpga = (id(0) & IdcodeMask) == Xc3s200Idcode;
    if (!chain.fpga) {
        chain.other = true;
        return true;
    }
    if ((id(32) & IdcodeMask) == Xcf02sIdcode) {
        chain.xcf = true;
    } else if (id(32) != 0xFFFFFFFF) {
        chain.other = true;
    }
    return true;
}

void Instruct(const Chain& chain, int fpga, int xcf) {
    QueueInstruction(chain, fpga, xcf, Discard);
}

bool InstructAndCapture(const Chain& chain, int fpga, int xcf, std::uint8_t (&fpgaCapture)[6]) {
    std::uint8_t cap[14];
    QueueInstruction(chain, fpga, xcf, cap);
    if (!DeliverCaptures()) return false;
    std::copy(cap, cap + 6, fpgaCapture);
    return true;
}

bool InstructAndCaptureXcf(const Chain& chain, int fpga, int xcf, std::uint8_t (&xcfCapture)[8]) {
    std::uint8_t cap[14];
    QueueInstruction(chain, fpga, xcf, cap);
    if (!DeliverCaptures()) return false;
    std::copy(cap + 6, cap + 14, xcfCapture);
    return true;
}

void ShiftXcf(const std::uint8_t* bits, int count) {
    QueueXcf(bits, Discard, count);
}

bool ShiftXcfAndCapture(const std::uint8_t* bits, std::uint8_t* captured, int count) {
    static std::uint8_t cap[MaxXcfBits + 1];
    QueueXcf(bits, cap, count);
    if (!DeliverCaptures()) return false;
    std::copy(cap + 1, cap + 1 + count, captured);
    return true;
}

std::vector<std::uint8_t> Bits(std::uint32_t value, int count) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bits[static_cast<std::size_t>(i)] = (value >> i) & 1;
    return bits;
}

}  // namespace config
