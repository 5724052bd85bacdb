// SPDX-License-Identifier: MIT
// The USB side of an FTDI cable: one channel of a chip opened in MPSSE mode, written to and
// read from. libftdi1 carries it on Linux, FTDI's D2XX library on Windows; tests put a
// recording transport in their place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What ended an FTDI cable, for the message that says what to fix.
enum class FtdiFailure {
    None,
    NoDriver,          // the USB library or the vendor's driver is not installed
    NoDevice,          // no device with the ids, serial and channel asked for
    Busy,              // another program (or a kernel driver) holds the channel
    PermissionDenied,  // the user may not open the device (Linux: the udev rule)
    NoMpsse,           // the chip has no MPSSE engine (FT232R, FT230X, ...)
    Lost,              // a USB call failed or went unanswered: the cable was pulled
    TckTooFast,        // the TCK asked for is faster than the design follows
    NotSynchronised,   // the engine did not echo the bad command as an MPSSE engine does
};

// The chips as the USB libraries report them. Ft2232D is the full-speed FT2232C/D.
enum class FtdiChip { Unknown, Am, Bm, R, X, Ft2232D, Ft2232H, Ft4232H, Ft232H };

// True for the chips with an MPSSE engine on the channel lamero opens.
bool HasMpsse(FtdiChip chip);
// True for the high-speed chips: a 60 MHz engine clock, divide-by-5, adaptive and
// three-phase clocking.
bool IsHighSpeed(FtdiChip chip);
// The chip's name as FTDI prints it ("FT232R").
const char* FtdiChipName(FtdiChip chip);

// Which device and channel to open. vendorId 0: the first device with an MPSSE channel.
struct FtdiTarget {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string serial;  // empty: any
    int channel = 0;     // 0 for A, 1 for B, ...
};

// One attached device, as the device list shows it.
struct FtdiDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string description;
    std::string serial;
    int channels = 1;
};

// Bound on every USB call: an unplugged or stuck cable fails within it.
inline constexpr int FtdiUsbTimeoutMs = 1000;

class FtdiTransport {
  public:
    virtual ~FtdiTransport() = default;
    // Opens the channel, resets it and puts it in MPSSE mode; chip tells which chip it is.
    // On failure why holds the library's reason.
    virtual FtdiFailure Open(const FtdiTarget& target, FtdiChip& chip, std::string& why) = 0;
    // Writes every byte, within the bound.
    virtual FtdiFailure Write(const std::uint8_t* bytes, std::size_t count, std::string& why) = 0;
    // Reads exactly count bytes, however they trickle, within timeoutMs.
    virtual FtdiFailure Read(std::uint8_t* bytes, std::size_t count, int timeoutMs,
                             std::string& why) = 0;
    // Leaves MPSSE mode (the pins go back to inputs) and closes the device.
    virtual void Close() = 0;
    // The attached FTDI devices.
    virtual FtdiFailure List(std::vector<FtdiDeviceInfo>& devices, std::string& why) = 0;
};

// The system's transport: libftdi1 on Linux, ftd2xx.dll on Windows.
std::unique_ptr<FtdiTransport> MakeFtdiTransport();
