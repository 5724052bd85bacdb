// SPDX-License-Identifier: MIT
// The three sinks to each kind of target: a staged file, a stream that is a regular file
// (completed in place), and a stream that goes forward only (a pipe). The same frames give
// the same bytes on every target; only an npy on a pipe carries the count it announced.
#include "record/frame_sink.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "record/csv.h"
#include "record/npy.h"
#include "record/raw.h"
#include "tests/record/temp_dir.h"

namespace {

struct Format {
    const char* name;
    std::function<std::unique_ptr<FrameSink>(std::uint64_t announced)> make;
};

const Format Formats[] = {
    {"csv", [](std::uint64_t) { return std::make_unique<CsvSink>(50000); }},
    {"npy", [](std::uint64_t announced) { return std::make_unique<NpySink>(announced); }},
    {"raw", [](std::uint64_t) { return std::make_unique<RawSink>(); }},
};

constexpr int Frames = 3;

// Frame n: bin k holds (n * 1000 + k, 7 - k), the extremes in the last bin.
void Write(FrameSink& sink) {
    ASSERT_TRUE(sink.Start()) << sink.Error();
    std::int16_t words[512];
    for (int n = 0; n < Frames; ++n) {
        for (int k = 0; k < 256; ++k) {
            words[2 * k] = static_cast<std::int16_t>(n * 1000 + k);
            words[2 * k + 1] = static_cast<std::int16_t>(7 - k);
        }
        words[510] = 32767;
        words[511] = -32768;
        ASSERT_TRUE(sink.Append({words, n})) << sink.Error();
    }
    ASSERT_TRUE(sink.Finish()) << sink.Error();
    EXPECT_EQ(sink.Frames(), static_cast<std::uint64_t>(Frames));
}

std::string ReadStream(std::FILE* stream) {
    std::rewind(stream);
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, n);
    return bytes;
}

TEST(FrameSinkTest, AFileAndAStreamInPlaceGetTheSameBytes) {
    for (const Format& format : Formats) {
        SCOPED_TRACE(format.name);
        TempDir dir;
        const auto file = format.make(0);
        ASSERT_TRUE(file->OpenFile(dir / "frames")) << file->Error();
        EXPECT_TRUE(file->CanGoBack());
        Write(*file);
        const std::string bytes = ReadAll(dir / "frames");
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"frames"});

        // Standard output sent to a file that already holds something: the frames start
        // where it stood, and the npy header is completed there.
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        std::fputs("before", stream);
        const auto inPlace = format.make(0);
        inPlace->OpenStream(stream);
        EXPECT_TRUE(inPlace->CanGoBack());
        Write(*inPlace);
        EXPECT_EQ(ReadStream(stream), "before" + bytes);
        std::fclose(stream);

        if (std::string(format.name) == "npy") {
            const auto header = NpyHeader(Frames);
            EXPECT_EQ(bytes.substr(0, NpyHeaderSize), std::string(header.begin(), header.end()));
            EXPECT_EQ(bytes.size(), NpyHeaderSize + Frames * RawFrameBytes);
        } else if (std::string(format.name) == "raw") {
            ASSERT_EQ(bytes.size(), Frames * RawFrameBytes);
            // Frame 2, bin 1: re 2001 = 0x07d1 and im 6, little-endian; the extremes last.
            EXPECT_EQ(bytes.substr(2 * 1024 + 4, 4), std::string("\xd1\x07\x06\x00", 4));
            EXPECT_EQ(bytes.substr(1020, 4), std::string("\xff\x7f\x00\x80", 4));
        } else {
            EXPECT_TRUE(bytes.starts_with(CsvHeader({}) + "0,0,0,0,7,")) << bytes.substr(0, 80);
        }
    }
}

#if !defined(_WIN32)
TEST(FrameSinkTest, APipeGetsTheSameBytesAndAnNpyHeaderWithTheCountAnnounced) {
    for (const Format& format : Formats) {
        SCOPED_TRACE(format.name);
        TempDir dir;
        const auto file = format.make(0);
        ASSERT_TRUE(file->OpenFile(dir / "frames"));
        Write(*file);
        const std::string bytes = ReadAll(dir / "frames");

        for (const std::uint64_t announced : {std::uint64_t{Frames}, std::uint64_t{5}}) {
            // The frames fit the pipe's buffer (64 KiB), so no reader is needed meanwhile.
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            std::FILE* writeEnd = fdopen(ends[1], "wb");
            const auto piped = format.make(announced);
            piped->OpenStream(writeEnd, true);
            EXPECT_FALSE(piped->CanGoBack());
            Write(*piped);
            EXPECT_FALSE(piped->IsOpen());
            std::FILE* readEnd = fdopen(ends[0], "rb");
            std::string got;
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, readEnd)) > 0;)
                got.append(buffer, n);
            std::fclose(readEnd);

            std::string expected = bytes;
            if (std::string(format.name) == "npy") {
                const auto header = NpyHeader(announced);
                expected.replace(0, NpyHeaderSize, header.data(), header.size());
            }
            EXPECT_EQ(got, expected) << "announced " << announced;
        }
    }
}
#endif

TEST(FrameSinkTest, AFileThatCannotBeCreatedSaysWhyAndAnAbortLeavesNothing) {
    TempDir dir;
    for (const Format& format : Formats) {
        SCOPED_TRACE(format.name);
        const auto missing = format.make(0);
        EXPECT_FALSE(missing->OpenFile(dir / "no-such-folder" / "frames"));
        EXPECT_NE(missing->Error().find("cannot create"), std::string::npos) << missing->Error();

        const auto aborted = format.make(0);
        ASSERT_TRUE(aborted->OpenFile(dir / "frames") && aborted->Start());
        std::int16_t words[512] = {};
        ASSERT_TRUE(aborted->Append({words, 0}));
        aborted->Abort();
        EXPECT_FALSE(aborted->IsOpen());
        EXPECT_TRUE(Listing(dir.Path()).empty());
    }
}

}  // namespace
