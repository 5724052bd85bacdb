// SPDX-License-Identifier: MIT
#include "jtag/ftdi_presets.h"

namespace {

// The Digilent layouts are those of OpenOCD's interface/ftdi files for the same cables:
// HS1 drives ADBUS7 high (its buffer enable); HS2 drives ADBUS5-7 high (ADBUS5 enables the
// TMS buffer) and ACBUS5/6 low (TMS from TMS, TDO from TDO); HS3 drives ADBUS7 and
// ACBUS5 high and ACBUS4 low (the buffers' active-low enable).
constexpr FtdiPreset Presets[] = {
    {"ft2232", FtdiVendorId, 0x6010, 0, GenericLayoutValue, GenericLayoutDirection},
    {"ft232h", FtdiVendorId, 0x6014, 0, GenericLayoutValue, GenericLayoutDirection},
    {"ft4232", FtdiVendorId, 0x6011, 0, GenericLayoutValue, GenericLayoutDirection},
    {"digilent_hs1", FtdiVendorId, 0x6010, 0, 0x0088, 0x008B},
    {"digilent_hs2", FtdiVendorId, 0x6014, 0, 0x00E8, 0x60EB},
    {"digilent_hs3", FtdiVendorId, 0x6014, 0, 0x2088, 0x308B},
};

}  // namespace

std::span<const FtdiPreset> FtdiPresets() {
    return Presets;
}

std::optional<FtdiPreset> FindFtdiPreset(std::string_view name) {
    for (const FtdiPreset& preset : Presets)
        if (preset.name == name) return preset;
    return std::nullopt;
}
