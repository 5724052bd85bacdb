#include "capture/frame_output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "record/csv.h"
#include "record/npy.h"

namespace {

// Result words as the board gave them, little-endian whatever the host.
void PutWordsLittleEndian(char* out, const std::int16_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto w = static_cast<std::uint16_t>(words[i]);
        out[2 * i] = static_cast<char>(w & 0xFF);
        out[2 * i + 1] = static_cast<char>(w >> 8);
    }
}

}  // namespace

bool FrameOutput::Open(FrameFormat format, const std::string& path, std::FILE* stream,
                       std::int32_t sampleRate, std::int64_t expectedFrames) {
    format_ = format;
    sampleRate_ = sampleRate;
    frames_ = 0;
    error_.clear();
    held_.clear();
    rows_.assign(256 * CsvRowCapacity, '\0');
    std::error_code ignored;
    const auto type = path.empty() ? std::filesystem::file_type::none
                                   : std::filesystem::status(path, ignored).type();
    if (type != std::filesystem::file_type::none && type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found) {
        opened_ = std::fopen(path.c_str(), "wb");
        if (opened_ == nullptr) {
            error_ = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        stream = opened_;
    }
    if (path.empty() || opened_ != nullptr) {
        stream_ = stream;
        if (format == FrameFormat::Npy && expectedFrames > 0)
            held_.reserve(static_cast<std::size_t>(expectedFrames) * 512);
    } else {
        stream_ = nullptr;
        if (!file_.Open(path)) {
            error_ = file_.Error();
            return false;
        }
    }
    switch (format) {
        case FrameFormat::Csv: {
            const std::string header = CsvHeader({});
            return Write(header.data(), header.size());
        }
        case FrameFormat::Npy:
            // A file gets its count at the end; a stream gets the whole file then.
            if (stream_ == nullptr) return Write(NpyHeader(0).data(), NpyHeaderSize);
            return true;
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
            if (stream_ != nullptr) {
                held_.insert(held_.end(), words, words + 512);
                ++frames_;
                return true;
            }
            [[fallthrough]];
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
    if (format_ == FrameFormat::Npy) {
        const auto header = NpyHeader(static_cast<std::uint64_t>(frames_));
        if (stream_ == nullptr) {
            if (!file_.Overwrite(0, header.data(), header.size())) {
                error_ = file_.Error();
                return false;
            }
        } else {
            std::vector<char> bytes(held_.size() * 2);
            PutWordsLittleEndian(bytes.data(), held_.data(), held_.size());
            if (!Write(header.data(), header.size()) || !Write(bytes.data(), bytes.size()))
                return false;
        }
    }
    if (stream_ != nullptr) {
        if (std::fflush(stream_) != 0) {
            error_ = std::string("cannot write the output: ") + std::strerror(errno);
            CloseOpened();
            return false;
        }
        return CloseOpened();
    }
    if (!file_.Commit()) {
        error_ = file_.Error();
        return false;
    }
    return true;
}

void FrameOutput::Abort() {
    if (stream_ == nullptr) file_.Discard();
    CloseOpened();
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
    if (stream_ == nullptr) {
        if (file_.Write(data, bytes)) return true;
        error_ = file_.Error();
        return false;
    }
    if (std::fwrite(data, 1, bytes, stream_) == bytes) return true;
    error_ = std::string("cannot write the output: ") + std::strerror(errno);
    return false;
}
