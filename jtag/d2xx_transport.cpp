// SPDX-License-Identifier: MIT
// The FTDI transport on Windows: FTDI's D2XX library, ftd2xx.dll, which comes with the
// driver Windows installs for these cables. It is loaded at run time from the system folder
// alone, so a missing driver is a message and not a failed start, and no library of that
// name elsewhere (the current directory, the program's folder) is ever taken. The few
// declarations are written from FTDI's D2XX Programmer's Guide.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "jtag/ftdi_presets.h"
#include "jtag/ftdi_transport.h"

namespace {

using FT_HANDLE = void*;
using FT_STATUS = ULONG;
// The statuses that Open and Nodes tell apart; any other non-zero status becomes a message that
// carries its raw number.
constexpr FT_STATUS FT_OK = 0;
constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
// Set in a list entry's Flags when the channel is already open; Open counts such an entry as busy
// and tries the next match.
constexpr ULONG FT_FLAGS_OPENED = 1;
constexpr ULONG FT_PURGE_RX = 1;
constexpr ULONG FT_PURGE_TX = 2;
// Reset mode takes the pins out of MPSSE. Open passes through it before MPSSE, and Close returns
// to it.
constexpr UCHAR FT_BITMODE_RESET = 0x00;
constexpr UCHAR FT_BITMODE_MPSSE = 0x02;

// FT_DEVICE: the chip of a list entry.
enum : ULONG {
    // The values of a list entry's Type field, mapped to FtdiChip by ChipOf.
    FT_DEVICE_BM = 0,
    FT_DEVICE_AM = 1,
    FT_DEVICE_100AX = 2,
    FT_DEVICE_2232C = 4,
    FT_DEVICE_232R = 5,
    FT_DEVICE_2232H = 6,
    FT_DEVICE_4232H = 7,
    FT_DEVICE_232H = 8,
    FT_DEVICE_X_SERIES = 9,
};

// Must match the library's list entry, since FT_GetDeviceInfoList fills an array of them. The two
// strings are read with strnlen bounded by the array size, so a field with no terminator stays in
// bounds.
struct FT_DEVICE_LIST_INFO_NODE {
    ULONG Flags;
    ULONG Type;
    ULONG ID;  // vendor id in the high 16 bits, product id in the low
    DWORD LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

using CreateDeviceInfoListFn = FT_STATUS(WINAPI*)(DWORD*);
using GetDeviceInfoListFn = FT_STATUS(WINAPI*)(FT_DEVICE_LIST_INFO_NODE*, DWORD*);
using OpenFn = FT_STATUS(WINAPI*)(int, FT_HANDLE*);
using CloseFn = FT_STATUS(WINAPI*)(FT_HANDLE);
using ReadFn = FT_STATUS(WINAPI*)(FT_HANDLE, void*, DWORD, DWORD*);
using WriteFn = FT_STATUS(WINAPI*)(FT_HANDLE, void*, DWORD, DWORD*);
using SetTimeoutsFn = FT_STATUS(WINAPI*)(FT_HANDLE, ULONG, ULONG);
using SetLatencyTimerFn = FT_STATUS(WINAPI*)(FT_HANDLE, UCHAR);
using SetBitModeFn = FT_STATUS(WINAPI*)(FT_HANDLE, UCHAR, UCHAR);
using ResetDeviceFn = FT_STATUS(WINAPI*)(FT_HANDLE);
using PurgeFn = FT_STATUS(WINAPI*)(FT_HANDLE, ULONG);

// The entry points, filled only when every lookup succeeds; a non-null library marks the table
// usable.
struct D2xx {
    HMODULE library = nullptr;
    CreateDeviceInfoListFn createDeviceInfoList = nullptr;
    GetDeviceInfoListFn getDeviceInfoList = nullptr;
    OpenFn open = nullptr;
    CloseFn close = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
    SetTimeoutsFn setTimeouts = nullptr;
    SetLatencyTimerFn setLatencyTimer = nullptr;
    SetBitModeFn setBitMode = nullptr;
    ResetDeviceFn resetDevice = nullptr;
    PurgeFn purge = nullptr;
};

template <typename Fn>
bool Find(HMODULE library, const char* name, Fn& fn) {
    // GetProcAddress returns a generic function pointer; casting through void(*)() turns it into
    // the typed pointer. A missing name leaves fn null.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    return fn != nullptr;
}

// ftd2xx.dll from the system folder, once per process; null with the reason when the
// driver is missing.
const D2xx* LoadD2xx(std::string& why) {
    // The statics make the load a single attempt. Every later call returns the same table, or the
    // same null and reason, without trying again.
    static D2xx d2xx;
    static bool tried = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        // The search flag restricts the lookup to the system folder alone.
        HMODULE library = LoadLibraryExW(L"ftd2xx.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Systems without the search flags (before KB2533623) refuse it: the system folder's
        // full path then says the same.
        if (library == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
            wchar_t path[MAX_PATH];
            const UINT length = GetSystemDirectoryW(path, MAX_PATH);
            // The 12 is the 11 characters of the backslash and file name plus the terminator, so
            // wcscat stays within path.
            if (length > 0 && length + 12 < MAX_PATH) {
                std::wcscat(path, L"\\ftd2xx.dll");
                library = LoadLibraryW(path);
            }
        }
        if (library == nullptr) {
            // GetLastError here reports the load that failed last, either the flagged one or the
            // full-path one.
            failure = "ftd2xx.dll is not in the system folder (error " +
                      std::to_string(GetLastError()) + ")";
        } else if (!Find(library, "FT_CreateDeviceInfoList", d2xx.createDeviceInfoList) ||
                   !Find(library, "FT_GetDeviceInfoList", d2xx.getDeviceInfoList) ||
                   !Find(library, "FT_Open", d2xx.open) || !Find(library, "FT_Close", d2xx.close) ||
                   !Find(library, "FT_Read", d2xx.read) || !Find(library, "FT_Write", d2xx.write) ||
                   !Find(library, "FT_SetTimeouts", d2xx.setTimeouts) ||
                   !Find(library, "FT_SetLatencyTimer", d2xx.setLatencyTimer) ||
                   !Find(library, "FT_SetBitMode", d2xx.setBitMode) ||
                   !Find(library, "FT_ResetDevice", d2xx.resetDevice) ||
                   !Find(library, "FT_Purge", d2xx.purge)) {
            // The library is freed so no half-filled table is kept. d2xx.library stays null, so
            // every later call returns null with this reason.
            failure = "ftd2xx.dll in the system folder lacks a D2XX call";
            FreeLibrary(library);
        } else {
            d2xx.library = library;
        }
    }
    // why is assigned on every call; after a successful load, failure was never set.
    why = failure;
    return d2xx.library != nullptr ? &d2xx : nullptr;
}

// AM and 100AX both map to Am. An unlisted type becomes Unknown, which HasMpsse rejects.
FtdiChip ChipOf(ULONG type) {
    switch (type) {
        case FT_DEVICE_BM:
            return FtdiChip::Bm;
        case FT_DEVICE_AM:
        case FT_DEVICE_100AX:
            return FtdiChip::Am;
        case FT_DEVICE_2232C:
            return FtdiChip::Ft2232D;
        case FT_DEVICE_232R:
            return FtdiChip::R;
        case FT_DEVICE_2232H:
            return FtdiChip::Ft2232H;
        case FT_DEVICE_4232H:
            return FtdiChip::Ft4232H;
        case FT_DEVICE_232H:
            return FtdiChip::Ft232H;
        case FT_DEVICE_X_SERIES:
            return FtdiChip::X;
        default:
            return FtdiChip::Unknown;
    }
}

// FT2232D and FT2232H give 2 channels, FT4232H gives 4, and every other chip, Unknown included,
// gives 1.
int ChannelsOf(FtdiChip chip) {
    return chip == FtdiChip::Ft2232D || chip == FtdiChip::Ft2232H ? 2
           : chip == FtdiChip::Ft4232H                            ? 4
                                                                  : 1;
}

std::string Status(const char* call, FT_STATUS status) {
    return std::string(call) + " failed (FT_STATUS " + std::to_string(status) + ")";
}

// D2XX lists each channel of a chip on its own; a chip with several names them by the
// letter at the end of the serial number and of the description.
bool Matches(const FT_DEVICE_LIST_INFO_NODE& node, const FtdiTarget& target) {
    // The vendor id is in the high half of ID and the product id in the low half; for example,
    // 0x04036010 gives 0x0403 and 0x6010.
    const auto vendor = static_cast<std::uint16_t>(node.ID >> 16);
    const auto product = static_cast<std::uint16_t>(node.ID);
    // With a vendor id given, the product id must match exactly. With vendor 0, any id pair that
    // appears in the preset table is accepted.
    if (target.vendorId != 0) {
        if (vendor != target.vendorId || product != target.productId) return false;
    } else {
        const auto presets = FtdiPresets();
        if (std::none_of(presets.begin(), presets.end(), [&](const FtdiPreset& p) {
                return p.vendorId == vendor && p.productId == product;
            }))
            return false;
    }
    const std::string serial(node.SerialNumber,
                             strnlen(node.SerialNumber, sizeof node.SerialNumber));
    const std::string description(node.Description,
                                  strnlen(node.Description, sizeof node.Description));
    const int channels = ChannelsOf(ChipOf(node.Type));
    // For example, channel 1 gives 'B'.
    const char letter = static_cast<char>('A' + target.channel);
    // A single-channel chip matches only channel 0, and its names are not checked for a letter.
    if (channels == 1) {
        if (target.channel != 0) return false;
    } else if ((serial.empty() || serial.back() != letter) &&
               (description.empty() || description.back() != letter)) {
        return false;
    }
    if (target.serial.empty()) return true;
    // For example, target serial "ABC" with channel 1 matches an entry serial of "ABC" or "ABCB".
    return serial == target.serial ||
           (channels > 1 && serial == target.serial + std::string(1, letter));
}

// d2xx_ is set by Open or List. handle_ is non-null only while a channel is open, and Write and
// Read use it as left by a successful Open.
class D2xxTransport final : public FtdiTransport {
  public:
    ~D2xxTransport() override { Close(); }

    FtdiFailure Open(const FtdiTarget& target, FtdiChip& chip, std::string& why) override {
        // Any channel this object already holds is released before the new search.
        Close();
        d2xx_ = LoadD2xx(why);
        if (d2xx_ == nullptr) return FtdiFailure::NoDriver;
        std::vector<FT_DEVICE_LIST_INFO_NODE> nodes;
        if (const FtdiFailure listed = Nodes(nodes, why); listed != FtdiFailure::None)
            return listed;
        bool busy = false;
        // FT_Open takes the list index, so i must refer to this same listing.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!Matches(nodes[i], target)) continue;
            if ((nodes[i].Flags & FT_FLAGS_OPENED) != 0) {
                busy = true;
                continue;
            }
            const FT_STATUS opened = d2xx_->open(static_cast<int>(i), &handle_);
            // The library refusing to open the device is counted as busy, and the search goes on
            // to the next matching entry.
            if (opened == FT_DEVICE_NOT_OPENED) {
                busy = true;
                handle_ = nullptr;
                continue;
            }
            // Any other open error ends the whole search at once.
            if (opened != FT_OK) {
                why = Status("FT_Open", opened);
                handle_ = nullptr;
                return FtdiFailure::NoDevice;
            }
            chip = ChipOf(nodes[i].Type);
            // For a chip without MPSSE, the handle stays open and none of the setup below runs;
            // the caller reads chip to decide.
            if (!HasMpsse(chip)) return FtdiFailure::None;  // the cable names the chip
            // Each setup step runs only if the one before it succeeded, and call names the step
            // that failed for the message.
            FT_STATUS status = d2xx_->resetDevice(handle_);
            const char* call = "FT_ResetDevice";
            if (status == FT_OK) {
                call = "FT_SetTimeouts";
                status = d2xx_->setTimeouts(handle_, FtdiUsbTimeoutMs, FtdiUsbTimeoutMs);
            }
            if (status == FT_OK) {
                call = "FT_SetLatencyTimer";
                // A latency timer of 1 keeps short replies from waiting out a longer timer.
                status = d2xx_->setLatencyTimer(handle_, 1);
            }
            if (status == FT_OK) {
                call = "FT_Purge";
                status = d2xx_->purge(handle_, FT_PURGE_RX | FT_PURGE_TX);
            }
            if (status == FT_OK) {
                call = "FT_SetBitMode";
                // The bit mode is reset before MPSSE is selected; a failure in either SetBitMode
                // call is reported under the same name.
                status = d2xx_->setBitMode(handle_, 0, FT_BITMODE_RESET);
            }
            if (status == FT_OK) status = d2xx_->setBitMode(handle_, 0, FT_BITMODE_MPSSE);
            // Any setup failure closes the handle and reports Lost.
            if (status != FT_OK) {
                why = Status(call, status);
                Close();
                return FtdiFailure::Lost;
            }
            return FtdiFailure::None;
        }
        // If any matching entry was busy, the search reports Busy; otherwise it reports NoDevice.
        why = busy ? "the device is open in another program" : "no such FTDI device is attached";
        return busy ? FtdiFailure::Busy : FtdiFailure::NoDevice;
    }

    FtdiFailure Write(const std::uint8_t* bytes, std::size_t count, std::string& why) override {
        while (count > 0) {
            DWORD written = 0;
            // Writes go in chunks of at most 1 << 20 = 1048576 bytes, and a partial write advances
            // past what was taken. A call that writes nothing counts as lost, so the loop cannot
            // spin.
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1 << 20));
            const FT_STATUS status =
                d2xx_->write(handle_, const_cast<std::uint8_t*>(bytes), chunk, &written);
            if (status != FT_OK || written == 0) {
                why = status != FT_OK ? Status("FT_Write", status) : "FT_Write: nothing written";
                return FtdiFailure::Lost;
            }
            bytes += written;
            count -= written;
        }
        return FtdiFailure::None;
    }

    // FT_Read waits up to the read timeout for the bytes asked for; the loop bounds the
    // whole read.
    FtdiFailure Read(std::uint8_t* bytes, std::size_t count, int timeoutMs,
                     std::string& why) override {
        // One deadline covers all the reads; each FT_Read is also bounded by the timeouts set in
        // Open.
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
        while (count > 0) {
            DWORD got = 0;
            const FT_STATUS status = d2xx_->read(handle_, bytes, static_cast<DWORD>(count), &got);
            if (status != FT_OK) {
                why = Status("FT_Read", status);
                return FtdiFailure::Lost;
            }
            bytes += got;
            count -= got;
            // The deadline is checked only after a short read. For example, if 6 of 10 bytes
            // arrive after the deadline, the read fails with 4 missing, while a read that
            // completes late still succeeds.
            if (count > 0 && GetTickCount64() > deadline) {
                why = "FT_Read: " + std::to_string(count) + " bytes still missing after " +
                      std::to_string(timeoutMs) + " ms";
                return FtdiFailure::Lost;
            }
        }
        return FtdiFailure::None;
    }

    void Close() override {
        if (handle_ == nullptr) return;
        // Leaves MPSSE before closing; the statuses of both calls are ignored.
        d2xx_->setBitMode(handle_, 0, FT_BITMODE_RESET);
        d2xx_->close(handle_);
        handle_ = nullptr;
    }

    FtdiFailure List(std::vector<FtdiDeviceInfo>& devices, std::string& why) override {
        devices.clear();
        d2xx_ = LoadD2xx(why);
        if (d2xx_ == nullptr) return FtdiFailure::NoDriver;
        std::vector<FT_DEVICE_LIST_INFO_NODE> nodes;
        if (const FtdiFailure listed = Nodes(nodes, why); listed != FtdiFailure::None)
            return nodes.empty() && listed == FtdiFailure::NoDevice ? FtdiFailure::None : listed;
        for (const FT_DEVICE_LIST_INFO_NODE& node : nodes) {
            FtdiDeviceInfo info;
            info.vendorId = static_cast<std::uint16_t>(node.ID >> 16);
            info.productId = static_cast<std::uint16_t>(node.ID);
            info.description.assign(node.Description,
                                    strnlen(node.Description, sizeof node.Description));
            info.serial.assign(node.SerialNumber,
                               strnlen(node.SerialNumber, sizeof node.SerialNumber));
            // Each channel appears as its own entry, so a two-channel chip gives two entries, each
            // with channels 2.
            info.channels = ChannelsOf(ChipOf(node.Type));
            devices.push_back(info);
        }
        return FtdiFailure::None;
    }

  private:
    FtdiFailure Nodes(std::vector<FT_DEVICE_LIST_INFO_NODE>& nodes, std::string& why) {
        DWORD count = 0;
        // The second call may report a different count, so the vector is cut to that count, never
        // beyond the size already allocated.
        FT_STATUS status = d2xx_->createDeviceInfoList(&count);
        if (status == FT_OK && count > 0) {
            nodes.resize(count);
            status = d2xx_->getDeviceInfoList(nodes.data(), &count);
            nodes.resize(std::min<std::size_t>(count, nodes.size()));
        }
        // Either the library's not-found status or an empty list means NoDevice.
        if (status == FT_DEVICE_NOT_FOUND || (status == FT_OK && nodes.empty())) {
            why = "no FTDI device is attached";
            return FtdiFailure::NoDevice;
        }
        if (status != FT_OK) {
            why = Status("FT_GetDeviceInfoList", status);
            return FtdiFailure::NoDevice;
        }
        return FtdiFailure::None;
    }

    // Points at LoadD2xx's static table; it is never freed here.
    const D2xx* d2xx_ = nullptr;
    FT_HANDLE handle_ = nullptr;
};

}  // namespace

std::unique_ptr<FtdiTransport> MakeFtdiTransport() {
    return std::make_unique<D2xxTransport>();
}
