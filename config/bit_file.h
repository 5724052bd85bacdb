// SPDX-License-Identifier: MIT
// The .bit file as the FPGA vendor's bitstream generator writes it, read and checked
// before anything is shifted: its header fields, the part it was made for, its length.
//
//   00 09 <9 bytes> 00 01 'a' <len16> design name
//   'b' <len16> part   'c' <len16> date   'd' <len16> time   'e' <len32> bitstream
//
// Lengths are big-endian and count the bytes that follow (the strings end in a NUL).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BitFile {
    std::string design;  // "fft_top;UserID=0xFFFFFFFF", as the generator names it
    std::string part;    // "3s200ft256": the part and its package, without "xc"
    std::string date;
    std::string time;
    std::vector<std::uint8_t> data;  // the bitstream, first byte first
};

enum class BitFileProblem {
    None,
    Unreadable,  // the file cannot be opened or read
    Folder,      // the name is a folder's
    NotAFile,    // a device, a named pipe or a socket: read from, it could wait or never end
    TooLarge,    // longer than any .bit file for the XC3S200 can be
    NotBitFile,  // the header is not a .bit file's
    Cut,         // the file ends before the length its header announces
    WrongPart,   // made for another part than the board's XC3S200
    NoSyncWord,  // no configuration data: the sync word is missing from its start
};

// The configuration sync word, which the FPGA looks for bit by bit in what it is sent.
inline constexpr std::uint32_t SyncWord = 0xAA995566;

// The clock the FPGA's start-up sequence runs on, as the bitstream's COR sets it
// (bitgen's StartUpClk).
enum class StartupClock {
    Unknown,  // no COR write before the frames
    Cclk,     // the configuration clock: for a load from the flash
    UserClk,  // a clock from the design
    Jtag,     // TCK: for a load through JTAG
};
StartupClock BitStartupClock(const BitFile& file);

// The longest .bit file for the XC3S200: the fixed start, four header fields of at most
// 65535 bytes, field 'e' and the part's 1,047,616 configuration bits. Reads stop there.
inline constexpr std::size_t MaxBitFileBytes = 13 + 4 * (3 + 0xFFFF) + 5 + 1047616 / 8;

// Takes the whole file; on None, file holds its fields.
BitFileProblem ParseBitFile(const std::vector<std::uint8_t>& bytes, BitFile& file);
// Reads path, a regular file of at most MaxBitFileBytes, then as ParseBitFile.
BitFileProblem ReadBitFile(const std::string& path, BitFile& file);
// True when the part names the XC3S200 in one of its packages ("3s200ft256", "xc3s200pq208").
bool IsXc3s200Part(const std::string& part);
