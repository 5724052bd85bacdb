// SPDX-License-Identifier: MIT
#include "sim/server/power_board.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/xcf_flash.h"

namespace simboard {
namespace {

// The file's bytes, at most the flash's size; false with the reason in error.
bool ReadFlashFile(int fd, const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error =
            path + " is not a regular file (a folder, a device or a pipe): --flash takes a file";
        return false;
    }
    // One byte more than the flash tells a longer file.
    bytes.resize(sim::kXcfBytes + 1);
    std::size_t got = 0;
    for (ssize_t n; got < bytes.size(); got += static_cast<std::size_t>(n)) {
        n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            n = 0;
            continue;
        }
        if (n < 0) {
            error = "cannot read the flash file " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
    }
    if (got > sim::kXcfBytes) {
        error = path + " is larger than the flash's " + std::to_string(sim::kXcfBytes) + " bytes";
        return false;
    }
    bytes.resize(got);
    return true;
}

}  // namespace

bool PowerBoard::KeepFlashIn(const std::string& path, std::string& error) {
    sim::XcfFlash* flash = board_.Flash();
    if (flash == nullptr) {
        error = "--flash needs a board with the flash (this model has none)";
        return false;
    }
    // Only a regular file holds the flash: a folder cannot be read, a device such as
    // /dev/zero never ends, and a named pipe's open waits for a writer. The open does not
    // wait, and the file is checked before a byte is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        error = "cannot read the flash file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (fd >= 0) {
        std::vector<std::uint8_t> bytes;
        const bool read = ReadFlashFile(fd, path, bytes, error);
        close(fd);
        if (!read) return false;
        flash->SetContents(bytes);
    }
    // Saved beside the file and renamed over it: a folder that takes no new file shows
    // now, not after a client has written the flash and been told it was.
    const std::string staged = path + ".part";
    const int probe = open(staged.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (probe < 0) {
        error = "cannot write the flash to " + path + ": " + std::strerror(errno);
        return false;
    }
    close(probe);
    unlink(staged.c_str());
    // The board powers up from the flash, as a real one does.
    if (fd >= 0) board_.PowerCycle();
    path_ = path;
    flash->SetOnChanged([this] { Save(); });
    return true;
}

void PowerBoard::Save() {
    // Written beside the file and renamed over it, so a reader never sees half of it.
    const std::string staged = path_ + ".part";
    const std::vector<std::uint8_t>& bytes = board_.Flash()->Contents();
    std::FILE* f = std::fopen(staged.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != nullptr && std::fclose(f) == 0 && ok &&
        std::rename(staged.c_str(), path_.c_str()) == 0) {
        return;
    }
    std::fprintf(stderr, "lamero-simboard: cannot write the flash to %s\n", path_.c_str());
}

}  // namespace simboard
