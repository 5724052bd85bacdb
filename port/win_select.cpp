#include "port/win_select.h"

#include "port/port_internal.h"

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

bool SelectWindowsBackend(WinPortOs& os) {
    InstallDummyPort();

    // The 9x line lets any process execute the port instructions.
    if (!os.IsNtPlatform()) {
        InstallPortBackend(PortDriverKind::Direct9x, os.DirectRead(), os.DirectWrite());
        return true;
    }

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
        InstallPortBackend(PortDriverKind::GiveIo, os.DirectRead(), os.DirectWrite());
        return true;
    }

    UnloadLibrary();
    LibraryHandle = os.LoadPciDebug();
    if (LibraryHandle == nullptr) return false;

    // A refused library stays loaded until the close or the next open.
    GetDllStatusEntry = os.FindExport(LibraryHandle, "getdllstatus");
    if (GetDllStatusEntry == nullptr) return false;
    IoReadCharEntry = os.FindExport(LibraryHandle, "_IoReadChar");
    if (IoReadCharEntry == nullptr) return false;
    IoWriteCharEntry = os.FindExport(LibraryHandle, "_IoWriteChar");
    if (IoWriteCharEntry == nullptr) return false;
    if (os.CallGetDllStatus(GetDllStatusEntry) != 0) return false;

    InstallPortBackend(PortDriverKind::PciDebug, PciDebugRead, PciDebugWrite);
    return true;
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
