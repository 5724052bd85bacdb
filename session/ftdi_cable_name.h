// SPDX-License-Identifier: MIT
// An FTDI cable as the command lines and the settings name it:
//
//   ftdi                                  the first device of the presets' kinds
//   ft2232 | ft232h | ft4232 | digilent_hs1 | digilent_hs2 | digilent_hs3
//   ftdi://VID:PID                        any FTDI chip by its USB ids (hexadecimal)
//
// each optionally followed by ?serial=S&interface=A&tck=HZ (any of them, in any order, each
// once): the serial number, the channel (A to D) and the TCK in hertz.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jtag/ftdi_transport.h"
#include "jtag/mpsse_cable.h"

struct FtdiCableName {
    std::string preset;  // the preset's name, "ftdi", or empty for ftdi://VID:PID
    FtdiTarget target;
    MpsseLayout layout;
    std::uint32_t tckHz = 0;  // 0: the chip's default
};

enum class FtdiNameParse { NotFtdi, Parsed, Malformed };

// The syntax, for the line a malformed name exits with.
inline constexpr std::string_view FtdiCableSyntax =
    "ftdi, ft2232, ft232h, ft4232, digilent_hs1, digilent_hs2, digilent_hs3 or "
    "ftdi://VID:PID, each optionally followed by ?serial=S&interface=A&tck=HZ";

// NotFtdi when text names no FTDI cable (another kind of cable may); Malformed, with what
// is wrong in error, when it starts as one but breaks the syntax.
FtdiNameParse ParseFtdiCableName(std::string_view text, FtdiCableName& name, std::string& error);
