// SPDX-License-Identifier: MIT
#include "config/bit_file.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/config/bit_file_helpers.h"

namespace {

using bitfile_test::Bitstream;
using bitfile_test::MakeBit;

// Bitstream(1000) begins with pad words and the sync word, and MakeBit wraps it with the default
// part, so every header field and the data must come back exactly as written.
TEST(BitFile, AWellFormedFileGivesItsFieldsAndBitstream) {
    const std::vector<std::uint8_t> data = Bitstream(1000);
    BitFile file;
    ASSERT_EQ(ParseBitFile(MakeBit(data), file), BitFileProblem::None);
    EXPECT_EQ(file.design, "fft_top;UserID=0xFFFFFFFF");
    EXPECT_EQ(file.part, "3s200ft256");
    EXPECT_EQ(file.date, "2026/12/15");
    EXPECT_EQ(file.time, "13:44:12");
    EXPECT_EQ(file.data, data);
}

TEST(BitFile, EveryWayAFileIsWrongIsNamed) {
    const std::vector<std::uint8_t> good = MakeBit(Bitstream(1000));
    // A thousand 0xFF bytes are all pad words with no sync word after them, so this file fails
    // only the sync check.
    std::vector<std::uint8_t> noSync = MakeBit(std::vector<std::uint8_t>(1000, 0xFF));
    std::vector<std::uint8_t> longer = good;
    // A single byte beyond the length given by the 'e' field makes the whole file refused, not
    // ignored.
    longer.push_back(0);
    std::vector<std::uint8_t> badKey = good;
    // MakeBit's fixed preamble is 13 bytes long, which puts the first field key at index 13.
    badKey[13] = 'x';  // the 'a' field's key
    // The 'a' field starts at byte 13: a key, two length bytes, then 25 characters and a NUL,
    // which end at byte 41. Keeping only 40 bytes therefore cuts the file inside the header.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        BitFileProblem problem;
    } cases[] = {
        {"empty", {}, BitFileProblem::NotBitFile},
        {"text", std::vector<std::uint8_t>(100, 'x'), BitFileProblem::NotBitFile},
        {"a field's key", badKey, BitFileProblem::NotBitFile},
        {"bytes past the bitstream", longer, BitFileProblem::NotBitFile},
        {"cut in the header", {good.begin(), good.begin() + 40}, BitFileProblem::Cut},
        {"cut in the bitstream", {good.begin(), good.end() - 1}, BitFileProblem::Cut},
        {"another part", MakeBit(Bitstream(1000), "3s400ft256"), BitFileProblem::WrongPart},
        {"no sync word", noSync, BitFileProblem::NoSyncWord},
    };
    // Each case parses into a fresh BitFile, and c.what names the case that fails.
    for (const auto& c : cases) {
        BitFile file;
        EXPECT_EQ(ParseBitFile(c.bytes, file), c.problem) << c.what;
    }
}

TEST(BitFile, OnlyTheXc3s200InItsPackagesIsOurPart) {
    // Case, the xc prefix and the package suffix are all optional.
    for (const char* part : {"3s200ft256", "3s200pq208", "xc3s200vq100", "XC3S200TQ144", "3s200"})
        EXPECT_TRUE(IsXc3s200Part(part)) << part;
    // A longer device number or a trailing family letter makes the part a different one.
    for (const char* part : {"3s400ft256", "3s2000fg676", "3s200aft256", "3s200e", "", "6slx9"})
        EXPECT_FALSE(IsXc3s200Part(part)) << part;
}

TEST(BitFile, ReadsFromDiskAndSaysWhenItCannot) {
    const std::string path = testing::TempDir() + "config_test.bit";
    const std::vector<std::uint8_t> bytes = MakeBit(Bitstream(300));
    {
        // The stream closes at the end of this scope, so the bytes are on disk before ReadBitFile
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    BitFile file;
    EXPECT_EQ(ReadBitFile(path, file), BitFileProblem::None);
    EXPECT_EQ(file.data.size(), 300u);
    std::remove(path.c_str());
    // Once the file is removed, the same path must give Unreadable.
    EXPECT_EQ(ReadBitFile(path, file), BitFileProblem::Unreadable);
}

// Only a regular file is read, and no more of it than the longest .bit file: a named pipe
// would wait for a writer, a device could go on for ever.
TEST(BitFile, WhatIsNotARegularFileOfABitFilesSizeIsNotRead) {
    const std::filesystem::path dir = testing::TempDir() + "config_test_not_a_file";
    // Clearing leftovers from an earlier run keeps mkfifo from failing because the path already
    // exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string large = (dir / "large.bit").string();
    {
        // One byte over the limit is the smallest size that must be refused; the expected result
        // is TooLarge rather than NotBitFile, so the size is judged before the contents.
        const std::vector<char> zeros(MaxBitFileBytes + 1);
        std::ofstream(large, std::ios::binary)
            .write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    std::vector<std::pair<std::string, BitFileProblem>> cases = {
        {dir.string(), BitFileProblem::Folder},
        {large, BitFileProblem::TooLarge},
    };
#if !defined(_WIN32)
    const std::string fifo = (dir / "fifo.bit").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, BitFileProblem::NotAFile});
    // A character device that never ends is refused like the pipe.
    cases.push_back({"/dev/zero", BitFileProblem::NotAFile});
#endif
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path);
        BitFile file;
        EXPECT_EQ(ReadBitFile(path, file), problem);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
