// SPDX-License-Identifier: MIT
#include "port/win_select.h"

namespace {

// Held from an OpenPortDriver to its ClosePortDriver. Os is the system that gave them.
WinPortOs* Os = nullptr;
WinPortOs::Handle DeviceHandle = nullptr;
WinPortOs::Handle LibraryHandle = nullptr;
WinPortOs::Proc GetDllStatusEntry = nullptr;
WinPortOs::Proc IoReadCharEntry = nullptr;
WinPortOs::Proc IoWriteCharEntry = nullptr;

// The library takes the port zero-extended to 32 bits and answers in the low byte.
std::uint8_t PciDebugRead(std::uint16_t port) {
    return static_cast<std::uint8_t>(Os->CallIoReadChar(IoReadCharEntry, port));
}

void PciDebugWrite(std::uint16_t port, std::uint8_t value) {
    Os->CallIoWriteChar(IoWriteCharEntry, port, value);
}

void UnloadLibrary() {
    if (LibraryHandle == nullptr) return;
    Os->FreePciDebug(LibraryHandle);
    LibraryHandle = nullptr;
    // The entry points died with the library.
    GetDllStatusEntry = nullptr;
    IoReadCharEntry = nullptr;
    IoWriteCharEntry = nullptr;
}

void CloseDevice() {
    if (DeviceHandle == nullptr) return;
    Os->CloseDevice(DeviceHandle);
    DeviceHandle = nullptr;
}

}  // namespace

PortBackend SelectWindowsBackend(WinPortOs& os) {
    // The 9x line lets any process execute the port instructions.
    if (!os.IsNtPlatform()) {
        return {PortDriverKind::Direct9x, "direct port I/O (Windows 9x)", os.DirectRead(),
                os.DirectWrite(), ReleaseWindowsBackend};
    }
    const PortBackend none = {PortDriverKind::None, "dummy", nullptr, nullptr,
                              ReleaseWindowsBackend};

    // Handles from an earlier open belong to the system that gave them.
    if (Os != &os) {
        ReleaseWindowsBackend();
        Os = &os;
    }

    // An open giveio device grants this process the port instructions. A library left
    // loaded by an earlier refused attempt stays loaded until the close.
    CloseDevice();
    DeviceHandle = os.OpenGiveIo();
    if (DeviceHandle != nullptr) {
        return {PortDriverKind::GiveIo, "giveio", os.DirectRead(), os.DirectWrite(),
                ReleaseWindowsBackend};
    }

    UnloadLibrary();
    LibraryHandle = os.LoadPciDebug();
    if (LibraryHandle == nullptr) return none;

    // A refused library stays loaded until the close or the next open.
    GetDllStatusEntry = os.FindExport(LibraryHandle, "getdllstatus");
    if (GetDllStatusEntry == nullptr) return none;
    IoReadCharEntry = os.FindExport(LibraryHandle, "_IoReadChar");
    if (IoReadCharEntry == nullptr) return none;
    IoWriteCharEntry = os.FindExport(LibraryHandle, "_IoWriteChar");
    if (IoWriteCharEntry == nullptr) return none;
    if (os.CallGetDllStatus(GetDllStatusEntry) != 0) return none;

    return {PortDriverKind::PciDebug, "PCIDEBUG.DLL", PciDebugRead, PciDebugWrite,
            ReleaseWindowsBackend};
}

void ReleaseWindowsBackend() {
    UnloadLibrary();
    CloseDevice();
}

void ForgetWindowsBackendForTest() {
    Os = nullptr;
    DeviceHandle = nullptr;
    LibraryHandle = nullptr;
    GetDllStatusEntry = nullptr;
    IoReadCharEntry = nullptr;
    IoWriteCharEntry = nullptr;
}

WinBackendState GetWindowsBackendStateForTest() {
    return {DeviceHandle, LibraryHandle, GetDllStatusEntry, IoReadCharEntry, IoWriteCharEntry};
}
