// SPDX-License-Identifier: MIT
// libusb-1.0's C API as far as programs that use libftdi1 call it on the device that
// libftdi1 opened, built as libusb-1.0.so.0 beside the stand-in libftdi1: descriptors,
// strings and bus position come from the simulated device. The bus itself holds nothing
// else, so listing and opening by libusb alone find no device, and transfers fail.
#include <libusb-1.0/libusb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/mpsse/usb_identity.h"

// Gives each entry point C linkage and default visibility, so the shared object exports it under
// its plain libusb name even when the build hides symbols by default.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one context that every libusb_init hands out. No function reads its contents, so it only
// needs a stable, non-null address.
libusb_context TheContext{};

// LAMERO_FTDI_TRACE=1 names each call on standard error, to see what a program asks.
void Trace(const char* call) {
    // The variable is read once, on the first traced call, and the answer is kept for the process,
    // so setting it later changes nothing.
    static const bool on = [] {
        const char* value = std::getenv("LAMERO_FTDI_TRACE");
        return value != nullptr && value[0] == '1';
    }();
    if (on) std::fprintf(stderr, "libusb stand-in: %s\n", call);
}

}  // namespace

EXPORT int libusb_init(libusb_context** ctx) {
    Trace("libusb_init");
    // A null ctx asks for the default context and gets no pointer back. Either way init can be
    // called any number of times, and libusb_exit has nothing to undo.
    if (ctx != nullptr) *ctx = &TheContext;
    return LIBUSB_SUCCESS;
}

EXPORT void libusb_exit(libusb_context*) {
    Trace("libusb_exit");
}

// Only the listed codes get their own name. Any other code, such as LIBUSB_ERROR_OVERFLOW from
// libusb_get_port_numbers or LIBUSB_ERROR_NO_MEM from listing, reads as LIBUSB_ERROR_OTHER.
EXPORT const char* libusb_error_name(int errcode) {
    switch (errcode) {
        case LIBUSB_SUCCESS:
            return "LIBUSB_SUCCESS";
        case LIBUSB_ERROR_IO:
            return "LIBUSB_ERROR_IO";
        case LIBUSB_ERROR_INVALID_PARAM:
            return "LIBUSB_ERROR_INVALID_PARAM";
        case LIBUSB_ERROR_ACCESS:
            return "LIBUSB_ERROR_ACCESS";
        case LIBUSB_ERROR_NO_DEVICE:
            return "LIBUSB_ERROR_NO_DEVICE";
        case LIBUSB_ERROR_NOT_FOUND:
            return "LIBUSB_ERROR_NOT_FOUND";
        case LIBUSB_ERROR_BUSY:
            return "LIBUSB_ERROR_BUSY";
        case LIBUSB_ERROR_TIMEOUT:
            return "LIBUSB_ERROR_TIMEOUT";
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return "LIBUSB_ERROR_NOT_SUPPORTED";
        default:
            return "LIBUSB_ERROR_OTHER";
    }
}

// Gives text for success and for the two failures this library returns most, no-device from
// opening and not-supported from transfers. Every other code reads "Other error".
EXPORT const char* libusb_strerror(int errcode) {
    switch (errcode) {
        case LIBUSB_SUCCESS:
            return "Success";
        case LIBUSB_ERROR_NO_DEVICE:
            return "No such device (it may have been disconnected)";
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return "Operation not supported or unimplemented on this platform";
        default:
            return "Other error";
    }
}

EXPORT ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list) {
    Trace("libusb_get_device_list");
    if (list == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    *list = static_cast<libusb_device**>(std::calloc(1, sizeof(libusb_device*)));
    // With list given, a failed calloc is the only failure, and the count is always 0.
    return *list != nullptr ? 0 : LIBUSB_ERROR_NO_MEM;
}

EXPORT void libusb_free_device_list(libusb_device** list, int) {
    Trace("libusb_free_device_list");
    // Pairs with the calloc in libusb_get_device_list. The unref flag is ignored because the list
    // holds no devices.
    std::free(list);
}

EXPORT libusb_device* libusb_get_device(libusb_device_handle* handle) {
    Trace("libusb_get_device");
    // Handles are the only route to the simulated device here, because listing yields none.
    return handle != nullptr ? handle->dev : nullptr;
}

EXPORT int libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc) {
    Trace("libusb_get_device_descriptor");
    if (dev == nullptr || desc == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
    std::memset(desc, 0, sizeof *desc);
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    // A maxPacket of 512 (set for the high-speed parts) reports USB 2.0 as 0x0200; a maxPacket of
    // 64 reports 0x0110.
    desc->bcdUSB = dev->id.maxPacket == 512 ? 0x0200 : 0x0110;
    desc->bMaxPacketSize0 = 64;
    desc->idVendor = dev->id.vid;
    desc->idProduct = dev->id.pid;
    desc->bcdDevice = dev->id.bcdDevice;
    // These string indices 1, 2 and 3 must match the cases in libusb_get_string_descriptor_ascii;
    // changing one means changing both.
    desc->iManufacturer = 1;
    desc->iProduct = 2;
    desc->iSerialNumber = 3;
    desc->bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

EXPORT int libusb_get_config_descriptor(libusb_device* dev, uint8_t,
                                        struct libusb_config_descriptor** config) {
    Trace("libusb_get_config_descriptor");
    (void)dev;
    // Leaves *config null on this failure, so there is nothing to free.
    if (config != nullptr) *config = nullptr;
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORT void libusb_free_config_descriptor(struct libusb_config_descriptor*) {
    Trace("libusb_free_config_descriptor");
}

EXPORT uint8_t libusb_get_bus_number(libusb_device* dev) {
    Trace("libusb_get_bus_number");
    // A null device gives bus 0 instead of an error, because the return value is the number itself
    // and has no room for an error code.
    return dev != nullptr ? dev->id.bus : 0;
}

EXPORT uint8_t libusb_get_device_address(libusb_device* dev) {
    Trace("libusb_get_device_address");
    return dev != nullptr ? dev->id.address : 0;
}

EXPORT int libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers,
                                   int port_numbers_len) {
    Trace("libusb_get_port_numbers");
    if (dev == nullptr || port_numbers == nullptr || port_numbers_len < 1) {
        // The device sits one hop from the root, so one slot is enough. A missing buffer, a zero
        // length or a null device is reported as overflow.
        return LIBUSB_ERROR_OVERFLOW;
    }
    port_numbers[0] = dev->id.port;
    return 1;
}

EXPORT int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t index,
                                              unsigned char* data, int length) {
    Trace("libusb_get_string_descriptor_ascii");
    // The length must leave room for at least the terminating NUL.
    if (handle == nullptr || data == nullptr || length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    const char* text = nullptr;
    // Index 0 (the language table) and every index above 3 are refused.
    switch (index) {
        case 1:
            text = handle->dev->id.manufacturer;
            break;
        case 2:
            text = handle->dev->id.product;
            break;
        case 3:
            text = handle->dev->id.serial;
            break;
        default:
            return LIBUSB_ERROR_INVALID_PARAM;
    }
    const int n = static_cast<int>(std::strlen(text));
    // Truncation keeps one byte for the terminator. For example, a 20-character text with length 8
    // copies 7 bytes and returns 7, and length 1 copies nothing and returns 0.
    const int copied = n < length - 1 ? n : length - 1;
    std::memcpy(data, text, static_cast<std::size_t>(copied));
    data[copied] = '\0';
    // The returned count does not include the terminator.
    return copied;
}

// Nothing on this bus can be opened or driven through libusb alone.
EXPORT int libusb_open(libusb_device*, libusb_device_handle** handle) {
    Trace("libusb_open");
    // Clears the output so the caller never sees a stale handle.
    if (handle != nullptr) *handle = nullptr;
    return LIBUSB_ERROR_NO_DEVICE;
}

EXPORT libusb_device_handle* libusb_open_device_with_vid_pid(libusb_context*, uint16_t, uint16_t) {
    Trace("libusb_open_device_with_vid_pid");
    return nullptr;
}

// Leaves any handle passed to it as it is; libusb_open never creates one.
EXPORT void libusb_close(libusb_device_handle*) {
    Trace("libusb_close");
}

// Claiming, releasing, alternate settings, reset and control transfers all report not-supported
// without looking at their arguments.
EXPORT int libusb_claim_interface(libusb_device_handle*, int) {
    Trace("libusb_claim_interface");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORT int libusb_release_interface(libusb_device_handle*, int) {
    Trace("libusb_release_interface");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORT int libusb_set_interface_alt_setting(libusb_device_handle*, int, int) {
    Trace("libusb_set_interface_alt_setting");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORT int libusb_reset_device(libusb_device_handle*) {
    Trace("libusb_reset_device");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORT int libusb_control_transfer(libusb_device_handle*, uint8_t, uint8_t, uint16_t, uint16_t,
                                   unsigned char*, uint16_t, unsigned int) {
    Trace("libusb_control_transfer");
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORT int libusb_bulk_transfer(libusb_device_handle*, unsigned char, unsigned char*, int,
                                int* actual_length, unsigned int) {
    Trace("libusb_bulk_transfer");
    // Reports zero bytes moved, so a caller that reads actual_length after the failure sees
    // nothing transferred.
    if (actual_length != nullptr) *actual_length = 0;
    return LIBUSB_ERROR_NOT_SUPPORTED;
}
