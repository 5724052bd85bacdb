// SPDX-License-Identifier: MIT
#include "port/win_select.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

// Held from an OpenPortDriver to its ClosePortDriver. Os is the system that gave them.
WinPortOs* Os = nullptr;
WinPortOs::Handle DeviceHandle = nullptr;
WinPortOs::Handle LibraryHandle = nullptr;
WinPortOs::Proc GetDllStatusEntry = nullptr;
WinPortOs::Proc IoReadCharEntry = nullptr;
WinPortOs::Proc IoWriteCharEntry = nullptr;
WinPortOs::Handle InpOutHandle = nullptr;
WinPortOs::Proc IsInpOutDriverOpenEntry = nullptr;
WinPortOs::Proc Inp32Entry = nullptr;
WinPortOs::Proc Out32Entry = nullptr;

// The library takes the port zero-extended to 32 bits and answers in the low byte.
std::uint8_t PciDebugRead(std::uint16_t port) {
    return static_cast<std::uint8_t>(Os->CallIoReadChar(IoReadCharEntry, port));
}

void PciDebugWrite(std::uint16_t port, std::uint8_t value) {
    Os->CallIoWriteChar(IoWriteCharEntry, port, value);
}

// InpOut answers in the low byte of a short; a card's base above 0x7FFF travels as a
// negative short and arrives whole.
std::uint8_t InpOutRead(std::uint16_t port) {
    return static_cast<std::uint8_t>(Os->CallInp32(Inp32Entry, port));
}

void InpOutWrite(std::uint16_t port, std::uint8_t value) {
    Os->CallOut32(Out32Entry, port, value);
}

void UnloadLibrary() {
    if (LibraryHandle == nullptr) return;
    Os->FreePortLibrary(LibraryHandle);
    LibraryHandle = nullptr;
    // The entry points died with the library.
    GetDllStatusEntry = nullptr;
    IoReadCharEntry = nullptr;
    IoWriteCharEntry = nullptr;
}

void UnloadInpOut() {
    if (InpOutHandle == nullptr) return;
    Os->FreePortLibrary(InpOutHandle);
    InpOutHandle = nullptr;
    IsInpOutDriverOpenEntry = nullptr;
    Inp32Entry = nullptr;
    Out32Entry = nullptr;
}

void CloseDevice() {
    if (DeviceHandle == nullptr) return;
    Os->CloseDevice(DeviceHandle);
    DeviceHandle = nullptr;
}

void SayWhy(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// PCIDEBUG.DLL loaded, with its three exports, and ready.
bool PciDebugReady(WinPortOs& os) {
    LibraryHandle = os.LoadPortLibrary("PCIDEBUG.DLL");
    if (LibraryHandle == nullptr) return false;
    // A refused library stays loaded until the close or the next open.
    GetDllStatusEntry = os.FindExport(LibraryHandle, "getdllstatus");
    if (GetDllStatusEntry == nullptr) return false;
    IoReadCharEntry = os.FindExport(LibraryHandle, "_IoReadChar");
    if (IoReadCharEntry == nullptr) return false;
    IoWriteCharEntry = os.FindExport(LibraryHandle, "_IoWriteChar");
    if (IoWriteCharEntry == nullptr) return false;
    return os.CallGetDllStatus(GetDllStatusEntry) == 0;
}

// InpOut loaded, with its three exports, and its driver open; otherwise one line on
// standard error that says why and what to do. InpOut installs its signed driver the
// first time a program that uses it runs as administrator.
bool InpOutReady(WinPortOs& os) {
    const std::string name = InpOutLibraryName;
    InpOutHandle = os.LoadPortLibrary(InpOutLibraryName);
    if (InpOutHandle == nullptr) {
        SayWhy("InpOut: no " + name +
               " (beside the program, in the system folder or on PATH): install InpOut for a "
               "printer port on 64-bit Windows, or the giveio driver or PCIDEBUG.DLL");
        return false;
    }
    // A refused library stays loaded until the close or the next open, as PCIDEBUG.DLL.
    for (auto [entry, export_] :
         {std::pair{&IsInpOutDriverOpenEntry, "IsInpOutDriverOpen"},
          std::pair{&Inp32Entry, "Inp32"}, std::pair{&Out32Entry, "Out32"}}) {
        *entry = os.FindExport(InpOutHandle, export_);
        if (*entry == nullptr) {
            SayWhy("InpOut: " + name + " has no " + export_ + ": it is not InpOut's library");
            return false;
        }
    }
    if (!os.CallIsInpOutDriverOpen(IsInpOutDriverOpenEntry)) {
        SayWhy("InpOut: " + name +
               " is loaded but its driver is not open: run the program once as "
               "administrator, so that InpOut installs its driver");
        return false;
    }
    return true;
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

    // An open giveio device grants this process the port instructions. Libraries left
    // loaded by an earlier refused attempt stay loaded until the close.
    CloseDevice();
    DeviceHandle = os.OpenGiveIo();
    if (DeviceHandle != nullptr) {
        return {PortDriverKind::GiveIo, "giveio", os.DirectRead(), os.DirectWrite(),
                ReleaseWindowsBackend};
    }

    UnloadLibrary();
    UnloadInpOut();
    if (PciDebugReady(os)) {
        return {PortDriverKind::PciDebug, "PCIDEBUG.DLL", PciDebugRead, PciDebugWrite,
                ReleaseWindowsBackend};
    }
    // Only InpOut has a signed driver for 64-bit Windows.
    if (InpOutReady(os)) {
        return {PortDriverKind::InpOut, InpOutLibraryName, InpOutRead, InpOutWrite,
                ReleaseWindowsBackend};
    }
    return none;
}

void ReleaseWindowsBackend() {
    UnloadInpOut();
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
    InpOutHandle = nullptr;
    IsInpOutDriverOpenEntry = nullptr;
    Inp32Entry = nullptr;
    Out32Entry = nullptr;
}

WinBackendState GetWindowsBackendStateForTest() {
    return {DeviceHandle,     LibraryHandle, GetDllStatusEntry,       IoReadCharEntry,
            IoWriteCharEntry, InpOutHandle,  IsInpOutDriverOpenEntry, Inp32Entry,
            Out32Entry};
}
