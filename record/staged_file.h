// SPDX-License-Identifier: MIT
// A file written under a temporary name beside the asked one and renamed to it only
// when complete, so a failure never leaves half a file under the asked name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class StagedFile {
  public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // An open file that was never committed is removed.
    ~StagedFile();

    // Creates the temporary file in the target's folder: the target's name, a random
    // part and ".part" (out.csv.k3Zq9a.part). It is always a new file, never a link or a
    // file that was there, so another user of a shared folder cannot plant a link that
    // has this user write through it; a name already taken is passed over.
    bool Open(const std::filesystem::path& target);
    bool IsOpen() const { return file_ != nullptr; }
    // Appends at the end of the file.
    bool Write(const void* data, std::size_t bytes);
    // Overwrites bytes at offset (within what is written) and goes back to the end.
    bool Overwrite(std::uint64_t offset, const void* data, std::size_t bytes);
    // Flushes and closes the temporary file, then renames it over the target.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

    // The failed call and the asked file's name with the reason, empty while nothing
    // has failed.
    const std::string& Error() const { return error_; }
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

  private:
    bool Fail(const char* what);

    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::string error_;
};
