// SPDX-License-Identifier: MIT
// lamero-capture's --configure and --flash: the .bit file checked before the board is
// touched, the configuration on the opened board with its progress on standard error,
// and one line that says how it ended.
#pragma once

#include <string>

#include "capture/capture.h"
#include "config/bit_file.h"
#include "session/board_cable.h"

// Reads and checks options.bitFile; false with the line said on io.err.
bool CheckBitFileForCapture(const CaptureOptions& options, const CaptureIo& io, BitFile& file);

enum class Configured { Done, Failed, Stopped };

// Configures the board opened on cable. A stop request (Ctrl-C) cancels at the next point where the
// board is in a known state.
Configured ConfigureForCapture(const CaptureOptions& options, const CaptureIo& io,
                               const BoardCable& cable, const BitFile& file);
