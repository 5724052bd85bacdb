// SPDX-License-Identifier: MIT
// The simulated USB device as both stand-in libraries see it: the FTDI library makes the
// device and its handles, and the USB library answers questions about them. Plain data,
// so that two shared libraries can share it.
#pragma once

#include <cstdint>

namespace sim::mpsse {

struct UsbIdentity {
    std::uint16_t vid = 0x0403;
    std::uint16_t pid = 0x6010;
    std::uint16_t bcdDevice = 0x0700;  // the chip type, as FTDI's libraries read it
    std::uint8_t bus = 1;
    std::uint8_t address = 2;
    std::uint8_t port = 1;
    std::uint16_t maxPacket = 512;
    std::uint8_t channels = 2;
    char manufacturer[64] = "FTDI";
    char product[64] = "Dual RS232-HS";
    char serial[64] = "LMR0001";
};

}  // namespace sim::mpsse

// The stand-in USB library's opaque types, defined here for both stand-ins.
struct libusb_context {
    int unused;
};
struct libusb_device {
    sim::mpsse::UsbIdentity id;
};
struct libusb_device_handle {
    libusb_device* dev;
    int channel;                   // 0 = A
    unsigned char latencyMs = 16;  // the channel's latency timer
};
