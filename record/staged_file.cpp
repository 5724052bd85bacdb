#include "record/staged_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

std::FILE* OpenForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    // The wide-character call reaches every file name the system allows.
    return _wfopen(path.c_str(), L"w+b");
#else
    return std::fopen(path.c_str(), "w+b");
#endif
}

}  // namespace

StagedFile::~StagedFile() {
    Discard();
}

bool StagedFile::Open(const std::filesystem::path& target) {
    Discard();
    error_.clear();
    target_ = target;
    temporary_ = target;
    temporary_ += ".part";
    file_ = OpenForWriting(temporary_);
    if (file_ == nullptr) return Fail("create", temporary_);
    return true;
}

bool StagedFile::Write(const void* data, std::size_t bytes) {
    if (file_ == nullptr) return false;
    if (std::fwrite(data, 1, bytes, file_) != bytes) return Fail("write", temporary_);
    return true;
}

bool StagedFile::Overwrite(std::uint64_t offset, const void* data, std::size_t bytes) {
    if (file_ == nullptr) return false;
    // Offsets here are header offsets, far below the range of long.
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return Fail("seek", temporary_);
    if (!Write(data, bytes)) return false;
    if (std::fseek(file_, 0, SEEK_END) != 0) return Fail("seek", temporary_);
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
        Fail("write", temporary_);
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

bool StagedFile::Fail(const char* what, const std::filesystem::path& path) {
    const int code = errno;
    error_ = std::string("cannot ") + what + " " + path.string() + ": " +
             (code != 0 ? std::strerror(code) : "unknown error");
    return false;
}
