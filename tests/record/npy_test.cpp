// SPDX-License-Identifier: MIT
#include "record/npy.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/record/numpy.h"
#include "tests/record/temp_dir.h"

namespace {

// Frame n: bin k holds (n * 1000 + k, -k), with the extremes in the last bin.
void MakeFrame(int n, std::int16_t (&frame)[512]) {
    // Each frame holds 512 words as 256 interleaved (re, im) pairs, so frame 1, bin 7 gets re 1007
    // and im -7, which the NumPy check below reads back as [1007, -7].
    for (int k = 0; k < 256; ++k) {
        frame[2 * k] = static_cast<std::int16_t>(n * 1000 + k);
        frame[2 * k + 1] = static_cast<std::int16_t>(-k);
    }
    // Bin 255 is overwritten with the int16 extremes so the read-back covers both ends of the
    // range: a[0, 255, 0] is 32767 and a[1, 255, 1] is -32768.
    frame[510] = 32767;
    frame[511] = -32768;
}

TEST(NpyTest, HeaderIsVersionOneAlignedToSixtyFourBytes) {
    const auto header = NpyHeader(12345);
    const std::string text(header.begin(), header.end());
    EXPECT_EQ(text.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
    // Bytes 8 and 9 hold the dictionary's length, little-endian, so 10 + length is the whole
    // header size; 128 is two 64-byte blocks.
    const int length = static_cast<unsigned char>(text[8]) | static_cast<unsigned char>(text[9])
                                                                 << 8;
    EXPECT_EQ(10 + length, 128);
    const std::string dict = "{'descr': '<i2', 'fortran_order': False, 'shape': (12345, 256, 2), }";
    EXPECT_EQ(text.substr(10, dict.size()), dict);
    // Spaces pad the dictionary up to byte 127, and the newline ends the header there.
    EXPECT_EQ(text.find_first_not_of(' ', 10 + dict.size()), 127u);
    EXPECT_EQ(text.back(), '\n');
    // The largest count still fits before the newline.
    const auto largest = NpyHeader(UINT64_MAX);
    EXPECT_NE(std::string(largest.begin(), largest.end()).find("(18446744073709551615, 256, 2), }"),
              std::string::npos);
    EXPECT_EQ(largest.back(), '\n');
}

TEST(NpyTest, StreamedFramesReadBackWithTheirCountAndWords) {
    TempDir dir;
    NpySink writer;
    ASSERT_TRUE(writer.OpenFile(dir / "run.npy") && writer.Start()) << writer.Error();
    std::int16_t frame[512];
    for (int n = 0; n < 3; ++n) {
        MakeFrame(n, frame);
        ASSERT_TRUE(writer.Append({frame, n}));
    }
    EXPECT_EQ(writer.Frames(), 3u);
    // Nothing exists under the target name until Finish, because the frames go to a staged file.
    EXPECT_FALSE(std::filesystem::exists(dir / "run.npy"));
    ASSERT_TRUE(writer.Finish()) << writer.Error();
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"run.npy"});

    const std::string bytes = ReadAll(dir / "run.npy");
    // 128 header bytes plus 3 frames of 512 two-byte words, 1024 bytes each, giving 3200.
    ASSERT_EQ(bytes.size(), 128u + 3 * 1024);
    const auto header = NpyHeader(3);
    EXPECT_EQ(bytes.substr(0, 128), std::string(header.begin(), header.end()));
    // Frame 2, bin 1: re 2001 = 0x07d1 and im -1 = 0xffff, little-endian.
    EXPECT_EQ(bytes.substr(128 + 2 * 1024 + 4, 4), std::string("\xd1\x07\xff\xff", 4));

#if !defined(_WIN32)  // the host's NumPy cannot be started from a Windows build under Wine
    const std::string path = (dir / "run.npy").string();
    // NumPy reads the file back independently, checking dtype, shape, sign handling and the
    // extremes.
    EXPECT_EQ(RunNumpy("a = np.load('" + path +
                       "'); print(a.dtype, a.shape, a[2, 1, 0], a[2, 1, 1], a[0, 255, 0], "
                       "a[1, 255, 1], a[1, 7].tolist())"),
              "int16 (3, 256, 2) 2001 -1 32767 -32768 [1007, -7]\n");
#endif
}

TEST(NpyTest, AnEmptyRunIsAValidArrayOfNoFrames) {
    TempDir dir;
    NpySink writer;
    // No Append at all: Finish must still leave a header announcing 0 frames and nothing after it.
    ASSERT_TRUE(writer.OpenFile(dir / "empty.npy") && writer.Start());
    ASSERT_TRUE(writer.Finish());
    const auto header = NpyHeader(0);
    EXPECT_EQ(ReadAll(dir / "empty.npy"), std::string(header.begin(), header.end()));
#if !defined(_WIN32)  // the host's NumPy cannot be started from a Windows build under Wine
    EXPECT_EQ(RunNumpy("print(np.load('" + (dir / "empty.npy").string() + "').shape)"),
              "(0, 256, 2)\n");
#endif
}

TEST(NpyTest, AbortLeavesNoFile) {
    TempDir dir;
    NpySink writer;
    ASSERT_TRUE(writer.OpenFile(dir / "run.npy") && writer.Start());
    std::int16_t frame[512];
    MakeFrame(0, frame);
    // One frame is already written before the abort, yet neither the staged file nor the target
    // may remain.
    ASSERT_TRUE(writer.Append({frame, 0}));
    writer.Abort();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(Listing(dir.Path()).empty());
}

}  // namespace
