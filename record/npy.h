// Result frames as a NumPy .npy file: an int16 array of shape (frames, 256, 2), bin k of
// frame n at [n, k] as (re, im), the raw Q15 words, little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "record/staged_file.h"

// The header is padded to a fixed size, so the frame count can be written at the end
// of a stream of frames without moving them.
inline constexpr std::size_t NpyHeaderSize = 128;

// Version 1.0 header: magic, version, length, then the array's description padded
// with spaces and ended by a newline.
std::array<char, NpyHeaderSize> NpyHeader(std::uint64_t frames);

class NpyWriter {
  public:
    // Starts the temporary file with a header for 0 frames.
    bool Open(const std::filesystem::path& target);
    // Appends one result frame: 512 words, (re, im) per bin.
    bool Append(const std::int16_t (&frame)[512]);
    // Writes the frame count into the header, then renames the file to the target.
    bool Finish();
    // Removes the temporary file; the target is left as it was.
    void Abort() { file_.Discard(); }

    bool IsOpen() const { return file_.IsOpen(); }
    std::uint64_t Frames() const { return frames_; }
    const std::string& Error() const { return file_.Error(); }
    const std::filesystem::path& Target() const { return file_.Target(); }

  private:
    StagedFile file_;
    std::uint64_t frames_ = 0;
};
