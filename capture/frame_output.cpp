// SPDX-License-Identifier: MIT
#include "capture/frame_output.h"

#include "capture/output_path.h"
#include "record/csv.h"
#include "record/npy.h"
#include "record/raw.h"

namespace {

std::unique_ptr<FrameSink> MakeSink(FrameFormat format, std::int32_t sampleRate,
                                    std::int64_t frameCount) {
    switch (format) {
        case FrameFormat::Csv:
            return std::make_unique<CsvSink>(sampleRate);
        case FrameFormat::Npy:
            // A stream gets the count asked for; the others theirs at the end.
            return std::make_unique<NpySink>(static_cast<std::uint64_t>(frameCount));
        case FrameFormat::Raw:
            return std::make_unique<RawSink>();
    }
    return std::make_unique<RawSink>();
}

}  // namespace

bool FrameOutput::Open(FrameFormat format, const std::string& path, std::FILE* stream,
                       std::FILE* err, std::int32_t sampleRate, std::int64_t frameCount) {
    format_ = format;
    path_ = path;
    frameCount_ = frameCount;
    needsFrameCount_ = false;
    stopped_ = false;
    error_.clear();
    sink_ = MakeSink(format, sampleRate, frameCount);
    if (path.empty()) {
        sink_->OpenStream(stream, false);
    } else {
        switch (KindOfOutput(path)) {
            case OutputKind::File:
                return sink_->OpenFile(path);
            case OutputKind::Folder:
                error_ = path + " is a folder: name a file for the frames";
                sink_.reset();
                return false;
            case OutputKind::Stream:
                std::FILE* opened = OpenOutputStream(path, err, error_, stopped_);
                if (opened == nullptr) {
                    sink_.reset();
                    return false;
                }
                sink_->OpenStream(opened, true);
                break;
        }
    }
    if (!sink_->CanGoBack() && format == FrameFormat::Npy && frameCount <= 0) {
        needsFrameCount_ = true;
        error_ = "npy to " + Where() +
                 " needs --frames: its header carries the frame count, and a pipe or device "
                 "cannot go back to write it (use -o FILE, --frames N or --format raw)";
        sink_->Abort();
        sink_.reset();
        return false;
    }
    return true;
}

bool FrameOutput::Start() {
    return sink_ != nullptr && sink_->Start();
}

bool FrameOutput::Append(const std::int16_t (&words)[512]) {
    return sink_ != nullptr && sink_->Append({words, Frames()});
}

bool FrameOutput::Finish() {
    return sink_ != nullptr && sink_->Finish();
}

void FrameOutput::Abort() {
    if (sink_ != nullptr) sink_->Abort();
}

std::int64_t FrameOutput::Frames() const {
    return sink_ != nullptr ? static_cast<std::int64_t>(sink_->Frames()) : 0;
}

const std::string& FrameOutput::Error() const {
    return sink_ != nullptr ? sink_->Error() : error_;
}

std::string FrameOutput::Where() const {
    return path_.empty() ? "standard output" : path_;
}

std::int64_t FrameOutput::ShortOf() const {
    const bool early = sink_ != nullptr && !sink_->CanGoBack() && format_ == FrameFormat::Npy &&
                       Frames() < frameCount_;
    return early ? frameCount_ : 0;
}
