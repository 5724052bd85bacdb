// SPDX-License-Identifier: MIT
// A frame sink: result frames in one file format, to a file or a stream. One per format
// (CsvSink in csv.h, NpySink in npy.h, RawSink in raw.h); the window's export and
// recording and lamero-capture all write through them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "record/frame_target.h"

// One result frame as a sink takes it: 512 words, (re, im) per bin, and its number in the
// run. peakDb and averageDb (256 values each) are read only by a CSV with those columns.
struct SinkFrame {
    const std::int16_t (&words)[512];
    std::int64_t number;
    const double* peakDb = nullptr;
    const double* averageDb = nullptr;
};

class FrameSink {
  public:
    FrameSink() = default;
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;
    virtual ~FrameSink() = default;

    // Opens the target (FrameTarget); writes nothing yet.
    bool OpenFile(const std::filesystem::path& target);
    void OpenStream(std::FILE* stream, bool closeAtEnd = false);
    // Writes the header (the npy frame count is filled in by Finish where the target can
    // go back to it).
    bool Start() { return WriteHeader(); }
    // Appends one frame. No allocation.
    bool Append(const SinkFrame& frame);
    // Completes the header where it can, then finishes the target.
    bool Finish();
    // Leaves no file under the asked name; a stream keeps what it got.
    void Abort() { target_.Abort(); }

    bool IsOpen() const { return target_.IsOpen(); }
    bool CanGoBack() const { return target_.CanGoBack(); }
    std::uint64_t Frames() const { return frames_; }
    const std::string& Error() const { return target_.Error(); }

  protected:
    virtual bool WriteHeader() = 0;
    virtual bool WriteFrame(const SinkFrame& frame) = 0;
    // Called by Finish where the target can go back: the header's final form.
    virtual bool CompleteHeader() { return true; }

    FrameTarget target_;
    std::uint64_t frames_ = 0;
};
