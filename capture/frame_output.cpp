// SPDX-License-Identifier: MIT
#include "capture/frame_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capture/output_path.h"
#include "record/csv.h"
#include "record/npy.h"
#include "record/raw.h"

namespace {

// Picks the sink for the format. Only the npy sink is given the asked frame count, because its
// header holds a count. The CSV sink takes the sample rate for its frequency column. The return
// after the switch gives a raw sink for a value outside the three formats.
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

// Every field a run sets is reset before anything can fail, so a reused FrameOutput never carries
// an old error, stop flag or refusal into the next Open.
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
        // The caller's stream is passed with false, while a stream this method opens itself is
        // passed with true.
        sink_->OpenStream(stream, false);
    } else {
        switch (KindOfOutput(path)) {
            case OutputKind::File:
                // A regular file returns here, so it never reaches the npy count check below.
                // Finish completes its header in place.
                return sink_->OpenFile(path);
            case OutputKind::Folder:
                // Nothing is created for a folder. Dropping the sink makes Start and Append return
                // false.
                error_ = path + " is a folder: name a file for the frames";
                sink_.reset();
                return false;
            case OutputKind::Stream:
                // On failure, OpenOutputStream fills error_, and it sets stopped_ when a stop
                // request ended the wait for a reader.
                std::FILE* opened = OpenOutputStream(path, err, error_, stopped_);
                if (opened == nullptr) {
                    sink_.reset();
                    return false;
                }
                sink_->OpenStream(opened, true);
                break;
        }
    }
    // For example, --format npy to a pipe with --seconds 5 has frameCount 0 and is refused here,
    // while --frames 200 passes. Abort runs before reset so the sink can undo what it opened.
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
    // The number is Frames() read before this frame goes out: after three frames are written, the
    // next is numbered 3.
    return Append(words, Frames());
}

bool FrameOutput::Append(const std::int16_t (&words)[512], std::int64_t number) {
    // The sink writes first, so a number reaches the .seq file only for a frame that was written,
    // and the two stay line for line.
    if (sink_ == nullptr || !sink_->Append({words, number})) return false;
    if (sequence_ != nullptr &&
        std::fprintf(sequence_, "%lld\n", static_cast<long long>(number)) < 0) {
        error_ = SequencePath() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string FrameOutput::SequencePath() const {
    return path_ + ".seq";
}

bool FrameOutput::OpenSequenceFile() {
    // Returns true without creating a file for CSV, for standard output and for a path that is not
    // a regular file, so callers need not test these cases first.
    if (format_ == FrameFormat::Csv || path_.empty() || KindOfOutput(path_) != OutputKind::File)
        return true;
    sequence_ = std::fopen(SequencePath().c_str(), "wb");
    if (sequence_ == nullptr) error_ = SequencePath() + ": " + std::strerror(errno);
    return sequence_ != nullptr;
}

bool FrameOutput::Finish() {
    if (sequence_ != nullptr) {
        const bool closed = std::fclose(sequence_) == 0;
        sequence_ = nullptr;
        // A failed close of the .seq file returns at once, and the sink's Finish is not reached.
        if (!closed) {
            error_ = SequencePath() + ": " + std::strerror(errno);
            return false;
        }
    }
    return sink_ != nullptr && sink_->Finish();
}

void FrameOutput::Abort() {
    if (sequence_ != nullptr) {
        std::fclose(sequence_);
        sequence_ = nullptr;
        // Removing the file means no .seq is left beside an output that Abort withdrew.
        std::remove(SequencePath().c_str());
    }
    if (sink_ != nullptr) sink_->Abort();
}

std::int64_t FrameOutput::Frames() const {
    return sink_ != nullptr ? static_cast<std::int64_t>(sink_->Frames()) : 0;
}

const std::string& FrameOutput::Error() const {
    // error_ comes first, since it holds a failure from before the sink opened or from the .seq
    // file. The sink's message is used only when error_ is empty and a sink exists.
    return sink_ != nullptr && error_.empty() ? sink_->Error() : error_;
}

std::string FrameOutput::Where() const {
    return path_.empty() ? "standard output" : path_;
}

std::int64_t FrameOutput::ShortOf() const {
    // Only an npy stream that cannot go back can fall short. Example: --frames 200 to a pipe,
    // stopped after 150 frames, returns 200. Finish fixes the header of a file or seekable stream,
    // so those give 0.
    const bool early = sink_ != nullptr && !sink_->CanGoBack() && format_ == FrameFormat::Npy &&
                       Frames() < frameCount_;
    return early ? frameCount_ : 0;
}
