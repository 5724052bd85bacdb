// SPDX-License-Identifier: MIT
#include "capture/output_path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

#include "capture/stop.h"

namespace fs = std::filesystem;

OutputKind KindOfOutput(const std::string& path) {
    std::error_code ignored;
    switch (fs::status(path, ignored).type()) {
        case fs::file_type::directory:
            return OutputKind::Folder;
        case fs::file_type::regular:
        case fs::file_type::not_found:
        case fs::file_type::none:
            return OutputKind::File;
        default:
            return OutputKind::Stream;
    }
}

std::FILE* OpenOutputStream(const std::string& path, std::FILE* err, std::string& error,
                            bool& stopped) {
    stopped = false;
#if defined(_WIN32)
    (void)err;
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) error = "cannot open " + path + ": " + std::strerror(errno);
    return stream;
#else
    // Opened without waiting, a named pipe with no reader says ENXIO; polled so, the wait
    // ends at a stop request, which a blocked open would restart past (SA_RESTART).
    bool told = false;
    for (;;) {
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Writes wait for a slow reader, as standard output's do.
            const int flags = fcntl(fd, F_GETFL);
            std::FILE* stream = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0
                                    ? fdopen(fd, "wb")
                                    : nullptr;
            if (stream == nullptr) {
                error = "cannot open " + path + ": " + std::strerror(errno);
                close(fd);
            }
            return stream;
        }
        if (errno != ENXIO && errno != EINTR) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        if (CaptureStopRequested()) {
            stopped = true;
            return nullptr;
        }
        if (!told) {
            std::fprintf(err, "lamero-capture: waiting for a reader of %s\n", path.c_str());
            std::fflush(err);
            told = true;
        }
        const timespec pause{0, 20'000'000};
        nanosleep(&pause, nullptr);
    }
#endif
}

namespace {

// A name not taken yet stands for its folder and its last part.
bool SameByFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    const fs::path folderA = a.parent_path().empty() ? "." : a.parent_path();
    const fs::path folderB = b.parent_path().empty() ? "." : b.parent_path();
    return a.filename() == b.filename() && fs::equivalent(folderA, folderB, error) && !error;
}

}  // namespace

bool SameOutput(const std::string& a, const std::string& b) {
    std::error_code error;
    const fs::file_status status = fs::status(a, error);
    // Any number of writers may share a device (/dev/null).
    if (fs::is_character_file(status) || fs::is_block_file(status)) return false;
    const bool existsA = fs::exists(status);
    const bool existsB = fs::exists(b, error);
    if (existsA && existsB) return fs::equivalent(a, b, error) && !error;
    return !existsA && !existsB && SameByFolder(a, b);
}

bool SameOutput(std::FILE* stream, const std::string& path) {
#if defined(_WIN32)
    // Windows gives a stream no inode to compare; standard output sent to the figures'
    // own file goes unnoticed there.
    (void)stream;
    (void)path;
    return false;
#else
    struct stat a, b;
    return fstat(fileno(stream), &a) == 0 && !S_ISCHR(a.st_mode) && !S_ISBLK(a.st_mode) &&
           stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}
