// SPDX-License-Identifier: MIT
// The real Linux system under the Linux back-end choice.
#include <dirent.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "port/linux_bounded_call.h"
#include "port/linux_select.h"
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Allowed once ioperm has granted the port range to this process.
std::uint8_t DirectIn(std::uint16_t port) {
    return inb(port);
}
void DirectOut(std::uint16_t port, std::uint8_t value) {
    outb(value, port);
}
#else
// Never installed: HasPortInstructions() is false here.
std::uint8_t DirectIn(std::uint16_t) {
    return 0xFF;
}
void DirectOut(std::uint16_t, std::uint8_t) {}
#endif

// Each call is passed straight to the system, and any failure becomes minus errno as LinuxPortOs
// requires.
class RealLinux final : public LinuxPortOs {
  public:
    int Open(const char* path, int flags) override {
        const int fd = ::open(path, flags);
        // errno is read right after the call, before anything else can change it.
        return fd >= 0 ? fd : -errno;
    }

    int Ioctl(int fd, unsigned long request, void* arg) override {
        const int result = ::ioctl(fd, request, arg);
        return result >= 0 ? result : -errno;
    }

    // The lambda turns a failed PPCLAIM into minus errno, and CallWithin turns an EINTR caused by
    // its own timer into -ETIMEDOUT.
    int ClaimWithin(int fd, int milliseconds) override {
        // The kernel's wait for the port ends with EINTR on a signal.
        return CallWithin(milliseconds, [fd] { return ::ioctl(fd, PPCLAIM) >= 0 ? 0 : -errno; });
    }

    void Close(int fd) override { ::close(fd); }

    int ListFolder(const char* path, std::vector<std::string>& names) override {
        DIR* folder = ::opendir(path);
        if (folder == nullptr) return -errno;
        // Names are appended to what names already holds, in the folder's own order, which
        // FindPort sorts.
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(folder);
        return 0;
    }

    int ReadTextFile(const char* path, std::string& text) override {
        // O_CLOEXEC keeps the descriptor out of any program this process executes.
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -errno;
        char buffer[256];
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, count);
        // A count of 0 is the end of the file. On a read error the text read so far stays
        // appended, and errno is taken before close can change it.
        const int error = count < 0 ? errno : 0;
        ::close(fd);
        return -error;
    }

    bool HasPortInstructions() override {
#if defined(__x86_64__) || defined(__i386__)
        return true;
#else
        return false;
#endif
    }

    int Ioperm(unsigned long from, unsigned long count, int on) override {
#if defined(__x86_64__) || defined(__i386__)
        return ::ioperm(from, count, on) == 0 ? 0 : -errno;
#else
        (void)from;
        (void)count;
        (void)on;
        return -ENOSYS;
#endif
    }

    PortReadRoutine DirectRead() override {
        // These are plain function pointers with no state, usable only after Ioperm has granted
        // the range.
        return DirectIn;
    }
    PortWriteRoutine DirectWrite() override {
        return DirectOut;
    }
};

}  // namespace

LinuxPortOs& RealLinuxPortOs() {
    // A function-local static is built on the first call, and every later call returns the same
    // object.
    static RealLinux os;
    return os;
}
