// SPDX-License-Identifier: MIT
// FTDI cables by the names their users know, and what lamero needs of each: the USB ids,
// the channel that carries JTAG, and the pin layout of its MPSSE port.
//
// Every layout puts TCK on bit 0, TDI on bit 1, TDO on bit 2 (an input) and TMS on bit 3
// of the low byte, TMS starting high. Bits 8-15 are the high byte (ACBUS); it is written
// only when a layout drives one of its pins, as an FT4232H channel has no high byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::uint16_t FtdiVendorId = 0x0403;

struct FtdiPreset {
    std::string_view name;
    std::uint16_t vendorId;
    std::uint16_t productId;
    int channel;              // 0 for A, 1 for B, ...
    std::uint16_t value;      // initial pin levels, high byte in bits 8-15
    std::uint16_t direction;  // 1 = output
};

// The presets, the plain modules first.
std::span<const FtdiPreset> FtdiPresets();
// The preset called name, if any.
std::optional<FtdiPreset> FindFtdiPreset(std::string_view name);
// The layout a device without a preset gets: the four JTAG pins driven, every other pin
// left an input, so nothing on an unknown board is driven.
inline constexpr std::uint16_t GenericLayoutValue = 0x0008;
inline constexpr std::uint16_t GenericLayoutDirection = 0x000B;
