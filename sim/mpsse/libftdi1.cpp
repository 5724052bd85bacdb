// SPDX-License-Identifier: MIT
// libftdi1's C API (Debian's header) over the simulated FTDI device, built as
// libftdi1.so.2 so that the dynamic loader's search path puts it under any program that
// uses libftdi1. Return values and error texts are libftdi1's own.
#include <libftdi1/ftdi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "sim/mpsse/ftdi_standin.h"
#include "sim/mpsse/usb_device.h"

using sim::mpsse::Engine;
using sim::mpsse::TheDevice;
using sim::mpsse::UsbDevice;

// C names with default visibility, so the dynamic loader resolves the program's libftdi1 calls to
// these.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Every context's usb_ctx points to this one object.
libusb_context TheUsbContext{};

// Only the pointer is kept, so the text must outlive the context; string literals do. A null
// context still gets the code back.
int Fail(ftdi_context* ftdi, int code, const char* text) {
    if (ftdi != nullptr) ftdi->error_str = text;
    return code;
}

// Used when vendor and product are both 0: only vendor 0x0403 with one of these five product ids
// counts as an FTDI device.
bool KnownFtdiProduct(std::uint16_t vid, std::uint16_t pid) {
    return vid == 0x0403 &&
           (pid == 0x6001 || pid == 0x6010 || pid == 0x6011 || pid == 0x6014 || pid == 0x6015);
}

// A device whose board was pulled out is gone from the bus.
bool Matches(const UsbDevice& device, int vendor, int product) {
    if (device.Unplugged()) return false;
    const auto& id = device.Config().id;
    // 0:0 matches any known FTDI product; otherwise both ids must equal the device's exactly.
    if (vendor == 0 && product == 0) return KnownFtdiProduct(id.vid, id.pid);
    return id.vid == vendor && id.pid == product;
}

// The FT2232H and any part not named here fall to the default.
ftdi_chip_type ChipType(sim::mpsse::Part part) {
    switch (part) {
        case sim::mpsse::Part::Ft2232D:
            return TYPE_2232C;
        case sim::mpsse::Part::Ft4232H:
            return TYPE_4232H;
        case sim::mpsse::Part::Ft232H:
            return TYPE_232H;
        case sim::mpsse::Part::Ft232R:
            return TYPE_R;
        default:
            return TYPE_2232H;
    }
}

// The open device of a context and its channel's engine (null without MPSSE).
struct Opened {
    UsbDevice* device = nullptr;
    Engine* engine = nullptr;
};

// A context with no usb_dev yields both pointers null, which callers report as "USB device
// unavailable". The channel comes from the open handle, not from the context's interface field.
Opened OpenedOf(ftdi_context* ftdi) {
    Opened o;
    if (ftdi == nullptr || ftdi->usb_dev == nullptr) return o;
    o.device = TheDevice();
    if (o.device != nullptr) o.engine = o.device->Channel(ftdi->usb_dev->channel);
    return o;
}

// Channel 1 (B) gives interface 1, index 2, in_ep 0x04 and out_ep 0x83. ftdi_set_interface
// compares index with channel + 1 to tell whether the channel would change.
void SetEndpoints(ftdi_context* ftdi, int channel) {
    ftdi->interface = channel;
    ftdi->index = channel + 1;
    ftdi->in_ep = 0x02 + 2 * channel;
    ftdi->out_ep = 0x81 + 2 * channel;
}

}  // namespace

EXPORT int ftdi_init(struct ftdi_context* ftdi) {
    if (ftdi == nullptr) return -1;
    // Clears every field, usb_dev and error_str included, before the defaults below are set.
    std::memset(ftdi, 0, sizeof *ftdi);
    ftdi->usb_ctx = &TheUsbContext;
    ftdi->usb_read_timeout = 5000;
    ftdi->usb_write_timeout = 5000;
    // Type, packet size and baud rate keep these values until ftdi_usb_open_dev sets them from the
    // device.
    ftdi->type = TYPE_BM;
    ftdi->baudrate = -1;
    ftdi->readbuffer_chunksize = 4096;
    ftdi->writebuffer_chunksize = 4096;
    ftdi->max_packet_size = 0;
    SetEndpoints(ftdi, 0);
    ftdi->bitbang_mode = 1;
    ftdi->module_detach_mode = AUTO_DETACH_SIO_MODULE;
    return 0;
}

EXPORT struct ftdi_context* ftdi_new(void) {
    // On allocation failure, null is returned and init is skipped.
    auto* ftdi = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
    if (ftdi != nullptr) ftdi_init(ftdi);
    return ftdi;
}

EXPORT int ftdi_set_interface(struct ftdi_context* ftdi, enum ftdi_interface interface) {
    if (ftdi == nullptr) return -2;
    int channel;
    // INTERFACE_ANY is taken as A. B, C and D follow A in libftdi1's enum, so subtracting 1 gives
    // channels 1 to 3.
    switch (interface) {
        case INTERFACE_ANY:
        case INTERFACE_A:
            channel = 0;
            break;
        case INTERFACE_B:
        case INTERFACE_C:
        case INTERFACE_D:
            channel = static_cast<int>(interface) - 1;
            break;
        default:
            return Fail(ftdi, -1, "Unknown interface");
    }
    // Naming the channel already open is allowed; a different one is refused once a device is
    // open.
    if (ftdi->usb_dev != nullptr && ftdi->index != channel + 1) {
        return Fail(ftdi, -3, "Interface can not be changed on an already open device");
    }
    SetEndpoints(ftdi, channel);
    return 0;
}

// Declared ahead because ftdi_deinit, just below, closes the device before this function's
// definition appears.
EXPORT int ftdi_usb_close(struct ftdi_context* ftdi);

EXPORT void ftdi_deinit(struct ftdi_context* ftdi) {
    if (ftdi == nullptr) return;
    // Closing writes the channel's stats and frees the handle; the context's memory stays with the
    // caller.
    ftdi_usb_close(ftdi);
}

EXPORT void ftdi_free(struct ftdi_context* ftdi) {
    ftdi_deinit(ftdi);
    // ftdi_deinit returns at once for null and free(nullptr) does nothing, so a null context is
    // accepted.
    std::free(ftdi);
}

EXPORT void ftdi_set_usbdev(struct ftdi_context* ftdi, struct libusb_device_handle* usbdev) {
    // Replaces the handle pointer without closing the one already held.
    if (ftdi != nullptr) ftdi->usb_dev = usbdev;
}

EXPORT struct ftdi_version_info ftdi_get_library_version(void) {
    return {1, 5, 0, "1.5", "lamero simulated device"};
}

EXPORT int ftdi_usb_find_all(struct ftdi_context* ftdi, struct ftdi_device_list** devlist,
                             int vendor, int product) {
    // -1 when there is nowhere to put the list, -3 when the node cannot be allocated.
    if (devlist == nullptr) return Fail(ftdi, -1, "out of memory");
    *devlist = nullptr;
    UsbDevice* device = TheDevice();
    // No match is not an error: the result is 0 devices and an empty list.
    if (device == nullptr || !Matches(*device, vendor, product)) return 0;
    // The list holds at most one device. The zeroed node has no next, so 1 is returned and
    // ftdi_list_free stops after it.
    auto* node = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
    if (node == nullptr) return Fail(ftdi, -3, "out of memory");
    node->dev = device->Usb();
    *devlist = node;
    return 1;
}

EXPORT void ftdi_list_free(struct ftdi_device_list** devlist) {
    if (devlist == nullptr) return;
    // next is read before the node is freed.
    for (ftdi_device_list* node = *devlist; node != nullptr;) {
        ftdi_device_list* next = node->next;
        std::free(node);
        node = next;
    }
    *devlist = nullptr;
}

EXPORT void ftdi_list_free2(struct ftdi_device_list* devlist) {
    // The list pointer is copied into the parameter, so ftdi_list_free nulls that copy and not the
    // caller's own pointer.
    ftdi_list_free(&devlist);
}

namespace {

// Truncates to length - 1 characters and always terminates. A null buffer, or a length of 0 or
// less, is left untouched.
void CopyOut(char* out, int length, const char* text) {
    if (out == nullptr || length <= 0) return;
    std::snprintf(out, static_cast<std::size_t>(length), "%s", text);
}

}  // namespace

EXPORT int ftdi_usb_get_strings2(struct ftdi_context* ftdi, struct libusb_device* dev,
                                 char* manufacturer, int mnf_len, char* description, int desc_len,
                                 char* serial, int serial_len) {
    if (ftdi == nullptr || dev == nullptr) return -1;
    UsbDevice* device = TheDevice();
    // Only the simulated device's own libusb_device is known; any other gets the same failure as a
    // refused libusb_open.
    if (device == nullptr || dev != device->Usb()) {
        return Fail(ftdi, -4, "libusb_open() failed");
    }
    if (device->Config().fault == sim::mpsse::DeviceConfig::Fault::Access) {
        return Fail(ftdi, -4, "libusb_open() failed");
    }
    // These are the whole device's strings, without the channel letter the D2XX side appends.
    CopyOut(manufacturer, mnf_len, dev->id.manufacturer);
    CopyOut(description, desc_len, dev->id.product);
    CopyOut(serial, serial_len, dev->id.serial);
    return 0;
}

EXPORT int ftdi_usb_get_strings(struct ftdi_context* ftdi, struct libusb_device* dev,
                                char* manufacturer, int mnf_len, char* description, int desc_len,
                                char* serial, int serial_len) {
    return ftdi_usb_get_strings2(ftdi, dev, manufacturer, mnf_len, description, desc_len, serial,
                                 serial_len);
}

EXPORT int ftdi_usb_open_dev(struct ftdi_context* ftdi, struct libusb_device* dev) {
    if (ftdi == nullptr) return -8;
    UsbDevice* device = TheDevice();
    // The check order decides which error wins: an unknown device gives -3, an Access fault or
    // unplugged board -4, and a Busy fault or an interface past the channel count -5. For a
    // single-channel FT232H, interface B (1) fails 1 >= 1 and gives -5.
    if (device == nullptr || dev != device->Usb()) return Fail(ftdi, -3, "device not found");
    const sim::mpsse::DeviceConfig& config = device->Config();
    if (config.fault == sim::mpsse::DeviceConfig::Fault::Access || device->Unplugged()) {
        return Fail(ftdi, -4, "libusb_open() failed");
    }
    if (config.fault == sim::mpsse::DeviceConfig::Fault::Busy ||
        ftdi->interface >= dev->id.channels) {
        return Fail(ftdi, -5,
                    "unable to claim usb device. Make sure the default FTDI driver is not in use");
    }
    // Reopening closes the earlier handle first, which writes its stats.
    if (ftdi->usb_dev != nullptr) ftdi_usb_close(ftdi);
    // The handle records the channel from ftdi_set_interface. The engine, the stats and the
    // latency calls all take the channel from here, not from the context's fields.
    ftdi->usb_dev = new libusb_device_handle{dev, ftdi->interface};
    ftdi->type = ChipType(config.part);
    ftdi->max_packet_size = dev->id.maxPacket;
    ftdi->baudrate = 9600;
    // bitbang_enabled is cleared, but the engine's MPSSE state is not touched; only its buffers
    // are purged below.
    ftdi->bitbang_enabled = 0;
    std::lock_guard<std::mutex> hold(device->Lock());
    // Stale answers or held commands from an earlier session are dropped before the program talks
    // to the channel.
    if (Engine* engine = device->Channel(ftdi->interface)) engine->Purge();
    return 0;
}

EXPORT int ftdi_usb_open_desc_index(struct ftdi_context* ftdi, int vendor, int product,
                                    const char* description, const char* serial,
                                    unsigned int index) {
    if (ftdi == nullptr) return -11;
    UsbDevice* device = TheDevice();
    // description and serial are compared with the whole device's strings. There is a single
    // device, so only index 0 can match.
    if (device == nullptr || !Matches(*device, vendor, product) ||
        (description != nullptr && std::strcmp(description, device->Config().id.product) != 0) ||
        (serial != nullptr && std::strcmp(serial, device->Config().id.serial) != 0) || index != 0) {
        return Fail(ftdi, -3, "device not found");
    }
    return ftdi_usb_open_dev(ftdi, device->Usb());
}

EXPORT int ftdi_usb_open_desc(struct ftdi_context* ftdi, int vendor, int product,
                              const char* description, const char* serial) {
    return ftdi_usb_open_desc_index(ftdi, vendor, product, description, serial, 0);
}

EXPORT int ftdi_usb_open(struct ftdi_context* ftdi, int vendor, int product) {
    return ftdi_usb_open_desc(ftdi, vendor, product, nullptr, nullptr);
}

EXPORT int ftdi_usb_open_bus_addr(struct ftdi_context* ftdi, uint8_t bus, uint8_t addr) {
    if (ftdi == nullptr) return -11;
    UsbDevice* device = TheDevice();
    // An unplugged device is refused here with -3; past this check, ftdi_usb_open_dev would give
    // -4 instead.
    if (device == nullptr || device->Unplugged() || device->Config().id.bus != bus ||
        device->Config().id.address != addr) {
        return Fail(ftdi, -3, "device not found");
    }
    return ftdi_usb_open_dev(ftdi, device->Usb());
}

// "d:<bus>/<device>", "i:<vendor>:<product>[:<index>]", "s:<vendor>:<product>:<serial>".
EXPORT int ftdi_usb_open_string(struct ftdi_context* ftdi, const char* description) {
    if (ftdi == nullptr || description == nullptr) return -12;
    // A one-letter kind followed by a colon is required: "d:1/5" passes, while "i" alone or
    // "usb:..." does not.
    if (description[0] == '\0' || description[1] != ':') {
        return Fail(ftdi, -11, "illegal description format");
    }
    const char* rest = description + 2;
    char* end = nullptr;
    switch (description[0]) {
        case 'd': {
            // Bus and address are decimal. A missing '/' or anything after the address is a format
            // error, and both values are cut to 8 bits.
            const unsigned long bus = std::strtoul(rest, &end, 10);
            if (*end != '/') return Fail(ftdi, -11, "illegal description format");
            const unsigned long addr = std::strtoul(end + 1, &end, 10);
            if (*end != '\0') return Fail(ftdi, -11, "illegal description format");
            return ftdi_usb_open_bus_addr(ftdi, static_cast<uint8_t>(bus),
                                          static_cast<uint8_t>(addr));
        }
        case 'i':
        case 's': {
            // Base 0: "0x0403" is read as hex, "1027" as decimal, and a leading 0 as octal.
            const long vendor = std::strtol(rest, &end, 0);
            if (*end != ':') return Fail(ftdi, -11, "illegal description format");
            const long product = std::strtol(end + 1, &end, 0);
            if (description[0] == 'i') {
                unsigned long index = 0;
                // The index is optional for "i:": "i:0x0403:0x6010" opens index 0, while
                // "i:0x0403:0x6010:1" asks for index 1 and is not found.
                if (*end == ':') index = std::strtoul(end + 1, &end, 10);
                if (*end != '\0') return Fail(ftdi, -11, "illegal description format");
                return ftdi_usb_open_desc_index(ftdi, static_cast<int>(vendor),
                                                static_cast<int>(product), nullptr, nullptr,
                                                static_cast<unsigned>(index));
            }
            // For "s:", the serial is everything after the third colon, matched exactly.
            if (*end != ':') return Fail(ftdi, -11, "illegal description format");
            return ftdi_usb_open_desc(ftdi, static_cast<int>(vendor), static_cast<int>(product),
                                      nullptr, end + 1);
        }
        default:
            return Fail(ftdi, -11, "illegal description format");
    }
}

EXPORT int ftdi_usb_close(struct ftdi_context* ftdi) {
    // Returns 0 with nothing open, so closing a second time just succeeds.
    if (ftdi == nullptr) return -3;
    if (ftdi->usb_dev != nullptr) {
        if (UsbDevice* device = TheDevice()) {
            std::lock_guard<std::mutex> hold(device->Lock());
            // The stats are written under the device lock while the handle still gives the
            // channel.
            device->WriteStats(ftdi->usb_dev->channel);
        }
        delete ftdi->usb_dev;
        ftdi->usb_dev = nullptr;
    }
    return 0;
}

namespace {

enum class Purge { Rx, Tx, Both };

// For an unplugged board, only Tx reports the TX text; Both reports the RX failure text.
int DoPurge(ftdi_context* ftdi, Purge which) {
    const Opened o = OpenedOf(ftdi);
    if (o.device == nullptr) return Fail(ftdi, -2, "USB device unavailable");
    if (o.device->Unplugged()) {
        return Fail(ftdi, -1,
                    which == Purge::Tx ? "FTDI purge of TX buffer failed"
                                       : "FTDI purge of RX buffer failed");
    }
    // A context open on a channel with no engine has nothing to purge and succeeds.
    if (o.engine == nullptr) return 0;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    // The chip's receive buffer holds the answers, its transmit buffer the commands.
    if (which == Purge::Both) {
        o.engine->Purge();
    } else if (which == Purge::Rx) {
        o.engine->PurgeAnswers();
    } else {
        o.engine->PurgeCommands();
    }
    return 0;
}

}  // namespace

EXPORT int ftdi_usb_reset(struct ftdi_context* ftdi) {
    const Opened o = OpenedOf(ftdi);
    if (o.device == nullptr) return Fail(ftdi, -2, "USB device unavailable");
    // A reset does here exactly what a purge of both buffers does.
    if (o.device->Unplugged()) return Fail(ftdi, -1, "FTDI reset failed");
    if (o.engine != nullptr) {
        std::lock_guard<std::mutex> hold(o.device->Lock());
        o.engine->Purge();
    }
    return 0;
}

EXPORT int ftdi_tciflush(struct ftdi_context* ftdi) {
    return DoPurge(ftdi, Purge::Rx);
}
EXPORT int ftdi_tcoflush(struct ftdi_context* ftdi) {
    return DoPurge(ftdi, Purge::Tx);
}
EXPORT int ftdi_tcioflush(struct ftdi_context* ftdi) {
    return DoPurge(ftdi, Purge::Both);
}
EXPORT int ftdi_usb_purge_rx_buffer(struct ftdi_context* ftdi) {
    return ftdi_tciflush(ftdi);
}
EXPORT int ftdi_usb_purge_tx_buffer(struct ftdi_context* ftdi) {
    return ftdi_tcoflush(ftdi);
}
EXPORT int ftdi_usb_purge_buffers(struct ftdi_context* ftdi) {
    return ftdi_tcioflush(ftdi);
}

namespace {

// The control requests that only set something in the chip: they fail like libftdi1's
// on a context with no device, or one whose device is gone.
int Control(ftdi_context* ftdi, const char* failure) {
    // Nothing is sent anywhere: success only confirms that an open device is still plugged in.
    const Opened o = OpenedOf(ftdi);
    if (o.device == nullptr) return Fail(ftdi, -2, "USB device unavailable");
    if (o.device->Unplugged()) return Fail(ftdi, -1, failure);
    return 0;
}

}  // namespace

EXPORT int ftdi_set_baudrate(struct ftdi_context* ftdi, int baudrate) {
    // Checked before the device, so a bad rate fails with -1 even on a closed context. A null
    // context skips this check and Control returns -2.
    if (ftdi != nullptr && baudrate <= 0) return Fail(ftdi, -1, "Silly baudrate <= 0.");
    const int r = Control(ftdi, "Setting new baudrate failed");
    // The rate is stored only when the control request succeeds.
    if (r == 0) ftdi->baudrate = baudrate;
    return r;
}

EXPORT int ftdi_set_line_property2(struct ftdi_context* ftdi, enum ftdi_bits_type,
                                   enum ftdi_stopbits_type, enum ftdi_parity_type,
                                   enum ftdi_break_type) {
    return Control(ftdi, "Setting new line property failed");
}

EXPORT int ftdi_set_line_property(struct ftdi_context* ftdi, enum ftdi_bits_type bits,
                                  enum ftdi_stopbits_type sbit, enum ftdi_parity_type parity) {
    return ftdi_set_line_property2(ftdi, bits, sbit, parity, BREAK_OFF);
}

EXPORT int ftdi_read_data(struct ftdi_context* ftdi, unsigned char* buf, int size) {
    const Opened o = OpenedOf(ftdi);
    // Reads and writes give -666 for a missing device, unlike the -2 of the control requests.
    if (o.device == nullptr) return Fail(ftdi, -666, "USB device unavailable");
    if (o.device->Unplugged()) return Fail(ftdi, -1, "usb bulk read failed");
    // Returns 0 bytes, not an error, for no engine, a null buffer or a size that is not positive.
    if (o.engine == nullptr || size <= 0 || buf == nullptr) return 0;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    const sim::mpsse::Counters before = o.engine->Count();
    // At most size bytes, and fewer when fewer are queued; the call does not wait for more.
    const std::size_t n = o.engine->Read(buf, static_cast<std::size_t>(size));
    // The latency kept on the open handle goes with the read to AfterRead.
    o.device->AfterRead(*o.engine, before, ftdi->usb_dev->latencyMs);
    return static_cast<int>(n);
}

EXPORT int ftdi_write_data(struct ftdi_context* ftdi, const unsigned char* buf, int size) {
    const Opened o = OpenedOf(ftdi);
    if (o.device == nullptr) return Fail(ftdi, -666, "USB device unavailable");
    if (o.device->Unplugged()) return Fail(ftdi, -1, "usb bulk write failed");
    if (size <= 0 || buf == nullptr) return 0;
    if (o.engine == nullptr) return size;  // serial data to a channel nothing answers on
    std::lock_guard<std::mutex> hold(o.device->Lock());
    // BeforeWrite runs before the counters are taken. AfterWrite then receives the engine along
    // with the counters from before the write.
    o.device->BeforeWrite();
    const sim::mpsse::Counters before = o.engine->Count();
    o.engine->Write(buf, static_cast<std::size_t>(size));
    o.device->AfterWrite(*o.engine, before);
    // The board may have been pulled out by this very write: the transfer then fails.
    if (o.device->Unplugged()) return Fail(ftdi, -1, "usb bulk write failed");
    return size;
}

EXPORT int ftdi_read_data_set_chunksize(struct ftdi_context* ftdi, unsigned int chunksize) {
    if (ftdi == nullptr) return -1;
    // Any value, 0 included, is stored exactly as given.
    ftdi->readbuffer_chunksize = chunksize;
    return 0;
}

EXPORT int ftdi_read_data_get_chunksize(struct ftdi_context* ftdi, unsigned int* chunksize) {
    if (ftdi == nullptr || chunksize == nullptr) return -1;
    *chunksize = ftdi->readbuffer_chunksize;
    return 0;
}

EXPORT int ftdi_write_data_set_chunksize(struct ftdi_context* ftdi, unsigned int chunksize) {
    if (ftdi == nullptr) return -1;
    ftdi->writebuffer_chunksize = chunksize;
    return 0;
}

EXPORT int ftdi_write_data_get_chunksize(struct ftdi_context* ftdi, unsigned int* chunksize) {
    if (ftdi == nullptr || chunksize == nullptr) return -1;
    *chunksize = ftdi->writebuffer_chunksize;
    return 0;
}

EXPORT int ftdi_set_bitmode(struct ftdi_context* ftdi, unsigned char bitmask, unsigned char mode) {
    (void)bitmask;
    const int r =
        Control(ftdi, "unable to configure bitbang mode. Perhaps not a BM/2232C type chip?");
    if (r != 0) return r;
    const Opened o = OpenedOf(ftdi);
    if (o.engine != nullptr) {
        std::lock_guard<std::mutex> hold(o.device->Lock());
        // Only BITMODE_MPSSE turns the engine's MPSSE on. Any other mode turns it off, and the
        // mask is not used.
        o.engine->SetMpsse(mode == BITMODE_MPSSE);
    }
    // Set for any mode except BITMODE_RESET.
    ftdi->bitbang_enabled = mode != BITMODE_RESET;
    ftdi->bitbang_mode = mode;
    return 0;
}

EXPORT int ftdi_disable_bitbang(struct ftdi_context* ftdi) {
    return ftdi_set_bitmode(ftdi, 0, BITMODE_RESET);
}

EXPORT int ftdi_read_pins(struct ftdi_context* ftdi, unsigned char* pins) {
    const int r = Control(ftdi, "read pins failed");
    // A null pins pointer gives -1, but only once the device checks have passed.
    if (r != 0 || pins == nullptr) return r != 0 ? r : -1;
    const Opened o = OpenedOf(ftdi);
    *pins = o.engine != nullptr ? o.engine->LowValue() : 0xFF;
    return 0;
}

EXPORT int ftdi_set_latency_timer(struct ftdi_context* ftdi, unsigned char latency) {
    // The parameter is unsigned char, so only 0 fails here, and it fails before the device is
    // checked.
    if (latency < 1) return Fail(ftdi, -1, "latency out of range. Only valid for 1-255");
    const int r = Control(ftdi, "unable to set latency timer");
    // Kept on the open handle, where ftdi_read_data picks it up for AfterRead.
    if (r == 0) ftdi->usb_dev->latencyMs = latency;
    return r;
}

EXPORT int ftdi_get_latency_timer(struct ftdi_context* ftdi, unsigned char* latency) {
    const int r = Control(ftdi, "reading latency timer failed");
    if (r == 0) *latency = ftdi->usb_dev->latencyMs;
    return r;
}

EXPORT int ftdi_poll_modem_status(struct ftdi_context* ftdi, unsigned short* status) {
    const int r = Control(ftdi, "getting modem status failed");
    if (r == 0) *status = 0x6001;  // transmitter empty, no modem lines
    return r;
}

EXPORT int ftdi_setflowctrl(struct ftdi_context* ftdi, int) {
    // Flow control, modem lines and special characters change nothing here; these calls succeed or
    // fail only as Control decides.
    return Control(ftdi, "set flow control failed");
}
EXPORT int ftdi_setflowctrl_xonxoff(struct ftdi_context* ftdi, unsigned char, unsigned char) {
    return Control(ftdi, "set flow control failed");
}
EXPORT int ftdi_setdtr_rts(struct ftdi_context* ftdi, int, int) {
    return Control(ftdi, "set of rts/dtr failed");
}
EXPORT int ftdi_setdtr(struct ftdi_context* ftdi, int) {
    return Control(ftdi, "set dtr failed");
}
EXPORT int ftdi_setrts(struct ftdi_context* ftdi, int) {
    return Control(ftdi, "set of rts failed");
}
EXPORT int ftdi_set_event_char(struct ftdi_context* ftdi, unsigned char, unsigned char) {
    return Control(ftdi, "setting event character failed");
}
EXPORT int ftdi_set_error_char(struct ftdi_context* ftdi, unsigned char, unsigned char) {
    return Control(ftdi, "setting error character failed");
}

EXPORT const char* ftdi_get_error_string(struct ftdi_context* ftdi) {
    // An empty string when the context is null or no error has been recorded.
    if (ftdi == nullptr || ftdi->error_str == nullptr) return "";
    return ftdi->error_str;
}

EXPORT int lamero_sim_ftdi_counters(struct ftdi_context* ftdi, sim::mpsse::Counters* out) {
    const Opened o = OpenedOf(ftdi);
    // -1 also covers a null destination, not only a context with nothing open.
    if (o.engine == nullptr || out == nullptr) return -1;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    *out = o.engine->Count();
    return 0;
}

EXPORT void lamero_sim_ftdi_forget_device(void) {
    // Contexts are left as they are, so their usb_dev stays set.
    sim::mpsse::ForgetDevice();
}
