// SPDX-License-Identifier: MIT
// The FTDI devices attached now, for lamero-capture's --list-cables and the window's cable
// choice, each with the --cable name that opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jtag/ftdi_transport.h"

struct AttachedFtdiDevice {
    FtdiDeviceInfo device;
    // The presets that fit its USB ids, the plain module's first; empty for other ids.
    std::vector<std::string> presets;
};

// The attached devices; on failure why holds the library's reason.
FtdiFailure ListFtdiDevices(std::vector<AttachedFtdiDevice>& devices, std::string& why);
// The name that opens device as --cable takes it: preset (or ftdi://VID:PID when empty)
// with the serial number when it has one.
std::string FtdiCableNameFor(const FtdiDeviceInfo& device, const std::string& preset);
// A device as the lists show it: VID:PID, description, serial and channels.
std::string FtdiDeviceLabel(const FtdiDeviceInfo& device);
// One line a device: VID:PID, description, serial, channels and the --cable name.
std::string FtdiDeviceListText(const std::vector<AttachedFtdiDevice>& devices);
