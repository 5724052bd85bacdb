// SPDX-License-Identifier: MIT
// The files lamero-capture writes by name (-o, --measure-out): what a name stands for, how
// one that is not a regular file is opened, and whether two names are one file.
#pragma once

#include <cstdio>
#include <string>

enum class OutputKind {
    File,    // a regular file, or a name not taken yet: staged and renamed when complete
    Stream,  // a device or a named pipe: written where it stands, forward only
    Folder,  // no place for a file's bytes
};

OutputKind KindOfOutput(const std::string& path);

// Opens a Stream for writing. A named pipe's open waits for a reader (told once on err,
// when there is none yet); a stop request (Ctrl-C) ends the wait at once. Null when the
// open failed (error says why) or was stopped (stopped set).
std::FILE* OpenOutputStream(const std::string& path, std::FILE* err, std::string& error,
                            bool& stopped);

// True when the two names reach one file: the same device and inode (links followed, hard
// links too), or for a name not taken yet, the same name in the same folder. A device is
// never taken for a clash: any number of writers may share /dev/null.
bool SameOutput(const std::string& a, const std::string& b);
// True when stream (standard output sent somewhere) is the file that path names.
bool SameOutput(std::FILE* stream, const std::string& path);
