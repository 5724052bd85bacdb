// SPDX-License-Identifier: MIT
// Where lamero-capture puts its frames: the sink of the asked format, to a file written
// under a temporary name and renamed when complete, or to a stream. The same bytes either
// way, and memory stays flat: every frame goes out as it comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "capture/options.h"
#include "record/frame_sink.h"

class FrameOutput {
  public:
    // path empty: stream (standard output). A path that names something other than a
    // regular file (/dev/null, a named pipe) is written directly, as a stream: renaming a
    // finished file over it would replace the device; a named pipe's open waits for a
    // reader, or a stop (Stopped), telling err once. A stream that is a regular file
    // (standard output sent to a file) is written in place, its npy header completed at
    // the end. Any other stream cannot go back to its header, so npy there needs the
    // frame count up front: frameCount, 0 when unknown (--seconds), which is then
    // refused (NeedsFrameCount). sampleRate gives the CSV's frequencies. Writes nothing
    // yet: a file is created, so a folder that is missing or not writable shows here.
    bool Open(FrameFormat format, const std::string& path, std::FILE* stream, std::FILE* err,
              std::int32_t sampleRate, std::int64_t frameCount);
    // Writes the CSV header or the npy header (the frame count is filled in by Finish
    // where the output can go back to it).
    bool Start();
    // Appends one result frame (256 bins as re, im pairs), numbered as the frames
    // written so far, or as the stream's sequence number. No allocation.
    bool Append(const std::int16_t (&words)[512]);
    bool Append(const std::int16_t (&words)[512], std::int64_t number);
    // For a stream's frames in npy or raw to a file: FILE.seq beside it, each frame's
    // sequence number on a line of its own; completed and removed with the file.
    bool OpenSequenceFile();
    // Completes the output: the npy header gets its frame count, a file its name.
    bool Finish();
    // Leaves no file under the asked name, and nothing partial where it was asked.
    void Abort();

    std::int64_t Frames() const;
    // The npy refusal of Open: a stream that cannot go back, and no count up front.
    bool NeedsFrameCount() const { return needsFrameCount_; }
    // Open gave up waiting for a named pipe's reader at a stop request.
    bool Stopped() const { return stopped_; }
    // The file's name, or "standard output".
    std::string Where() const;
    // An npy stream whose header announced more frames than it got (a run that ended
    // early): the count it announced; 0 otherwise.
    std::int64_t ShortOf() const;
    // What failed, in English, with the system's reason.
    const std::string& Error() const;

  private:
    std::string SequencePath() const;

    FrameFormat format_ = FrameFormat::Csv;
    std::string path_;
    std::int64_t frameCount_ = 0;
    std::unique_ptr<FrameSink> sink_;
    bool needsFrameCount_ = false;
    bool stopped_ = false;
    std::string error_;  // a failure before the sink is open
    std::FILE* sequence_ = nullptr;
};
