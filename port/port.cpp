// SPDX-License-Identifier: MIT
#include "port/port.h"

#include <cstdio>
#include <string>

#include "port/port_access.h"
#include "port/port_testing.h"
#include "port/win_select.h"
#if defined(__linux__)
#include "port/linux_select.h"
#endif

namespace {

std::uint8_t DummyRead(std::uint16_t port) {
    std::printf("dummy input addr %x\n", static_cast<unsigned>(port));
    return 0;
}

void DummyWrite(std::uint16_t port, std::uint8_t value) {
    std::printf("dummy output addr %x data %x\n", static_cast<unsigned>(port),
                static_cast<unsigned>(value));
}

const PortBackend Dummy = {PortDriverKind::None, "dummy", DummyRead, DummyWrite, nullptr};

// The installed back-end. The access path calls the active pair (port_access.h),
// which is this back-end's pair itself or, while tracing, the echoing pair around it.
PortBackend Installed = Dummy;
bool Trace = false;
// How to give back what the last selection holds, until the close.
void (*HeldRelease)() = nullptr;

PortReadRoutine AttachedRead = nullptr;
PortWriteRoutine AttachedWrite = nullptr;
std::string Device;  // the ppdev device the user named, or empty

// Which operating-system back-ends OpenPortDriver may try. Tests switch the real
// system off (ResetPortForTest) or put a scripted one in its place.
enum class PlatformMode { Real, Off, Windows, Linux };
PlatformMode Platform = PlatformMode::Real;
WinPortOs* TestWinOs = nullptr;
#if defined(__linux__)
LinuxPortOs* TestLinuxOs = nullptr;
#endif

std::uint8_t TracedRead(std::uint16_t port) {
    const std::uint8_t value = Installed.read(port);
    std::printf("trace input addr %x data %x\n", static_cast<unsigned>(port),
                static_cast<unsigned>(value));
    return value;
}

void TracedWrite(std::uint16_t port, std::uint8_t value) {
    Installed.write(port, value);
    std::printf("trace output addr %x data %x\n", static_cast<unsigned>(port),
                static_cast<unsigned>(value));
}

void UpdateActivePair() {
    port_detail::ActiveRead = Trace ? TracedRead : Installed.read;
    port_detail::ActiveWrite = Trace ? TracedWrite : Installed.write;
}

void Install(const PortBackend& backend) {
    Installed = backend;
    UpdateActivePair();
}

void ReleaseHeld() {
    const auto release = HeldRelease;
    HeldRelease = nullptr;
    if (release != nullptr) release();
}

PortBackend SelectPlatformBackend([[maybe_unused]] std::uint16_t base) {
    switch (Platform) {
        case PlatformMode::Off:
            return {};
        case PlatformMode::Windows:
            return SelectWindowsBackend(*TestWinOs);
        case PlatformMode::Linux:
#if defined(__linux__)
            return SelectLinuxBackend(*TestLinuxOs, base, Device);
#else
            return {};
#endif
        case PlatformMode::Real:
            break;
    }
#if defined(_WIN32)
    return SelectWindowsBackend(RealWinPortOs());
#elif defined(__linux__)
    return SelectLinuxBackend(RealLinuxPortOs(), base, Device);
#else
    return {};
#endif
}

}  // namespace

namespace port_detail {
PortReadRoutine ActiveRead = DummyRead;
PortWriteRoutine ActiveWrite = DummyWrite;
}  // namespace port_detail

std::uint8_t PortRead(std::uint16_t port) {
    return PortReadInline(port);
}

void PortWrite(std::uint16_t port, std::uint8_t value) {
    PortWriteInline(port, value);
}

bool OpenPortDriver(std::uint16_t base) {
    Install(Dummy);
    if (AttachedRead != nullptr) {
        // The simulated board stands in for the cable: hold no device meanwhile.
        ReleaseHeld();
        Install(
            {PortDriverKind::Simulated, "simulated board", AttachedRead, AttachedWrite, nullptr});
        return true;
    }
    // Each selection gives back its own earlier holdings as its steps require; only
    // what another system still holds is released here.
    const PortBackend chosen = SelectPlatformBackend(base);
    if (HeldRelease != chosen.release) ReleaseHeld();
    HeldRelease = chosen.release;
    if (chosen.read == nullptr || chosen.write == nullptr) return false;
    Install(chosen);
    return true;
}

void ClosePortDriver() {
    ReleaseHeld();
    Install(Dummy);
}

PortDriverKind GetPortDriverKind() {
    return Installed.kind;
}

const char* GetPortDriverName() {
    return Installed.name;
}

void SetPortDevice(const char* path) {
    Device = path != nullptr ? path : "";
}

void AttachSimulatedPort(PortReadRoutine read, PortWriteRoutine write) {
    // Only a whole pair attaches; anything less detaches.
    const bool whole = read != nullptr && write != nullptr;
    AttachedRead = whole ? read : nullptr;
    AttachedWrite = whole ? write : nullptr;
}

void SetPortTrace(bool on) {
    Trace = on;
    UpdateActivePair();
}

void ResetPortForTest() {
    ForgetWindowsBackendForTest();
#if defined(__linux__)
    ForgetLinuxBackendForTest();
    TestLinuxOs = nullptr;
#endif
    TestWinOs = nullptr;
    Platform = PlatformMode::Off;
    HeldRelease = nullptr;
    AttachedRead = nullptr;
    AttachedWrite = nullptr;
    Device.clear();
    Trace = false;
    Install(Dummy);
}

void InstallPortPairForTest(PortReadRoutine read, PortWriteRoutine write) {
    // A recording pair is not the dummy, whatever it records.
    Install({PortDriverKind::Simulated, "test pair", read, write, nullptr});
}

void UseWindowsPortOsForTest(WinPortOs* os) {
    TestWinOs = os;
    Platform = os != nullptr ? PlatformMode::Windows : PlatformMode::Off;
}

#if defined(__linux__)
void UseLinuxPortOsForTest(LinuxPortOs* os) {
    TestLinuxOs = os;
    Platform = os != nullptr ? PlatformMode::Linux : PlatformMode::Off;
}
#endif
