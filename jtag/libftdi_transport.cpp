// SPDX-License-Identifier: MIT
// The FTDI transport on Linux: libftdi1 over libusb. libftdi detaches the kernel's serial
// driver from the channel it opens and gives it back when the channel is closed.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>

#include "jtag/ftdi_presets.h"
#include "jtag/ftdi_transport.h"

namespace {

// Maps libftdi's chip type to FtdiChip. TYPE_2232C is reported as the FT2232D, and any type not
// listed here, including a newer one, gives Unknown.
FtdiChip ChipOf(int type) {
    switch (type) {
        case TYPE_AM:
            return FtdiChip::Am;
        case TYPE_BM:
            return FtdiChip::Bm;
        case TYPE_2232C:
            return FtdiChip::Ft2232D;
        case TYPE_R:
            return FtdiChip::R;
        case TYPE_2232H:
            return FtdiChip::Ft2232H;
        case TYPE_4232H:
            return FtdiChip::Ft4232H;
        case TYPE_232H:
            return FtdiChip::Ft232H;
        case TYPE_230X:
            return FtdiChip::X;
        default:
            return FtdiChip::Unknown;
    }
}

// The channels of a chip, from the device release number FTDI gives each chip.
int ChannelsOf(std::uint16_t bcdDevice) {
    // The high byte of bcdDevice picks the count. For example, 0x0700 gives 0x07 and so 2
    // channels. Any release byte not listed here counts as a single channel.
    switch (bcdDevice >> 8) {
        case 0x05:  // FT2232C/D
        case 0x07:  // FT2232H
            return 2;
        case 0x08:  // FT4232H
            return 4;
        default:
            return 1;
    }
}

// Holds at most one libftdi context at a time. opened_ records whether a USB device is open on it,
// so that Close knows whether to reset the bit mode and close the device before it frees the
// context.
class LibftdiTransport final : public FtdiTransport {
  public:
    ~LibftdiTransport() override { Close(); }

    FtdiFailure Open(const FtdiTarget& target, FtdiChip& chip, std::string& why) override {
        // Freeing any earlier context first lets Open be called again on the same transport
        // without leaking the old context or leaving its device open.
        Close();
        context_ = ftdi_new();
        if (context_ == nullptr) {
            why = "ftdi_new: out of memory or libusb_init failed";
            return FtdiFailure::NoDriver;
        }
        // Channels 0 to 3 become interfaces A to D. The range is checked before the cast, so no
        // number outside libftdi's interfaces ever reaches ftdi_set_interface.
        if (target.channel < 0 || target.channel > 3 ||
            ftdi_set_interface(context_,
                               static_cast<ftdi_interface>(INTERFACE_A + target.channel)) < 0) {
            why = "ftdi_set_interface: no channel " + std::string(1, char('A' + target.channel));
            Close();
            return FtdiFailure::NoDevice;
        }
        context_->usb_read_timeout = FtdiUsbTimeoutMs;
        context_->usb_write_timeout = FtdiUsbTimeoutMs;
        // An empty serial is passed as null, so the first device with the matching IDs is taken
        // whatever its serial number.
        const char* serial = target.serial.empty() ? nullptr : target.serial.c_str();
        // -3 is the code the preset search keeps going on. A search that tries nothing at all
        // therefore ends as NoDevice.
        int result = -3;
        if (target.vendorId != 0) {
            result = ftdi_usb_open_desc_index(context_, target.vendorId, target.productId, nullptr,
                                              serial, 0);
        } else {
            // The first device of the presets' kinds, in their order.
            std::uint16_t tried[8] = {};
            int triedCount = 0;
            for (const FtdiPreset& preset : FtdiPresets()) {
                // A product ID that was already tried is skipped, so several presets that share
                // one chip kind cost only one open attempt.
                if (std::find(tried, tried + triedCount, preset.productId) != tried + triedCount)
                    continue;
                tried[triedCount++] = preset.productId;
                result = ftdi_usb_open_desc_index(context_, preset.vendorId, preset.productId,
                                                  nullptr, serial, 0);
                // Any result other than -3 ends the search, whether it is success or another
                // error. That error is then reported rather than hidden by later presets.
                if (result != -3) break;
            }
        }
        if (result < 0) {
            why = std::string("ftdi_usb_open_desc_index: ") + ftdi_get_error_string(context_);
            // -5 becomes Busy, -4 and -8 become PermissionDenied, and every other error becomes
            // NoDevice.
            const FtdiFailure failure = result == -5 ? FtdiFailure::Busy
                                        : result == -4 || result == -8
                                            ? FtdiFailure::PermissionDenied
                                            : FtdiFailure::NoDevice;
            Close();
            return failure;
        }
        // Set before the chip check, so a non-MPSSE chip stays open until Close. The caller can
        // then name the refused chip and close it.
        opened_ = true;
        chip = ChipOf(context_->type);
        if (!HasMpsse(chip)) return FtdiFailure::None;  // the cable names the chip it refuses
        // The order matters. After the reset and the flush of both buffers, the latency timer is
        // set to 1, then the bit mode is cleared before MPSSE is entered, so the engine starts
        // from a known mode.
        if (ftdi_usb_reset(context_) < 0 || ftdi_tcioflush(context_) < 0 ||
            ftdi_set_latency_timer(context_, 1) < 0 ||
            ftdi_set_bitmode(context_, 0, BITMODE_RESET) < 0 ||
            ftdi_set_bitmode(context_, 0, BITMODE_MPSSE) < 0) {
            why = std::string("setting up the channel: ") + ftdi_get_error_string(context_);
            Close();
            return FtdiFailure::Lost;
        }
        return FtdiFailure::None;
    }

    FtdiFailure Write(const std::uint8_t* bytes, std::size_t count, std::string& why) override {
        while (count > 0) {
            // Each call carries at most 1 << 20 bytes, which keeps the count within int. For
            // example, 2.5 MiB takes at least three calls.
            const int chunk = static_cast<int>(std::min<std::size_t>(count, 1 << 20));
            const int written = ftdi_write_data(context_, bytes, chunk);
            // A call that writes nothing counts as lost. Without this, the loop would spin forever
            // on a device that stops accepting data.
            if (written <= 0) {
                why = std::string("ftdi_write_data: ") +
                      (written < 0 ? ftdi_get_error_string(context_) : "nothing written");
                return FtdiFailure::Lost;
            }
            bytes += written;
            count -= static_cast<std::size_t>(written);
        }
        return FtdiFailure::None;
    }

    FtdiFailure Read(std::uint8_t* bytes, std::size_t count, int timeoutMs,
                     std::string& why) override {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (count > 0) {
            // A read may return fewer bytes than asked, or none, so the loop keeps polling. The
            // deadline is checked only after a read that leaves bytes missing, so a timeoutMs of 0
            // still makes one attempt.
            const int got = ftdi_read_data(context_, bytes, static_cast<int>(count));
            if (got < 0) {
                why = std::string("ftdi_read_data: ") + ftdi_get_error_string(context_);
                return FtdiFailure::Lost;
            }
            bytes += got;
            count -= static_cast<std::size_t>(got);
            if (count > 0 && std::chrono::steady_clock::now() > deadline) {
                why = "ftdi_read_data: " + std::to_string(count) + " bytes still missing after " +
                      std::to_string(timeoutMs) + " ms";
                return FtdiFailure::Lost;
            }
        }
        return FtdiFailure::None;
    }

    void Close() override {
        // Close can be called any number of times. Leaving MPSSE mode before the device closes
        // returns the channel to its reset bit mode.
        if (context_ == nullptr) return;
        if (opened_) {
            ftdi_set_bitmode(context_, 0, BITMODE_RESET);
            ftdi_usb_close(context_);
        }
        ftdi_free(context_);
        context_ = nullptr;
        opened_ = false;
    }

    FtdiFailure List(std::vector<FtdiDeviceInfo>& devices, std::string& why) override {
        devices.clear();
        // List uses a context of its own, so it leaves context_ and any channel opened on it
        // untouched.
        ftdi_context* context = ftdi_new();
        if (context == nullptr) {
            why = "ftdi_new: out of memory or libusb_init failed";
            return FtdiFailure::NoDriver;
        }
        ftdi_device_list* list = nullptr;
        if (ftdi_usb_find_all(context, &list, 0, 0) < 0) {
            why = std::string("ftdi_usb_find_all: ") + ftdi_get_error_string(context);
            ftdi_free(context);
            return FtdiFailure::NoDevice;
        }
        for (ftdi_device_list* at = list; at != nullptr; at = at->next) {
            FtdiDeviceInfo info;
            libusb_device_descriptor descriptor{};
            // If the descriptor cannot be read, the IDs and channel count keep their defaults, but
            // the device is still listed.
            if (libusb_get_device_descriptor(at->dev, &descriptor) == 0) {
                info.vendorId = descriptor.idVendor;
                info.productId = descriptor.idProduct;
                info.channels = ChannelsOf(descriptor.bcdDevice);
            }
            // The strings need the device opened: without the udev rule they stay empty.
            char description[128] = {};
            char serial[128] = {};
            if (ftdi_usb_get_strings(context, at->dev, nullptr, 0, description, sizeof description,
                                     serial, sizeof serial) == 0) {
                info.description = description;
                info.serial = serial;
            }
            devices.push_back(info);
        }
        ftdi_list_free(&list);
        ftdi_free(context);
        return FtdiFailure::None;
    }

  private:
    ftdi_context* context_ = nullptr;
    bool opened_ = false;
};

}  // namespace

// The factory for this platform's transport. Each call gives a fresh transport with no context.
std::unique_ptr<FtdiTransport> MakeFtdiTransport() {
    return std::make_unique<LibftdiTransport>();
}
