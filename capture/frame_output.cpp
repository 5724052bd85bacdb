#include "capture/frame_output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "record/csv.h"
#include "record/npy.h"

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Result words as the board gave them, little-endian whatever the host.
void PutWordsLittleEndian(char* out, const std::int16_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto w = static_cast<std::uint16_t>(words[i]);
        out[2 * i] = static_cast<char>(w & 0xFF);
        out[2 * i + 1] = static_cast<char>(w >> 8);
    }
}

// Where stream stands when it is a regular file that can go back to its header; -1 for
// a pipe, a device, or a file opened for appending (every write lands at its end).
std::int64_t RewritablePosition(std::FILE* stream) {
#if defined(_WIN32)
    struct _stat64 info;
    if (_fstat64(_fileno(stream), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
    return _ftelli64(stream);
#else
    const int fd = fileno(stream);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0) return -1;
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

bool FrameOutput::Open(FrameFormat format, const std::string& path, std::FILE* stream,
                       std::int32_t sampleRate, std::int64_t frameCount) {
    format_ = format;
    path_ = path;
    sampleRate_ = sampleRate;
    frameCount_ = frameCount;
    frames_ = 0;
    needsFrameCount_ = false;
    error_.clear();
    rows_.assign(256 * CsvRowCapacity, '\0');
    std::error_code ignored;
    const auto type = path.empty() ? std::filesystem::file_type::none
                                   : std::filesystem::status(path, ignored).type();
    if (!path.empty() && (type == std::filesystem::file_type::regular ||
                          type == std::filesystem::file_type::not_found ||
                          type == std::filesystem::file_type::none)) {
        kind_ = Kind::File;
        if (!file_.Open(path)) {
            error_ = file_.Error();
            return false;
        }
        return true;
    }
    if (!path.empty()) {
        opened_ = std::fopen(path.c_str(), "wb");
        if (opened_ == nullptr) {
            error_ = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        stream = opened_;
    }
    stream_ = stream;
    start_ = RewritablePosition(stream);
    kind_ = start_ >= 0 ? Kind::InPlace : Kind::Stream;
    if (kind_ == Kind::Stream && format == FrameFormat::Npy && frameCount <= 0) {
        needsFrameCount_ = true;
        error_ = "npy to " + Where() +
                 " needs --frames: its header carries the frame count, and a pipe or device "
                 "cannot go back to write it (use -o FILE, --frames N or --format raw)";
        CloseOpened();
        return false;
    }
    return true;
}

bool FrameOutput::Start() {
    switch (format_) {
        case FrameFormat::Csv: {
            const std::string header = CsvHeader({});
            return Write(header.data(), header.size());
        }
        case FrameFormat::Npy: {
            // A stream gets the count asked for; the others theirs at the end.
            const auto header =
                NpyHeader(kind_ == Kind::Stream ? static_cast<std::uint64_t>(frameCount_) : 0);
            return Write(header.data(), header.size());
        }
        case FrameFormat::Raw:
            return true;
    }
    return true;
}

bool FrameOutput::Append(const std::int16_t (&words)[512]) {
    std::size_t length = 0;
    switch (format_) {
        case FrameFormat::Csv:
            for (int k = 0; k < 256; ++k) {
                const CsvRow row{frames_, k, sampleRate_, words[2 * k], words[2 * k + 1], 0, 0};
                length += FormatCsvRow(rows_.data() + length, row, {});
            }
            break;
        case FrameFormat::Npy:
        case FrameFormat::Raw:
            PutWordsLittleEndian(rows_.data(), words, 512);
            length = 1024;
            break;
    }
    if (!Write(rows_.data(), length)) return false;
    ++frames_;
    return true;
}

bool FrameOutput::Finish() {
    const auto header = NpyHeader(static_cast<std::uint64_t>(frames_));
    switch (kind_) {
        case Kind::File:
            if (format_ == FrameFormat::Npy && !file_.Overwrite(0, header.data(), header.size())) {
                error_ = file_.Error();
                file_.Discard();
                return false;
            }
            if (!file_.Commit()) {
                error_ = file_.Error();
                return false;
            }
            return true;
        case Kind::InPlace:
            if (format_ == FrameFormat::Npy) {
                if (!SeekTo(stream_, start_, SEEK_SET) || !Write(header.data(), header.size()) ||
                    !SeekTo(stream_, 0, SEEK_END)) {
                    if (error_.empty())
                        error_ = std::string("cannot write the output: ") + std::strerror(errno);
                    return false;
                }
            }
            return Flush();
        case Kind::Stream:
            return Flush() && CloseOpened();
    }
    return true;
}

void FrameOutput::Abort() {
    if (kind_ == Kind::File) file_.Discard();
    CloseOpened();
}

std::string FrameOutput::Where() const {
    return path_.empty() ? "standard output" : path_;
}

std::int64_t FrameOutput::ShortOf() const {
    const bool early =
        kind_ == Kind::Stream && format_ == FrameFormat::Npy && frames_ < frameCount_;
    return early ? frameCount_ : 0;
}

bool FrameOutput::Flush() {
    if (std::fflush(stream_) == 0) return true;
    error_ = std::string("cannot write the output: ") + std::strerror(errno);
    CloseOpened();
    return false;
}

bool FrameOutput::CloseOpened() {
    if (opened_ == nullptr) return true;
    const bool closed = std::fclose(opened_) == 0;
    if (!closed && error_.empty())
        error_ = std::string("cannot write the output: ") + std::strerror(errno);
    opened_ = nullptr;
    stream_ = nullptr;
    return closed;
}

bool FrameOutput::Write(const void* data, std::size_t bytes) {
    if (kind_ == Kind::File) {
        if (file_.Write(data, bytes)) return true;
        error_ = file_.Error();
        return false;
    }
    if (stream_ != nullptr && std::fwrite(data, 1, bytes, stream_) == bytes) return true;
    error_ = std::string("cannot write the output: ") + std::strerror(errno);
    return false;
}
