// Where lamero-capture puts its frames: a file written under a temporary name and renamed
// when complete, or standard output. The same bytes either way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/options.h"
#include "record/staged_file.h"

class FrameOutput {
  public:
    FrameOutput() = default;
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;
    ~FrameOutput() { CloseOpened(); }

    // path empty: stream (standard output). A path that names something other than a
    // regular file (/dev/null, a pipe) is written directly, as a stream: renaming a
    // finished file over it would replace the device. sampleRate gives the CSV's frequencies;
    // expectedFrames, when known, reserves room for an npy file held until the end.
    bool Open(FrameFormat format, const std::string& path, std::FILE* stream,
              std::int32_t sampleRate, std::int64_t expectedFrames);
    // Appends one result frame (256 bins as re, im pairs). No allocation, except that a
    // stream of npy frames past the expected count grows what it holds.
    bool Append(const std::int16_t (&words)[512]);
    // Completes the file: the npy header gets its frame count, a file its name.
    bool Finish();
    // Leaves no file under the asked name, and nothing partial where it was asked.
    void Abort();

    std::int64_t Frames() const { return frames_; }
    // What failed, in English, with the system's reason.
    const std::string& Error() const { return error_; }

  private:
    bool Write(const void* data, std::size_t bytes);
    bool CloseOpened();

    FrameFormat format_ = FrameFormat::Csv;
    std::int32_t sampleRate_ = 0;
    StagedFile file_;
    std::FILE* stream_ = nullptr;  // set when writing to a stream instead of a file
    std::FILE* opened_ = nullptr;  // the stream when this opened it (a device or pipe)
    // An npy header carries the frame count, which a stream cannot go back to write.
    std::vector<std::int16_t> held_;
    std::vector<char> rows_;  // one frame's CSV rows
    std::int64_t frames_ = 0;
    std::string error_;
};
