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

#include "port/port_internal.h"

namespace {

// The three classic printer-port bases; each port has data, status and control
// registers at base, base + 1 and base + 2.
constexpr std::uint16_t Bases[] = {0x378, 0x278, 0x3BC};
constexpr int BaseCount = 3;
constexpr unsigned RegisterCount = 3;

const char* const ParportProc = "/proc/sys/dev/parport";

LinuxPortOs* Os = nullptr;
int DeviceFd[BaseCount] = {-1, -1, -1};  // claimed /dev/parportN per base, or -1
bool PermissionsGranted = false;

// An access to a base with no claimed device behaves like an empty socket: the lines
// float high, so reads give 0xFF and writes go nowhere.
constexpr std::uint8_t EmptySocket = 0xFF;

std::uint8_t PpdevRead(std::uint16_t port) {
    for (int i = 0; i < BaseCount; ++i) {
        const unsigned offset = static_cast<unsigned>(port - Bases[i]);
        if (offset >= RegisterCount) continue;
        if (DeviceFd[i] < 0) return EmptySocket;
        static constexpr unsigned long Requests[RegisterCount] = {PPRDATA, PPRSTATUS, PPRCONTROL};
        unsigned char value = EmptySocket;
        if (Os->Ioctl(DeviceFd[i], Requests[offset], &value) < 0) return EmptySocket;
        return value;
    }
    return EmptySocket;
}

void PpdevWrite(std::uint16_t port, std::uint8_t value) {
    for (int i = 0; i < BaseCount; ++i) {
        const unsigned offset = static_cast<unsigned>(port - Bases[i]);
        if (offset >= RegisterCount) continue;
        // The status register is read-only.
        if (DeviceFd[i] < 0 || offset == 1) return;
        unsigned char byte = value;
        Os->Ioctl(DeviceFd[i], offset == 0 ? PPWDATA : PPWCONTROL, &byte);
        return;
    }
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

void SayWhy(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string OpenFailure(const std::string& path, int error) {
    std::string line = "ppdev: " + path + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM)
        line += "; add your user to the group lp (sudo usermod -aG lp $USER) and log in again";
    else if (error == ENOENT || error == ENODEV || error == ENXIO)
        line += "; load the ppdev module (sudo modprobe ppdev)";
    return line;
}

std::string IoctlFailure(const std::string& path, const char* request, int error) {
    std::string line = "ppdev: " + path + ": " + request + ": " + std::strerror(error);
    // The kernel refuses to register or claim a port another driver holds exclusively.
    if (error == EBUSY || error == ENXIO)
        line += "; the port is busy with another driver (e.g. lp: sudo modprobe -r lp)";
    return line;
}

// Opens, claims and sets up one device for compatibility-mode, forward-direction use.
// Empty on success, else the line that says why not.
std::string ClaimDevice(const std::string& path, int& fdOut) {
    const int fd = Os->Open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return OpenFailure(path, -fd);
    int result = Os->Ioctl(fd, PPCLAIM, nullptr);
    if (result < 0) {
        Os->Close(fd);
        return IoctlFailure(path, "PPCLAIM", -result);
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
        return IoctlFailure(path, failed, -result);
    }
    fdOut = fd;
    return {};
}

// The parport number N of an entry "parportN", or -1.
int ParportNumber(const std::string& name) {
    const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    int number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 9999) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

bool OpenPpdev() {
    std::vector<std::string> names;
    const int listed = Os->ListFolder(ParportProc, names);
    if (listed < 0) {
        std::string line = std::string("ppdev: ") + ParportProc + ": " + std::strerror(-listed);
        if (-listed == ENOENT)
            line += "; load the parallel-port modules (sudo modprobe parport_pc ppdev)";
        SayWhy(line);
        return false;
    }
    std::sort(names.begin(), names.end());  // the folder lists in no fixed order

    std::string firstFailure;
    std::string found;
    bool claimed = false;
    for (const std::string& name : names) {
        const int number = ParportNumber(name);
        if (number < 0) continue;
        const std::string basePath = std::string(ParportProc) + "/" + name + "/base-addr";
        std::string text;
        const int read = Os->ReadTextFile(basePath.c_str(), text);
        if (read < 0) {
            if (firstFailure.empty())
                firstFailure = "ppdev: " + basePath + ": " + std::strerror(-read);
            continue;
        }
        // "888\t0\n": the base in decimal comes first.
        char* end = nullptr;
        const unsigned long base = std::strtoul(text.c_str(), &end, 10);
        if (end == text.c_str()) continue;
        found += (found.empty() ? " (found " : ", ") + name + " at " + Hex(base);
        for (int i = 0; i < BaseCount; ++i) {
            if (base != Bases[i] || DeviceFd[i] >= 0) continue;
            const std::string device = "/dev/parport" + std::to_string(number);
            const std::string failure = ClaimDevice(device, DeviceFd[i]);
            if (failure.empty())
                claimed = true;
            else if (firstFailure.empty())
                firstFailure = failure;
        }
    }
    if (claimed) return true;
    if (firstFailure.empty()) {
        firstFailure =
            std::string("ppdev: ") + ParportProc + ": no parallel port at 0x378, 0x278 or 0x3bc";
        if (found.empty())
            firstFailure += "; load the parallel-port modules (sudo modprobe parport_pc ppdev)";
        else
            firstFailure += found + "); set the port to one of these bases in its setup";
    }
    SayWhy(firstFailure);
    return false;
}

bool OpenDirectIo() {
    if (!Os->HasPortInstructions()) {
        SayWhy("direct I/O: not available, this processor has no I/O port instructions");
        return false;
    }
    for (int i = 0; i < BaseCount; ++i) {
        const int result = Os->Ioperm(Bases[i], RegisterCount, 1);
        if (result >= 0) continue;
        for (int j = 0; j < i; ++j) Os->Ioperm(Bases[j], RegisterCount, 0);
        std::string line = "direct I/O: ioperm " + Hex(Bases[i]) + "-" +
                           Hex(Bases[i] + RegisterCount - 1) + ": " + std::strerror(-result);
        if (-result == EPERM || -result == EACCES)
            line += "; needs root or CAP_SYS_RAWIO, or the kernel is locked down";
        else if (-result == ENOSYS)
            line += "; this kernel grants no port access (a container or emulator?)";
        SayWhy(line);
        return false;
    }
    PermissionsGranted = true;
    return true;
}

}  // namespace

bool SelectLinuxBackend(LinuxPortOs& os) {
    // A second open without a close: give back what the first one took, or claiming
    // the same device again would wait for ourselves.
    ReleaseLinuxBackend();
    Os = &os;
    if (OpenPpdev()) {
        InstallPortBackend(PortDriverKind::Ppdev, PpdevRead, PpdevWrite);
        return true;
    }
    if (OpenDirectIo()) {
        InstallPortBackend(PortDriverKind::DirectIo, os.DirectRead(), os.DirectWrite());
        return true;
    }
    return false;
}

void ReleaseLinuxBackend() {
    for (int& fd : DeviceFd) {
        if (fd < 0) continue;
        Os->Ioctl(fd, PPRELEASE, nullptr);
        Os->Close(fd);
        fd = -1;
    }
    if (PermissionsGranted) {
        for (std::uint16_t base : Bases) Os->Ioperm(base, RegisterCount, 0);
        PermissionsGranted = false;
    }
}

void ForgetLinuxBackendForTest() {
    Os = nullptr;
    for (int& fd : DeviceFd) fd = -1;
    PermissionsGranted = false;
}
