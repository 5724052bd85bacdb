// SPDX-License-Identifier: MIT
#include "record/staged_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <system_error>

#include "record/staged_file_testing.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::string (*NameSource)() = nullptr;

// Six letters or digits, as mkstemp's: 62^6 names, so a name another user plants ahead
// is met by chance only, and then passed over.
std::string RandomPart() {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 generator(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string part(6, ' ');
    for (char& c : part) c = Letters[generator() % (sizeof Letters - 1)];
    return part;
}

// Creates path as a new file open for reading and writing. Something already there
// under the name (a file, a folder, a link, even a dangling one) is never opened: the
// result is nullptr with errno EEXIST.
std::FILE* CreateNew(const std::filesystem::path& path) {
#ifdef _WIN32
    // _O_EXCL opens with CREATE_NEW, which fails on any existing name, a link included.
    int fd = -1;
    const errno_t error =
        _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    std::FILE* file = _wfdopen(fd, L"w+b");
#else
    // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so twice.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w+b");
#endif
    if (file == nullptr) {
        const int code = errno;
#ifdef _WIN32
        _close(fd);
#else
        close(fd);
#endif
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        errno = code;
    }
    return file;
}

}  // namespace

void SetStagedFileNamesForTest(std::string (*next)()) {
    NameSource = next;
}

StagedFile::~StagedFile() {
    Discard();
}

bool StagedFile::Open(const std::filesystem::path& target) {
    Discard();
    error_.clear();
    target_ = target;
    // Only a name that is taken is tried again; any other failure (no such folder, no
    // right to write there) is the same for every name.
    constexpr int Tries = 100;
    for (int i = 0; i < Tries; ++i) {
        temporary_ = target;
        temporary_ += "." + (NameSource != nullptr ? NameSource() : RandomPart()) + ".part";
        file_ = CreateNew(temporary_);
        if (file_ != nullptr) return true;
        if (errno != EEXIST) break;
    }
    temporary_.clear();
    return Fail("create");
}

bool StagedFile::Write(const void* data, std::size_t bytes) {
    if (file_ == nullptr) return false;
    if (std::fwrite(data, 1, bytes, file_) != bytes) return Fail("write");
    return true;
}

bool StagedFile::Overwrite(std::uint64_t offset, const void* data, std::size_t bytes) {
    if (file_ == nullptr) return false;
    // Offsets here are header offsets, far below the range of long.
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return Fail("write");
    if (!Write(data, bytes)) return false;
    if (std::fseek(file_, 0, SEEK_END) != 0) return Fail("write");
    return true;
}

bool StagedFile::Commit() {
    if (file_ == nullptr) return false;
    // fflush and fclose report a full disk that buffered writes did not see yet.
    const bool flushed = std::fflush(file_) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        if (!flushed) errno = flushErrno;
        Fail("write");
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        return false;
    }
    std::error_code ec;
    // A device, pipe or socket in the target's place is never replaced by a file: with
    // the rights to do it (root saving to /dev/null, say) that would break the system.
    const auto type = std::filesystem::symlink_status(target_, ec).type();
    if (type == std::filesystem::file_type::block ||
        type == std::filesystem::file_type::character || type == std::filesystem::file_type::fifo ||
        type == std::filesystem::file_type::socket) {
        error_ = "cannot replace " + target_.string() + ": it is not a regular file";
        std::filesystem::remove(temporary_, ec);
        return false;
    }
    ec.clear();
    // The rename replaces whatever has the target's name, a link too, and never writes
    // through it.
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        error_ = "cannot rename " + temporary_.string() + " to " + target_.string() + ": " +
                 ec.message();
        std::filesystem::remove(temporary_, ec);
        return false;
    }
    return true;
}

void StagedFile::Discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

bool StagedFile::Fail(const char* what) {
    const int code = errno;
    error_ = std::string("cannot ") + what + " " + target_.string() + ": " +
             (code != 0 ? std::strerror(code) : "unknown error");
    return false;
}
