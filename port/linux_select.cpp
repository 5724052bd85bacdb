// SPDX-License-Identifier: MIT
#include "port/linux_select.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Each printer port has data, status and control registers at base, base + 1, base + 2.
constexpr unsigned RegisterCount = 3;
constexpr std::uint16_t ClassicBases[] = {0x378, 0x278, 0x3BC};
// PPCLAIM sleeps for as long as another driver holds the port (lp while it prints,
// another ppdev user); the window must not sleep with it.
constexpr int ClaimBoundMs = 1000;

const char* const ParportProc = "/proc/sys/dev/parport";

LinuxPortOs* Os = nullptr;
int DeviceFd = -1;             // the claimed /dev/parportN, or -1
std::uint16_t DeviceBase = 0;  // the port addresses that reach it
bool PermissionsGranted = false;
std::uint16_t GrantedBase = 0;

// An access anywhere but the claimed port behaves like an empty socket: the lines
// float high, so reads give 0xFF and writes go nowhere.
constexpr std::uint8_t EmptySocket = 0xFF;

std::uint8_t PpdevRead(std::uint16_t port) {
    const unsigned offset = static_cast<unsigned>(port - DeviceBase);
    if (DeviceFd < 0 || offset >= RegisterCount) return EmptySocket;
    static constexpr unsigned long Requests[RegisterCount] = {PPRDATA, PPRSTATUS, PPRCONTROL};
    unsigned char value = EmptySocket;
    if (Os->Ioctl(DeviceFd, Requests[offset], &value) < 0) return EmptySocket;
    return value;
}

void PpdevWrite(std::uint16_t port, std::uint8_t value) {
    const unsigned offset = static_cast<unsigned>(port - DeviceBase);
    // The status register is read-only.
    if (DeviceFd < 0 || offset >= RegisterCount || offset == 1) return;
    unsigned char byte = value;
    Os->Ioctl(DeviceFd, offset == 0 ? PPWDATA : PPWCONTROL, &byte);
}

// How far one way of reaching the port got.
enum class Step {
    Done,
    Unavailable,  // the kernel offers no ppdev port here: direct I/O may still serve
    Refused,      // the kernel has the port and refused it: said why, nothing else tried
};

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

void SayWhy(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string DevicePath(int number) {
    return "/dev/parport" + std::to_string(number);
}

// The number N of a name "parportN" (a /proc entry or a device's file name), or -1.
int ParportNumber(const std::string& name) {
    const std::string prefix = "parport";
    const std::size_t at = name.find_last_of('/') + 1;  // npos + 1 is 0: no folder
    if (name.size() <= at + prefix.size() || name.compare(at, prefix.size(), prefix) != 0)
        return -1;
    int number = 0;
    for (std::size_t i = at + prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 9999) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// Who holds port N now, as the kernel names it ("lp0", "ppdev1"), or empty.
std::string Holder(int number) {
    if (number < 0) return {};
    std::string text;
    const std::string path =
        std::string(ParportProc) + "/parport" + std::to_string(number) + "/devices/active";
    if (Os->ReadTextFile(path.c_str(), text) < 0) return {};
    text.erase(std::find_if(text.begin(), text.end(), [](char c) { return c == '\n'; }),
               text.end());
    return text == "none" ? std::string() : text;
}

std::string OpenFailure(const std::string& path, int error) {
    std::string line = "ppdev: " + path + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM)
        line += "; add your user to the group lp (sudo usermod -aG lp $USER) and log in again";
    else if (error == ENOENT || error == ENODEV || error == ENXIO)
        line += "; load the ppdev module (sudo modprobe ppdev)";
    return line;
}

// The kernel lends a port to one driver at a time; it refuses the claim (EBUSY, or ENXIO
// when another driver took the port for itself alone) or makes it wait.
std::string ClaimFailure(const std::string& path, int number, int error) {
    std::string line = "ppdev: " + path + ": PPCLAIM: ";
    line += error == ETIMEDOUT
                ? "the port is still busy after " + std::to_string(ClaimBoundMs / 1000) + " s"
                : std::strerror(error);
    if (error != ETIMEDOUT && error != EBUSY && error != ENXIO) return line;
    const std::string holder = Holder(number);
    if (holder.compare(0, 2, "lp") == 0)
        return line + "; the printer driver (" + holder +
               ") holds it: wait for the print to end, or unload it (sudo modprobe -r lp)";
    if (holder.compare(0, 5, "ppdev") == 0)
        return line + "; another program (" + holder +
               ") holds it, a second lamero or a JTAG tool: close it and press Start again";
    if (!holder.empty()) return line + "; " + holder + " holds it: stop it and press Start again";
    return line +
           "; close what uses it (a second lamero, a JTAG tool, the printer driver lp) and "
           "press Start again";
}

// Opens, claims and sets up one device for compatibility-mode, forward-direction use.
Step ClaimDevice(const std::string& path, int number) {
    const int fd = Os->Open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        SayWhy(OpenFailure(path, -fd));
        return -fd == ENOENT || -fd == ENODEV || -fd == ENXIO ? Step::Unavailable : Step::Refused;
    }
    int result = Os->ClaimWithin(fd, ClaimBoundMs);
    if (result < 0) {
        // Closing also takes this device off the port's waiting list.
        Os->Close(fd);
        SayWhy(ClaimFailure(path, number, -result));
        return Step::Refused;
    }
    int mode = IEEE1284_MODE_COMPAT;
    result = Os->Ioctl(fd, PPSETMODE, &mode);
    const char* failed = "PPSETMODE";
    if (result >= 0) {
        int reverse = 0;  // data lines driven by the PC
        result = Os->Ioctl(fd, PPDATADIR, &reverse);
        failed = "PPDATADIR";
    }
    if (result < 0) {
        Os->Ioctl(fd, PPRELEASE, nullptr);
        Os->Close(fd);
        SayWhy("ppdev: " + path + ": " + failed + ": " + std::strerror(-result));
        return Step::Refused;
    }
    DeviceFd = fd;
    return Step::Done;
}

// The line for a base where the kernel lists no port while it lists others: which
// ports there are, and how to reach one.
std::string NotAtBase(std::uint16_t base, const std::vector<std::pair<int, unsigned>>& found) {
    std::string line =
        std::string("ppdev: ") + ParportProc + ": no parallel port at " + Hex(base) + " (found";
    const char* separator = " ";
    for (const auto& [number, at] : found) {
        line += separator + DevicePath(number) + " at " + Hex(at);
        separator = ", ";
    }
    line += ")";
    for (const auto& [number, at] : found) {
        if (std::find(std::begin(ClassicBases), std::end(ClassicBases), at) !=
            std::end(ClassicBases))
            return line + "; choose " + Hex(at) + " in the port group";
    }
    return line + "; start lamero with --parport " + DevicePath(found.front().first) +
           (found.size() > 1 ? " or another of these" : "");
}

// The number of the port the kernel lists at base.
Step FindPort(std::uint16_t base, int& number) {
    std::vector<std::string> names;
    const int listed = Os->ListFolder(ParportProc, names);
    if (listed < 0) {
        std::string line = std::string("ppdev: ") + ParportProc + ": " + std::strerror(-listed);
        if (-listed == ENOENT)
            line += "; load the parallel-port modules (sudo modprobe parport_pc ppdev)";
        SayWhy(line);
        return Step::Unavailable;
    }
    std::sort(names.begin(), names.end());  // the folder lists in no fixed order

    std::string unreadable;
    std::vector<std::pair<int, unsigned>> found;
    for (const std::string& name : names) {
        const int n = ParportNumber(name);
        if (n < 0) continue;
        const std::string basePath = std::string(ParportProc) + "/" + name + "/base-addr";
        std::string text;
        const int read = Os->ReadTextFile(basePath.c_str(), text);
        if (read < 0) {
            if (unreadable.empty()) unreadable = "ppdev: " + basePath + ": " + std::strerror(-read);
            continue;
        }
        // "888\t0\n": the base in decimal comes first.
        char* end = nullptr;
        const unsigned long at = std::strtoul(text.c_str(), &end, 10);
        if (end == text.c_str()) continue;
        if (at == base) {
            number = n;
            return Step::Done;
        }
        found.emplace_back(n, static_cast<unsigned>(at));
    }
    if (!found.empty()) {
        SayWhy(NotAtBase(base, found));
        return Step::Refused;
    }
    if (unreadable.empty()) {
        unreadable = std::string("ppdev: ") + ParportProc + ": no parallel port at " + Hex(base) +
                     "; load the parallel-port modules (sudo modprobe parport_pc ppdev)";
    }
    SayWhy(unreadable);
    return Step::Unavailable;
}

bool OpenDirectIo(std::uint16_t base) {
    if (!Os->HasPortInstructions()) {
        SayWhy("direct I/O: not available, this processor has no I/O port instructions");
        return false;
    }
    const int result = Os->Ioperm(base, RegisterCount, 1);
    if (result < 0) {
        std::string line = "direct I/O: ioperm " + Hex(base) + "-" + Hex(base + RegisterCount - 1) +
                           ": " + std::strerror(-result);
        if (-result == EPERM || -result == EACCES)
            line += "; needs root or CAP_SYS_RAWIO, or the kernel is locked down";
        else if (-result == ENOSYS)
            line += "; this kernel grants no port access (a container or emulator?)";
        SayWhy(line);
        return false;
    }
    PermissionsGranted = true;
    GrantedBase = base;
    return true;
}

const PortBackend Ppdev = {PortDriverKind::Ppdev, "ppdev", PpdevRead, PpdevWrite,
                           ReleaseLinuxBackend};
const PortBackend Nothing = {PortDriverKind::None, "dummy", nullptr, nullptr, ReleaseLinuxBackend};

}  // namespace

PortBackend SelectLinuxBackend(LinuxPortOs& os, std::uint16_t base, const std::string& device) {
    // A second open without a close: give back what the first one took, or claiming
    // the same device again would wait for ourselves.
    ReleaseLinuxBackend();
    Os = &os;
    DeviceBase = base;

    // A device the user named is that port and no other: nothing falls back to
    // direct I/O at a base that may belong to another card.
    if (!device.empty())
        return ClaimDevice(device, ParportNumber(device)) == Step::Done ? Ppdev : Nothing;

    int number = -1;
    Step step = FindPort(base, number);
    if (step == Step::Done) step = ClaimDevice(DevicePath(number), number);
    if (step == Step::Done) return Ppdev;
    // Direct I/O beside a kernel driver that has the port would fight it.
    if (step == Step::Refused || !OpenDirectIo(base)) return Nothing;
    return {PortDriverKind::DirectIo, "direct port I/O (ioperm)", os.DirectRead(), os.DirectWrite(),
            ReleaseLinuxBackend};
}

void ReleaseLinuxBackend() {
    if (DeviceFd >= 0) {
        Os->Ioctl(DeviceFd, PPRELEASE, nullptr);
        Os->Close(DeviceFd);
        DeviceFd = -1;
    }
    if (PermissionsGranted) {
        Os->Ioperm(GrantedBase, RegisterCount, 0);
        PermissionsGranted = false;
    }
}

void ForgetLinuxBackendForTest() {
    Os = nullptr;
    DeviceFd = -1;
    PermissionsGranted = false;
}
