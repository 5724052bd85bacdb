// SPDX-License-Identifier: MIT
#include "record/frame_target.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Where stream stands when it is a regular file that can go back to its start; -1 for a
// pipe, a device, or a file opened for appending (every write lands at its end).
std::int64_t RewritablePosition(std::FILE* stream) {
#if defined(_WIN32)
    struct _stat64 info;
    // A stream that is not a regular file, or whose descriptor cannot be examined, goes forward
    // only.
    if (_fstat64(_fileno(stream), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return _ftelli64(stream);
#else
    const int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int flags = fcntl(fd, F_GETFL);
    // Under O_APPEND every write lands at the end, so an overwrite at start_ would land after the
    // frames instead; such a stream counts as forward only.
    if (flags < 0 || (flags & O_APPEND) != 0) return -1;
    // ftello reports failure as -1, which also makes the stream Forward.
    return ftello(stream);
#endif
}

bool SeekTo(std::FILE* stream, std::int64_t offset, int whence) {
#if defined(_WIN32)
    return _fseeki64(stream, offset, whence) == 0;
#else
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
#endif
}

}  // namespace

bool FrameTarget::OpenFile(const std::filesystem::path& target) {
    // Abort first, so a target reopened while open discards its staged file or closes its stream
    // before taking the new one.
    Abort();
    error_.clear();
    kind_ = Kind::File;
    return file_.Open(target);
}

void FrameTarget::OpenStream(std::FILE* stream, bool closeAtEnd) {
    Abort();
    error_.clear();
    stream_ = stream;
    closeAtEnd_ = closeAtEnd;
    start_ = RewritablePosition(stream);
    // start_ is where the stream stood, for example 4096 when something was written before;
    // Overwrite counts its offsets from there.
    kind_ = start_ >= 0 ? Kind::InPlace : Kind::Forward;
}

bool FrameTarget::IsOpen() const {
    return kind_ == Kind::File ? file_.IsOpen() : stream_ != nullptr;
}

const std::string& FrameTarget::Error() const {
    return kind_ == Kind::File ? file_.Error() : error_;
}

bool FrameTarget::Write(const void* data, std::size_t bytes) {
    if (kind_ == Kind::File) return file_.Write(data, bytes);
    if (stream_ != nullptr && std::fwrite(data, 1, bytes, stream_) == bytes) return true;
    return StreamFailed(true);
}

bool FrameTarget::Overwrite(std::uint64_t offset, const void* data, std::size_t bytes) {
    switch (kind_) {
        case Kind::File:
            return file_.Overwrite(offset, data, bytes);
        case Kind::InPlace:
            // Offsets are relative to start_: a header at offset 0 on a stream opened at 4096 is
            // written at byte 4096.
            if (stream_ == nullptr ||
                !SeekTo(stream_, start_ + static_cast<std::int64_t>(offset), SEEK_SET))
                return StreamFailed(false);
            // Write has already recorded its own reason on failure.
            if (!Write(data, bytes)) return false;
            // Back to the end, so later writes append after the frames rather than over them.
            if (!SeekTo(stream_, 0, SEEK_END)) return StreamFailed(false);
            return true;
        case Kind::Forward:
            // A forward-only stream cannot overwrite; false is returned and no error text is set.
            break;
    }
    return false;
}

bool FrameTarget::Finish() {
    if (kind_ == Kind::File) return file_.Commit();
    if (stream_ == nullptr) return false;
    // The flush's reason is kept; the stream is still closed if asked, and a close failure does
    // not replace that text.
    if (std::fflush(stream_) != 0) {
        StreamFailed(true);
        CloseStream();
        return false;
    }
    return CloseStream();
}

void FrameTarget::Abort() {
    // Each is a no-op when nothing of its kind is open, so Abort works whatever kind_ is.
    file_.Discard();
    CloseStream();
}

bool FrameTarget::StreamFailed(bool replace) {
    if (replace || error_.empty())
        error_ = std::string("cannot write the output: ") + std::strerror(errno);
    return false;
}

bool FrameTarget::CloseStream() {
    std::FILE* const stream = stream_;
    // Cleared before fclose, so a later Finish or Abort never closes the same stream twice.
    stream_ = nullptr;
    // A stream not owned (closeAtEnd false), such as standard output, is only let go.
    if (stream == nullptr || !closeAtEnd_) return true;
    if (std::fclose(stream) == 0) return true;
    return StreamFailed(false);
}
