#include "port/port.h"

#include <cstdio>

#include "port/port_access.h"
#include "port/port_internal.h"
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

// The installed back-end. The access path calls the active pair (port_access.h),
// which is this pair itself or, while tracing, the echoing pair around it.
PortReadRoutine ReadRoutine = DummyRead;
PortWriteRoutine WriteRoutine = DummyWrite;
bool Trace = false;

PortDriverKind Kind = PortDriverKind::None;
PortReadRoutine AttachedRead = nullptr;
PortWriteRoutine AttachedWrite = nullptr;

// Which operating-system back-ends OpenPortDriver may try. Tests switch the real
// system off (ResetPortForTest) or put a scripted one in its place.
enum class PlatformMode { Real, Off, Windows, Linux };
PlatformMode Platform = PlatformMode::Real;
WinPortOs* TestWinOs = nullptr;
#if defined(__linux__)
LinuxPortOs* TestLinuxOs = nullptr;
#endif

std::uint8_t TracedRead(std::uint16_t port) {
    const std::uint8_t value = ReadRoutine(port);
    std::printf("trace input addr %x data %x\n", static_cast<unsigned>(port),
                static_cast<unsigned>(value));
    return value;
}

void TracedWrite(std::uint16_t port, std::uint8_t value) {
    WriteRoutine(port, value);
    std::printf("trace output addr %x data %x\n", static_cast<unsigned>(port),
                static_cast<unsigned>(value));
}

void UpdateActivePair() {
    port_detail::ActiveRead = Trace ? TracedRead : ReadRoutine;
    port_detail::ActiveWrite = Trace ? TracedWrite : WriteRoutine;
}

bool OpenPlatformBackend() {
    switch (Platform) {
        case PlatformMode::Off:
            return false;
        case PlatformMode::Windows:
            return SelectWindowsBackend(*TestWinOs);
        case PlatformMode::Linux:
#if defined(__linux__)
            return SelectLinuxBackend(*TestLinuxOs);
#else
            return false;
#endif
        case PlatformMode::Real:
            break;
    }
#if defined(_WIN32)
    return SelectWindowsBackend(RealWinPortOs());
#elif defined(__linux__)
    return SelectLinuxBackend(RealLinuxPortOs());
#else
    return false;
#endif
}

// Each release uses the system it acquired with, and does nothing when it holds nothing.
void ReleasePlatformBackend() {
    ReleaseWindowsBackend();
#if defined(__linux__)
    ReleaseLinuxBackend();
#endif
}

}  // namespace

namespace port_detail {
PortReadRoutine ActiveRead = DummyRead;
PortWriteRoutine ActiveWrite = DummyWrite;
}  // namespace port_detail

void InstallPortBackend(PortDriverKind kind, PortReadRoutine read, PortWriteRoutine write) {
    Kind = kind;
    ReadRoutine = read;
    WriteRoutine = write;
    UpdateActivePair();
}

void InstallDummyPort() {
    InstallPortBackend(PortDriverKind::None, DummyRead, DummyWrite);
}

std::uint8_t PortRead(std::uint16_t port) {
    return PortReadInline(port);
}

void PortWrite(std::uint16_t port, std::uint8_t value) {
    PortWriteInline(port, value);
}

bool OpenPortDriver() {
    InstallDummyPort();
    if (AttachedRead != nullptr) {
        // The simulated board stands in for the cable: hold no device meanwhile.
        ReleasePlatformBackend();
        InstallPortBackend(PortDriverKind::Simulated, AttachedRead, AttachedWrite);
        return true;
    }
    return OpenPlatformBackend();
}

void ClosePortDriver() {
    ReleasePlatformBackend();
    InstallDummyPort();
}

PortDriverKind GetPortDriverKind() {
    return Kind;
}

const char* PortDriverKindName(PortDriverKind kind) {
    switch (kind) {
        case PortDriverKind::None:
            return "dummy";
        case PortDriverKind::Direct9x:
            return "direct port I/O (Windows 9x)";
        case PortDriverKind::GiveIo:
            return "giveio";
        case PortDriverKind::PciDebug:
            return "PCIDEBUG.DLL";
        case PortDriverKind::Simulated:
            return "simulated board";
        case PortDriverKind::Ppdev:
            return "ppdev";
        case PortDriverKind::DirectIo:
            return "direct port I/O (ioperm)";
    }
    return "unknown";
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
    AttachedRead = nullptr;
    AttachedWrite = nullptr;
    Trace = false;
    InstallDummyPort();
}

void InstallPortPairForTest(PortReadRoutine read, PortWriteRoutine write) {
    // A recording pair is not the dummy, whatever it records.
    InstallPortBackend(PortDriverKind::Simulated, read, write);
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
