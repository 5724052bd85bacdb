// SPDX-License-Identifier: MIT
// The board options that lamero and lamero-capture share (--simulate, --cable, --parport,
// --port, --port-base): their checks and their messages, the program name and "Try
// --help" left out.
#pragma once

#include <cstdint>
#include <string>

#include "session/board_description.h"

// The simulated board's model for a --simulate that names none.
std::string DefaultModel();
// One line per model of the simulated board: "  NAME  DESCRIPTION\n", names padded to 14.
std::string ModelList();
// True when the simulated board knows the model (parameterised names included).
bool IsModel(const std::string& name);
// For a --simulate naming no model: the message, followed by the list of models.
std::string UnknownModelText(const std::string& name);

// --cable xvc://HOST[:PORT] or an FTDI cable's name into board (the last one given wins);
// false with the message, and for a malformed FTDI name its syntax, in error.
bool ParseCableOption(const std::string& value, BoardDescription& board, std::string& error);
// --port 0x378|0x278|0x3BC (hex with its 0x) into board; false with the message in error.
bool ParsePortOption(const std::string& value, BoardDescription& board, std::string& error);
// Linux names a printer port at any address by its ppdev device (--parport); Windows by
// its base (--port-base).
#if defined(_WIN32)
inline constexpr bool TakesParportDevice = false;
#else
inline constexpr bool TakesParportDevice = true;
#endif
inline constexpr bool TakesPortBase = !TakesParportDevice;
// --port-base 0xHHHH (hex with its 0x, the three registers within the I/O space) into
// board; false with the message in error.
bool ParsePortBaseOption(const std::string& value, BoardDescription& board, std::string& error);
// --parport with no device.
inline constexpr const char* ParportNeedsDeviceText =
    "--parport needs a device, e.g. /dev/parport0";
// The options that do not go together, the first such pair's message; empty when none.
std::string BoardOptionsConflict(const BoardDescription& board);
