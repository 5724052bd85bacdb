// SPDX-License-Identifier: MIT
// Where a frame sink's bytes go: a file staged under a temporary name and renamed when
// complete, or a stream written where it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "record/staged_file.h"

class FrameTarget {
  public:
    FrameTarget() = default;
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;
    // Whatever is still open is abandoned as Abort leaves it.
    ~FrameTarget() { Abort(); }

    // A file under the target's name, written under a temporary name beside it (see
    // StagedFile): a failure never leaves half a file under the asked name.
    bool OpenFile(const std::filesystem::path& target);
    // A stream, written where it stands. A regular file (standard output sent to a file)
    // can go back to what it wrote; a pipe, a device, a terminal or a file opened for
    // appending goes forward only. closeAtEnd: Finish and Abort close it.
    void OpenStream(std::FILE* stream, bool closeAtEnd);

    bool IsOpen() const;
    // Overwrite works: a file, or a stream that is a regular file.
    bool CanGoBack() const { return kind_ != Kind::Forward; }
    // Appends at the end.
    bool Write(const void* data, std::size_t bytes);
    // Overwrites bytes at offset from where the target started (within what is written),
    // then goes back to the end. Only where CanGoBack.
    bool Overwrite(std::uint64_t offset, const void* data, std::size_t bytes);
    // A file is renamed to its target; a stream is flushed (and closed if asked).
    bool Finish();
    // A file leaves nothing behind; a stream is closed if asked, what it got stays.
    void Abort();

    // What failed, with the system's reason; empty while nothing has failed.
    const std::string& Error() const;

  private:
    enum class Kind {
        File,     // staged under a temporary name
        InPlace,  // a stream that is a regular file: written where it stands
        Forward,  // a pipe, a device, a terminal, a file opened for appending
    };

    // Keeps an earlier failure's text unless replace: the write or flush that failed
    // says why, a seek or close after it does not.
    bool StreamFailed(bool replace);
    bool CloseStream();

    Kind kind_ = Kind::File;
    StagedFile file_;
    std::FILE* stream_ = nullptr;
    bool closeAtEnd_ = false;
    std::int64_t start_ = 0;  // InPlace: where the stream stood when opened
    std::string error_;       // a stream's failure
};
