// SPDX-License-Identifier: MIT
// FTDI's D2XX library (ftd2xx.dll) over the simulated FTDI device, for Windows builds:
// the calls a JTAG program makes, with the types and status codes of the D2XX
// programmer's guide. Each channel of the chip is a device of its own, as D2XX lists
// them: serial number and description with the channel's letter appended.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "sim/mpsse/usb_device.h"

using sim::mpsse::Engine;
using sim::mpsse::TheDevice;
using sim::mpsse::UsbDevice;

namespace {

using FT_STATUS = ULONG;
using FT_HANDLE = PVOID;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INVALID_PARAMETER = 6,
    FT_NOT_SUPPORTED = 17,
};

// FT_OpenEx compares its Flags with these using ==, not as bits, so a combined value matches none
// of them and is refused as an invalid parameter.
enum : DWORD {
    FT_OPEN_BY_SERIAL_NUMBER = 1,
    FT_OPEN_BY_DESCRIPTION = 2,
    FT_OPEN_BY_LOCATION = 4,
};

// FT_GetDeviceInfoDetail ORs these into the flags word: 1 when the channel is open here or the
// device is configured Busy, 2 when the device's packets are 512 bytes.
constexpr ULONG FT_FLAGS_OPENED = 1;
constexpr ULONG FT_FLAGS_HISPEED = 2;
// FT_Purge tests these as separate bits, so 3 purges both buffers, which is the value
// FT_ResetDevice passes.
enum : ULONG { FT_PURGE_RX = 1, FT_PURGE_TX = 2 };

// FT_DEVICE values.
enum : ULONG {
    FT_DEVICE_2232C = 4,
    FT_DEVICE_232R = 5,
    FT_DEVICE_2232H = 6,
    FT_DEVICE_4232H = 7,
    FT_DEVICE_232H = 8,
};

// FT_GetDeviceInfoList fills the caller's array of these nodes in place, so the field order and
// sizes must stay as the program's D2XX header lays them out. The 16- and 64-byte name arrays
// match the buffers NamesOf fills.
struct FT_DEVICE_LIST_INFO_NODE {
    ULONG Flags;
    ULONG Type;
    ULONG ID;
    DWORD LocId;
    char SerialNumber[16];
    char Description[64];
    FT_HANDLE ftHandle;
};

// An open channel.
struct Handle {
    // Index into Open and into the device's channels, 0 for A.
    int channel;
    // Kept per handle rather than in the engine: FT_SetLatencyTimer changes it and FT_Read hands
    // it to AfterRead. A fresh handle starts at 16 ms.
    UCHAR latencyMs = 16;
};

// Guards Open. Where a call also needs the device's lock, this one is taken first (OpenChannel,
// FT_Close), never the other way round.
std::mutex HandlesLock;
// Open[n] is the handle of channel n, or null while that channel is free. The handle pointer
// itself is what callers get as FT_HANDLE, and Check accepts only pointers found here.
Handle* Open[4] = {};

// Maps the simulated part to the FT_DEVICE number D2XX reports. The FT2232H and any part not named
// here fall to the default.
ULONG DeviceType(sim::mpsse::Part part) {
    switch (part) {
        case sim::mpsse::Part::Ft2232D:
            return FT_DEVICE_2232C;
        case sim::mpsse::Part::Ft4232H:
            return FT_DEVICE_4232H;
        case sim::mpsse::Part::Ft232H:
            return FT_DEVICE_232H;
        case sim::mpsse::Part::Ft232R:
            return FT_DEVICE_232R;
        default:
            return FT_DEVICE_2232H;
    }
}

// The devices D2XX lists: one per channel; none once the board was pulled out.
int Count(UsbDevice* device) {
    // A missing device (none configured, or forgotten) counts as zero channels, so every index is
    // then reported as not found.
    if (device == nullptr || device->Unplugged()) return 0;
    return device->Config().id.channels;
}

struct Names {
    char serial[16];
    char description[64];
};

// A single-channel chip keeps its names; the others append the channel's letter.
Names NamesOf(const UsbDevice& device, int channel) {
    Names n{};
    const auto& id = device.Config().id;
    if (id.channels == 1) {
        std::snprintf(n.serial, sizeof n.serial, "%s", id.serial);
        std::snprintf(n.description, sizeof n.description, "%s", id.product);
    } else {
        // The precisions leave room for the letter and the terminator: 14 serial characters, the
        // letter and NUL fill the 16 bytes; 61 characters, a space, the letter and NUL fill the
        // 64. Serial "FT12AB" on channel 1 becomes "FT12ABB", and product "Board" becomes "Board
        // B".
        std::snprintf(n.serial, sizeof n.serial, "%.14s%c", id.serial, 'A' + channel);
        std::snprintf(n.description, sizeof n.description, "%.61s %c", id.product, 'A' + channel);
    }
    return n;
}

// The location D2XX gives: the bus, the hub port and the channel (1 = A) in hex digits.
DWORD LocationOf(const UsbDevice& device, int channel) {
    // Each part takes one hex digit while bus and port stay below 16: bus 1, port 2, channel B (1)
    // gives 0x100 | 0x20 | 0x2 = 0x122. FT_OpenEx compares against this same number for
    // FT_OPEN_BY_LOCATION.
    const auto& id = device.Config().id;
    return static_cast<DWORD>(id.bus) << 8 | static_cast<DWORD>(id.port) << 4 |
           static_cast<DWORD>(channel + 1);
}

FT_STATUS OpenChannel(int channel, FT_HANDLE* out) {
    // The pointer is cleared next, so every later failure leaves the caller with a null handle.
    if (out == nullptr) return FT_INVALID_PARAMETER;
    *out = nullptr;
    UsbDevice* device = TheDevice();
    // Count is 0 for a missing or unplugged device, so any channel number fails here before device
    // is dereferenced.
    if (channel < 0 || channel >= Count(device)) return FT_DEVICE_NOT_FOUND;
    // From here on, the check and the claim of the slot happen under one lock, so two threads
    // opening the same channel cannot both succeed.
    std::lock_guard<std::mutex> hold(HandlesLock);
    // Any configured fault refuses the open, as does a channel that a handle already holds.
    if (device->Config().fault != sim::mpsse::DeviceConfig::Fault::None ||
        Open[channel] != nullptr) {
        return FT_DEVICE_NOT_OPENED;  // claimed elsewhere, or no access
    }
    Open[channel] = new Handle{channel};
    if (Engine* engine = device->Channel(channel)) {
        std::lock_guard<std::mutex> engineHold(device->Lock());
        // A new session starts with both buffers empty: answers and commands left by an earlier
        // handle are dropped while the handles lock is still held.
        engine->Purge();
    }
    *out = Open[channel];
    return FT_OK;
}

// The open channel behind a handle, or a status for a bad handle or a pulled cable.
struct Opened {
    // Starts as FT_INVALID_HANDLE, so each early return in Check reports a bad handle unless it
    // sets another status.
    FT_STATUS status = FT_INVALID_HANDLE;
    Handle* handle = nullptr;
    UsbDevice* device = nullptr;
    Engine* engine = nullptr;
};

// Looks the pointer up in Open instead of casting it, so a closed or unknown handle is refused
// without being dereferenced. A forgotten device gives FT_INVALID_HANDLE. An unplugged one gives
// FT_IO_ERROR with the handle still filled in. The engine may be null on FT_OK, and each caller
// checks for that.
Opened Check(FT_HANDLE h) {
    Opened o;
    std::lock_guard<std::mutex> hold(HandlesLock);
    for (Handle* open : Open) {
        if (open != nullptr && open == h) o.handle = open;
    }
    if (o.handle == nullptr) return o;
    o.device = TheDevice();
    if (o.device == nullptr) return o;
    if (o.device->Unplugged()) {
        o.status = FT_IO_ERROR;
        return o;
    }
    o.engine = o.device->Channel(o.handle->channel);
    o.status = FT_OK;
    return o;
}

}  // namespace

// Unmangled C names. WINAPI on each function gives them D2XX's calling convention.
#define EXPORT extern "C"

EXPORT FT_STATUS WINAPI FT_CreateDeviceInfoList(LPDWORD lpdwNumDevs) {
    if (lpdwNumDevs == nullptr) return FT_INVALID_PARAMETER;
    *lpdwNumDevs = static_cast<DWORD>(Count(TheDevice()));
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_GetDeviceInfoDetail(DWORD dwIndex, LPDWORD lpdwFlags, LPDWORD lpdwType,
                                               LPDWORD lpdwID, LPDWORD lpdwLocId,
                                               LPVOID lpSerialNumber, LPVOID lpDescription,
                                               FT_HANDLE* pftHandle) {
    UsbDevice* device = TheDevice();
    // An index at or past the channel count gives FT_DEVICE_NOT_FOUND before any field is written.
    if (static_cast<int>(dwIndex) >= Count(device)) return FT_DEVICE_NOT_FOUND;
    const int channel = static_cast<int>(dwIndex);
    const auto& config = device->Config();
    const Names names = NamesOf(*device, channel);
    std::lock_guard<std::mutex> hold(HandlesLock);
    // A channel counts as opened when this library holds it or the device is configured Busy. An
    // Access fault does not show here; it only makes OpenChannel fail.
    const bool opened =
        Open[channel] != nullptr || config.fault == sim::mpsse::DeviceConfig::Fault::Busy;
    if (lpdwFlags != nullptr) {
        *lpdwFlags =
            (opened ? FT_FLAGS_OPENED : 0) | (config.id.maxPacket == 512 ? FT_FLAGS_HISPEED : 0);
    }
    if (lpdwType != nullptr) *lpdwType = DeviceType(config.part);
    // The VID goes in the high word and the PID in the low: 0x0403 and 0x6010 give 0x04036010.
    if (lpdwID != nullptr) *lpdwID = static_cast<DWORD>(config.id.vid) << 16 | config.id.pid;
    if (lpdwLocId != nullptr) *lpdwLocId = LocationOf(*device, channel);
    // An open device's names are not read; D2XX leaves them empty.
    if (lpSerialNumber != nullptr)
        std::strcpy(static_cast<char*>(lpSerialNumber), opened ? "" : names.serial);
    if (lpDescription != nullptr) {
        std::strcpy(static_cast<char*>(lpDescription), opened ? "" : names.description);
    }
    // Null for a channel not open here, even when the flags call it opened because of a Busy
    // fault.
    if (pftHandle != nullptr) *pftHandle = Open[channel];
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* pDest, LPDWORD lpdwNumDevs) {
    if (pDest == nullptr || lpdwNumDevs == nullptr) return FT_INVALID_PARAMETER;
    // The caller's array must hold at least n nodes. Each node is filled by
    // FT_GetDeviceInfoDetail, which takes HandlesLock once per node.
    const int n = Count(TheDevice());
    for (int i = 0; i < n; ++i) {
        FT_DEVICE_LIST_INFO_NODE& node = pDest[i];
        FT_GetDeviceInfoDetail(static_cast<DWORD>(i), &node.Flags, &node.Type, &node.ID,
                               &node.LocId, node.SerialNumber, node.Description, &node.ftHandle);
    }
    *lpdwNumDevs = static_cast<DWORD>(n);
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_Open(int deviceNumber, FT_HANDLE* pHandle) {
    return OpenChannel(deviceNumber, pHandle);
}

EXPORT FT_STATUS WINAPI FT_OpenEx(PVOID pArg1, DWORD Flags, FT_HANDLE* pHandle) {
    if (pHandle == nullptr) return FT_INVALID_PARAMETER;
    *pHandle = nullptr;
    UsbDevice* device = TheDevice();
    // The first channel whose name or location matches is opened. An unknown Flags value fails on
    // the first channel, but with no channels at all the result is FT_DEVICE_NOT_FOUND.
    for (int channel = 0; channel < Count(device); ++channel) {
        const Names names = NamesOf(*device, channel);
        bool match = false;
        if (Flags == FT_OPEN_BY_SERIAL_NUMBER) {
            match =
                pArg1 != nullptr && std::strcmp(static_cast<const char*>(pArg1), names.serial) == 0;
        } else if (Flags == FT_OPEN_BY_DESCRIPTION) {
            match = pArg1 != nullptr &&
                    std::strcmp(static_cast<const char*>(pArg1), names.description) == 0;
        } else if (Flags == FT_OPEN_BY_LOCATION) {
            // For locations, the argument carries the number itself in the pointer value, not a
            // pointer to it.
            match = reinterpret_cast<UINT_PTR>(pArg1) == LocationOf(*device, channel);
        } else {
            return FT_INVALID_PARAMETER;
        }
        if (match) return OpenChannel(channel, pHandle);
    }
    return FT_DEVICE_NOT_FOUND;
}

EXPORT FT_STATUS WINAPI FT_Close(FT_HANDLE ftHandle) {
    UsbDevice* device = TheDevice();
    std::lock_guard<std::mutex> hold(HandlesLock);
    // A reference to the slot, so that nulling it frees the channel for the next open.
    for (Handle*& open : Open) {
        if (open == nullptr || open != ftHandle) continue;
        if (device != nullptr) {
            std::lock_guard<std::mutex> engineHold(device->Lock());
            // The stats are written under the device lock while the handle still exists, before
            // the slot is cleared.
            device->WriteStats(open->channel);
        }
        delete open;
        open = nullptr;
        return FT_OK;
    }
    return FT_INVALID_HANDLE;
}

EXPORT FT_STATUS WINAPI FT_Write(FT_HANDLE ftHandle, LPVOID lpBuffer, DWORD dwBytesToWrite,
                                 LPDWORD lpdwBytesWritten) {
    const Opened o = Check(ftHandle);
    // Zeroed before any check, so a failed write reports nothing sent.
    if (lpdwBytesWritten != nullptr) *lpdwBytesWritten = 0;
    if (o.status != FT_OK) return o.status;
    if (lpBuffer == nullptr || lpdwBytesWritten == nullptr) return FT_INVALID_PARAMETER;
    // Without an engine, the bytes are accepted and dropped, and the whole count is reported as
    // written.
    if (o.engine != nullptr) {
        std::lock_guard<std::mutex> hold(o.device->Lock());
        o.device->BeforeWrite();
        // AfterWrite receives the engine together with the counters as they stood before this
        // write.
        const sim::mpsse::Counters before = o.engine->Count();
        o.engine->Write(static_cast<const std::uint8_t*>(lpBuffer), dwBytesToWrite);
        o.device->AfterWrite(*o.engine, before);
        // The board may have been pulled out by this very write.
        if (o.device->Unplugged()) return FT_IO_ERROR;
    }
    *lpdwBytesWritten = dwBytesToWrite;
    return FT_OK;
}

// Everything answered is there at once; a read asking for more ends as its timeout would.
EXPORT FT_STATUS WINAPI FT_Read(FT_HANDLE ftHandle, LPVOID lpBuffer, DWORD dwBytesToRead,
                                LPDWORD lpdwBytesReturned) {
    const Opened o = Check(ftHandle);
    if (lpdwBytesReturned != nullptr) *lpdwBytesReturned = 0;
    if (o.status != FT_OK) return o.status;
    if (lpBuffer == nullptr || lpdwBytesReturned == nullptr) return FT_INVALID_PARAMETER;
    // With no engine nothing is ever queued, so the call succeeds with zero bytes.
    if (o.engine == nullptr) return FT_OK;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    const sim::mpsse::Counters before = o.engine->Count();
    *lpdwBytesReturned =
        static_cast<DWORD>(o.engine->Read(static_cast<std::uint8_t*>(lpBuffer), dwBytesToRead));
    // The handle's latency setting goes with the read to AfterRead.
    o.device->AfterRead(*o.engine, before, o.handle->latencyMs);
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_GetQueueStatus(FT_HANDLE ftHandle, LPDWORD lpdwAmountInRxQueue) {
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    if (lpdwAmountInRxQueue == nullptr) return FT_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    *lpdwAmountInRxQueue = o.engine != nullptr ? static_cast<DWORD>(o.engine->Pending()) : 0;
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_Purge(FT_HANDLE ftHandle, ULONG Mask) {
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    if (o.engine == nullptr) return FT_OK;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    // Each bit of the mask acts alone: 1 drops queued answers, 2 drops the commands waiting to
    // run.
    if (Mask & FT_PURGE_RX) o.engine->PurgeAnswers();
    if (Mask & FT_PURGE_TX) o.engine->PurgeCommands();
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_ResetDevice(FT_HANDLE ftHandle) {
    return FT_Purge(ftHandle, 3);
}

EXPORT FT_STATUS WINAPI FT_SetBitMode(FT_HANDLE ftHandle, UCHAR ucMask, UCHAR ucEnable) {
    (void)ucMask;
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    if (o.engine != nullptr) {
        std::lock_guard<std::mutex> hold(o.device->Lock());
        // Only mode 0x02 switches MPSSE on. Every other value, reset included, switches it off,
        // and the mask is not used.
        o.engine->SetMpsse(ucEnable == 0x02);
    }
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_SetLatencyTimer(FT_HANDLE ftHandle, UCHAR ucTimer) {
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    // 0 is refused; 1 to 255 are kept on this handle only.
    if (ucTimer < 1) return FT_INVALID_PARAMETER;
    o.handle->latencyMs = ucTimer;
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_GetLatencyTimer(FT_HANDLE ftHandle, PUCHAR pucTimer) {
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    if (pucTimer == nullptr) return FT_INVALID_PARAMETER;
    *pucTimer = o.handle->latencyMs;
    return FT_OK;
}

// Settings that change nothing the simulation shows.
EXPORT FT_STATUS WINAPI FT_SetTimeouts(FT_HANDLE ftHandle, ULONG, ULONG) {
    // These only check the handle, so they fail the way other calls do for a closed handle or an
    // unplugged board.
    return Check(ftHandle).status;
}
EXPORT FT_STATUS WINAPI FT_SetUSBParameters(FT_HANDLE ftHandle, ULONG, ULONG) {
    return Check(ftHandle).status;
}
EXPORT FT_STATUS WINAPI FT_SetChars(FT_HANDLE ftHandle, UCHAR, UCHAR, UCHAR, UCHAR) {
    return Check(ftHandle).status;
}
EXPORT FT_STATUS WINAPI FT_SetFlowControl(FT_HANDLE ftHandle, USHORT, UCHAR, UCHAR) {
    return Check(ftHandle).status;
}
EXPORT FT_STATUS WINAPI FT_SetBaudRate(FT_HANDLE ftHandle, ULONG) {
    return Check(ftHandle).status;
}

EXPORT FT_STATUS WINAPI FT_GetDeviceInfo(FT_HANDLE ftHandle, ULONG* lpftDevice, LPDWORD lpdwID,
                                         PCHAR SerialNumber, PCHAR Description, LPVOID Dummy) {
    (void)Dummy;
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    const auto& config = o.device->Config();
    const Names names = NamesOf(*o.device, o.handle->channel);
    if (lpftDevice != nullptr) *lpftDevice = DeviceType(config.part);
    if (lpdwID != nullptr) *lpdwID = static_cast<DWORD>(config.id.vid) << 16 | config.id.pid;
    // Unlike FT_GetDeviceInfoDetail, this gives the names even though the channel is open.
    if (SerialNumber != nullptr) std::strcpy(SerialNumber, names.serial);
    if (Description != nullptr) std::strcpy(Description, names.description);
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_GetLibraryVersion(LPDWORD lpdwVersion) {
    if (lpdwVersion == nullptr) return FT_INVALID_PARAMETER;
    *lpdwVersion = 0x00030216;
    return FT_OK;
}

EXPORT FT_STATUS WINAPI FT_GetDriverVersion(FT_HANDLE ftHandle, LPDWORD lpdwVersion) {
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    if (lpdwVersion == nullptr) return FT_INVALID_PARAMETER;
    *lpdwVersion = 0x00021216;
    return FT_OK;
}

// Beyond D2XX: a channel's counters, and a new device from the environment (tests).
EXPORT FT_STATUS WINAPI lamero_sim_ftd2xx_counters(FT_HANDLE ftHandle, sim::mpsse::Counters* out) {
    const Opened o = Check(ftHandle);
    if (o.status != FT_OK) return o.status;
    // FT_NOT_SUPPORTED covers both a channel with no engine and a null destination.
    if (o.engine == nullptr || out == nullptr) return FT_NOT_SUPPORTED;
    std::lock_guard<std::mutex> hold(o.device->Lock());
    *out = o.engine->Count();
    return FT_OK;
}

// Every handle is freed, so any handle the program still holds fails in Check afterwards. The
// handles lock is released before the device is dropped.
EXPORT void WINAPI lamero_sim_ftd2xx_forget_device() {
    {
        std::lock_guard<std::mutex> hold(HandlesLock);
        for (Handle*& open : Open) {
            delete open;
            open = nullptr;
        }
    }
    sim::mpsse::ForgetDevice();
}
