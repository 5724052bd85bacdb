// SPDX-License-Identifier: MIT
#include "session/ftdi_devices.h"

#include <cstdio>

#include "jtag/ftdi_presets.h"

namespace {

// Lists the attached FTDI devices through a new transport and pairs each with the presets whose
// USB ids it matches. It then builds the texts the lists show: a label per device and the --cable
// name that reopens it, which FtdiDeviceListText joins one line per device using the first
// matching preset.
std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

FtdiFailure ListFtdiDevices(std::vector<AttachedFtdiDevice>& devices, std::string& why) {
    // Cleared first, so devices is empty whenever the listing fails.
    devices.clear();
    std::vector<FtdiDeviceInfo> found;
    const FtdiFailure failure = MakeFtdiTransport()->List(found, why);
    if (failure != FtdiFailure::None) return failure;
    for (const FtdiDeviceInfo& device : found) {
        AttachedFtdiDevice attached{device, {}};
        for (const FtdiPreset& preset : FtdiPresets()) {
            if (preset.vendorId == device.vendorId && preset.productId == device.productId)
                attached.presets.emplace_back(preset.name);
        }
        devices.push_back(attached);
    }
    return FtdiFailure::None;
}

std::string FtdiCableNameFor(const FtdiDeviceInfo& device, const std::string& preset) {
    std::string name =
        preset.empty() ? "ftdi://" + Hex4(device.vendorId) + ":" + Hex4(device.productId) : preset;
    // A serial with '&' or '?' could not be written back into the name.
    if (!device.serial.empty() && device.serial.find_first_of("&?") == std::string::npos)
        name += "?serial=" + device.serial;
    return name;
}

std::string FtdiDeviceLabel(const FtdiDeviceInfo& device) {
    return Hex4(device.vendorId) + ":" + Hex4(device.productId) + "  " +
           Quoted(device.description) + "  serial " + Quoted(device.serial) + "  " +
           std::to_string(device.channels) + (device.channels == 1 ? " channel" : " channels");
}

std::string FtdiDeviceListText(const std::vector<AttachedFtdiDevice>& devices) {
    std::string text;
    for (const AttachedFtdiDevice& attached : devices) {
        const std::string preset = attached.presets.empty() ? "" : attached.presets.front();
        text += FtdiDeviceLabel(attached.device) + "  --cable " +
                FtdiCableNameFor(attached.device, preset) + "\n";
    }
    return text;
}
