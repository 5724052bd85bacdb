// SPDX-License-Identifier: MIT
// Test bitstreams for the XC3S200: well-formed .bit files (header fields, packets, CRC,
// the frame data length of the part) and broken ones, for the tests and for trying
// lamero and outside tools on the simulated boards. The frames hold no real design:
// their first eight bytes carry the design's name (the mark the simulated FPGA reads),
// the rest is a fixed pseudo-random fill.
//
// Written on its own from the configuration guide's tables; it shares no code with
// the simulated FPGA that checks what it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testbit {

enum class Flaw {
    None,
    BadCrc,       // the CRC check word after the frames is off by one bit
    WrongDevice,  // an XC3S400 bitstream: header part name, IDCODE and frame length
    Cut,          // the file ends halfway through the data its header announces
};

enum class StartupClock {
    Jtag,  // bitgen StartUpClk:JtagClk, for loading over JTAG
    Cclk,  // StartUpClk:Cclk, for the FPGA loading itself from the flash
};

struct BitOptions {
    std::string design = "fft_top";  // the mark; at most 8 bytes go into the frames
    StartupClock startup = StartupClock::Jtag;
    Flaw flaw = Flaw::None;
};

// The XC3S200's configuration data length: 1,047,616 bits.
inline constexpr std::size_t kXc3s200Bytes = 130952;

// The configuration data alone, as it goes into CFG_IN or the flash (first bit: the
// most significant bit of the first byte); for Flaw::Cut its first half.
std::vector<std::uint8_t> MakeBitstream(const BitOptions& options);
// A whole .bit file: header fields a (design name), b (part), c (date), d (time) and e
// (data length), then the data.
std::vector<std::uint8_t> MakeBitFile(const BitOptions& options);

}  // namespace testbit
