// SPDX-License-Identifier: MIT
// The board's JTAG chain as configuration sees it: cable TDI -> XCF02S (when fitted) ->
// XC3S200 -> cable TDO. Instructions and data go to one device while the other sits in
// BYPASS; the helpers put each device's bits where the chain carries them. Internal to
// config/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace config {

// IDCODEs without their version bits (31-28).
inline constexpr std::uint32_t IdcodeMask = 0x0FFFFFFF;
inline constexpr std::uint32_t Xc3s200Idcode = 0x01414093;
inline constexpr std::uint32_t Xcf02sIdcode = 0x05045093;

// XC3S200 instructions (6 bits), from its BSDL file.
inline constexpr int FpgaCfgIn = 0x05;
inline constexpr int FpgaJprogram = 0x0B;
inline constexpr int FpgaJstart = 0x0C;
inline constexpr int FpgaBypass = 0x3F;
// XC3S200 instruction capture: bit 4 is INIT, bit 5 DONE.
inline constexpr int FpgaCaptureInit = 4;
inline constexpr int FpgaCaptureDone = 5;

// XCF02S instructions (8 bits), from its data sheet and BSDL file.
inline constexpr int XcfTestStatus = 0xE3;  // ISCTESTSTATUS: 8-bit status, bit 2 ready
inline constexpr int XcfIscEnable = 0xE8;   // 6-bit data
inline constexpr int XcfIscProgram = 0xEA;
inline constexpr int XcfAddressShift = 0xEB;  // 16-bit address
inline constexpr int XcfIscErase = 0xEC;
inline constexpr int XcfDataShift = 0xED;  // 4096-bit block
inline constexpr int XcfConfig = 0xEE;     // pulses the FPGA's PROG: it loads from the flash
inline constexpr int XcfRead = 0xEF;       // 4096-bit block read back
inline constexpr int XcfIscDisable = 0xF0;
inline constexpr int XcfBypass = 0xFF;
// XCF02S instruction capture: bit 4 set while the flash is write-protected.
inline constexpr int XcfCaptureWriteProtected = 4;

// The XCF02S: 2 Mbit in blocks of 4096 bits, each at an address 32 above the last.
inline constexpr int XcfBlockBits = 4096;
inline constexpr std::size_t XcfBlockBytes = XcfBlockBits / 8;
inline constexpr std::size_t XcfBytes = 2 * 1024 * 1024 / 8;
inline constexpr std::uint32_t XcfBlockAddressStep = 32;

struct Chain {
    bool fpga = false;   // an XC3S200 nearest TDO
    bool xcf = false;    // an XCF02S behind it
    bool other = false;  // a device that is neither: configuration does not touch the chain
};

// Resets the TAP and reads the IDCODEs that Test-Logic-Reset selects in every device.
// False when the cable failed.
bool IdentifyChain(Chain& chain);

// One instruction scan: fpga into the FPGA, xcf into the XCF when fitted. Queued only.
void Instruct(const Chain& chain, int fpga, int xcf);
// The same, delivered, with the FPGA's 6-bit capture in fpgaCapture. False when the
// cable failed.
bool InstructAndCapture(const Chain& chain, int fpga, int xcf, std::uint8_t (&fpgaCapture)[6]);
// The same, with the XCF's 8-bit capture in xcfCapture (the chain has the XCF).
bool InstructAndCaptureXcf(const Chain& chain, int fpga, int xcf, std::uint8_t (&xcfCapture)[8]);

// The longest data scan the flash makes: a 4096-bit block and the FPGA's bypass bit.
inline constexpr int MaxXcfBits = 4096;
// A data scan of the XCF's register with the FPGA in BYPASS: the FPGA's bypass bit goes
// first (it ends nearest TDO), then bits[0..count-1]. Queued only.
void ShiftXcf(const std::uint8_t* bits, int count);
// The same, delivered, with the XCF's bits in captured[0..count-1]. False when the cable
// failed.
bool ShiftXcfAndCapture(const std::uint8_t* bits, std::uint8_t* captured, int count);

// Bit i of value, i < count, into vector[i]: least significant bit first.
std::vector<std::uint8_t> Bits(std::uint32_t value, int count);

}  // namespace config
