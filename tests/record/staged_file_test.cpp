// SPDX-License-Identifier: MIT
#include "record/staged_file.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <csignal>

#include "record/staged_file_testing.h"
#include "tests/record/temp_dir.h"

namespace {

// The temporary files in a folder: the target's name, six letters or digits, ".part".
std::vector<std::string> TemporaryNames(const std::filesystem::path& dir,
                                        const std::string& target) {
    std::vector<std::string> names;
    for (const std::string& name : Listing(dir)) {
        // A temporary name is the target, a dot, six characters and ".part", so 12 more
        // characters: "out.bin" (7) matches "out.bin.abc123.part" (19). The bare "out.bin.part" is
        // not counted.
        if (name.size() == target.size() + 12 && name.starts_with(target + ".") &&
            name.ends_with(".part"))
            names.push_back(name);
    }
    return names;
}

TEST(StagedFileTest, WritesUnderTheTemporaryNameAndRenamesAtCommit) {
    TempDir dir;
    StagedFile file;
    ASSERT_TRUE(file.Open(dir / "out.bin")) << file.Error();
    ASSERT_TRUE(file.Write("abcdef", 6));
    // Overwrite changes bytes 1 and 2 of "abcdef" in place, and the next Write still appends at
    // the end, giving "aXYdefgh".
    ASSERT_TRUE(file.Overwrite(1, "XY", 2));
    ASSERT_TRUE(file.Write("gh", 2));
    const std::vector<std::string> names = TemporaryNames(dir.Path(), "out.bin");
    ASSERT_EQ(names.size(), 1u);
    // Before Commit the folder holds only the temporary file.
    EXPECT_EQ(Listing(dir.Path()), names);
    EXPECT_EQ(file.TemporaryPath(), dir / names[0]);

    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.bin"});
    EXPECT_EQ(ReadAll(dir / "out.bin"), "aXYdefgh");
}

TEST(StagedFileTest, ReplacesAnExistingTargetOnlyAtCommit) {
    TempDir dir;
    WriteAll(dir / "out.bin", "old");
    StagedFile file;
    ASSERT_TRUE(file.Open(dir / "out.bin"));
    ASSERT_TRUE(file.Write("new", 3));
    // The old target stays readable and unchanged while the new contents are written.
    EXPECT_EQ(ReadAll(dir / "out.bin"), "old");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(dir / "out.bin"), "new");
}

TEST(StagedFileTest, DiscardOrDestructionLeavesTheTargetAsItWas) {
    TempDir dir;
    WriteAll(dir / "kept.bin", "old");
    {
        StagedFile file;
        ASSERT_TRUE(file.Open(dir / "kept.bin"));
        ASSERT_TRUE(file.Write("half", 4));
        file.Discard();
        EXPECT_FALSE(file.IsOpen());
        // After Discard there is nothing left to commit, so Commit fails.
        EXPECT_FALSE(file.Commit());
    }
    {
        StagedFile file;
        ASSERT_TRUE(file.Open(dir / "kept.bin"));
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"kept.bin"});
    EXPECT_EQ(ReadAll(dir / "kept.bin"), "old");
}

TEST(StagedFileTest, FailuresNameTheCallAndTheFile) {
    TempDir dir;
    StagedFile file;
    EXPECT_FALSE(file.Open(dir / "no-such-folder" / "out.bin"));
    // The message gives the target path, not a temporary one, followed by the system's error text.
    EXPECT_EQ(file.Error(), "cannot create " + (dir / "no-such-folder" / "out.bin").string() +
                                ": No such file or directory");
    // A failed Open leaves the object closed, so Write fails.
    EXPECT_FALSE(file.Write("x", 1));

    // A folder in the target's place: the file is written, the rename is refused and
    // the temporary file goes.
    std::filesystem::create_directories(dir / "taken" / "inside");
    // The same object opens again after its earlier failed Open.
    ASSERT_TRUE(file.Open(dir / "taken"));
    ASSERT_TRUE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    // rfind at position 0 checks only the prefix, because the system's reason after the colon
    // differs between platforms.
    EXPECT_EQ(file.Error().rfind("cannot rename " + file.TemporaryPath().string() + " to " +
                                     (dir / "taken").string() + ": ",
                                 0),
              0u)
        << file.Error();
    // After the refused rename, the temporary file has been removed as well.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"taken"});
}

#if !defined(_WIN32)  // Windows has no named pipes in the file system, nor /dev/full
TEST(StagedFileTest, ADeviceOrPipeInTheTargetsPlaceIsNeverReplaced) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    StagedFile file;
    ASSERT_TRUE(file.Open(dir / "pipe"));
    ASSERT_TRUE(file.Write("x", 1));
    // Commit checks what kind of file is at the target and refuses to replace anything but a
    // regular file.
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(),
              "cannot replace " + (dir / "pipe").string() + ": it is not a regular file");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"pipe"});
    EXPECT_EQ(std::filesystem::status(dir / "pipe").type(), std::filesystem::file_type::fifo);
}

TEST(StagedFileTest, AFailedWriteIsReportedAndLeavesNoFile) {
    // A file size limit makes the system refuse writes past it (EFBIG), as a full disk
    // does (ENOSPC); SIGXFSZ, which would end the process, is ignored meanwhile.
    struct FileSizeLimit {
        explicit FileSizeLimit(rlim_t bytes) {
            // The old limits are saved so the destructor can restore them; the hard limit is kept
            // so the soft limit can be raised again.
            getrlimit(RLIMIT_FSIZE, &old);
            // Ignoring SIGXFSZ turns an over-limit write into a failing call instead of ending the
            // process.
            previous = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, old.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FileSizeLimit() {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        }
        rlimit old{};
        void (*previous)(int) = nullptr;
    };
    TempDir dir;
    StagedFile file;
    bool written = true;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(file.Open(dir / "big")) << file.Error();
        char block[1 << 16] = {};
        // Each 64 KiB block is already past the 4096-byte limit. Commit is included because a
        // buffered write may only fail when it is flushed.
        for (int i = 0; i < 4 && written; ++i) written = file.Write(block, sizeof block);
        written = written && file.Commit();
    }
    EXPECT_FALSE(written);
    // The error names the target, not the temporary file.
    EXPECT_EQ(file.Error(), "cannot write " + (dir / "big").string() + ": File too large");
    // Discard after the failure removes the partial temporary file, leaving the folder empty.
    file.Discard();
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{});
}

TEST(StagedFileTest, APlantedLinkIsNeverWrittenThrough) {
    // Another user of a shared folder plants links where the temporary file may go: at
    // the name ending in ".part" that older versions used, and at the first name this
    // one will try. Neither link's target is written, and the target becomes a file.
    static int tries = 0;
    // The counter is static because a capture-free lambda is passed; it is reset so that a
    // repeated run starts from 1.
    tries = 0;
    SetStagedFileNamesForTest([] {
        ++tries;
        return std::string(tries == 1 ? "guess1" : tries == 2 ? "guess2" : "fresh0");
    });
    TempDir dir;
    WriteAll(dir / "victim", "precious");
    std::filesystem::create_symlink(dir / "victim", dir / "out.csv.part");
    std::filesystem::create_symlink(dir / "victim", dir / "out.csv.guess1.part");
    std::filesystem::create_symlink(dir / "nowhere", dir / "out.csv.guess2.part");
    StagedFile file;
    const bool opened = file.Open(dir / "out.csv");
    // The default names are restored before the ASSERT, so an early return cannot leave the hook
    // in place for later tests.
    SetStagedFileNamesForTest(nullptr);
    ASSERT_TRUE(opened) << file.Error();
    // The dangling link is passed over too: following it would create its target.
    EXPECT_EQ(tries, 3);
    ASSERT_TRUE(file.Write("frames", 6));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadAll(dir / "victim"), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    // Commit renames the temporary file over the target, so "out.csv" is a regular file and not a
    // link.
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "out.csv"));
    EXPECT_EQ(ReadAll(dir / "out.csv"), "frames");
    // The planted links are left where they were.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.csv.part"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.csv.guess1.part"));
    EXPECT_EQ(file.TemporaryPath(), dir / "out.csv.fresh0.part");
}
#endif

TEST(StagedFileTest, AFileAtATriedNameIsLeftAsItWas) {
    static int tries = 0;
    tries = 0;
    // The first name tried is already taken, so the second, "free00", must be used.
    SetStagedFileNamesForTest([] { return std::string(++tries == 1 ? "taken0" : "free00"); });
    TempDir dir;
    WriteAll(dir / "out.csv.taken0.part", "someone's");
    StagedFile file;
    const bool opened = file.Open(dir / "out.csv");
    SetStagedFileNamesForTest(nullptr);
    ASSERT_TRUE(opened) << file.Error();
    EXPECT_EQ(file.TemporaryPath(), dir / "out.csv.free00.part");
    ASSERT_TRUE(file.Write("mine", 4));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadAll(dir / "out.csv.taken0.part"), "someone's");
    EXPECT_EQ(ReadAll(dir / "out.csv"), "mine");
}

TEST(StagedFileTest, TwoWritersOfOneTargetEachHaveTheirOwnTemporaryFile) {
    TempDir dir;
    StagedFile first, second;
    ASSERT_TRUE(first.Open(dir / "out.csv"));
    ASSERT_TRUE(second.Open(dir / "out.csv"));
    // Each Open picks its own temporary name, so neither writer truncates the other's file.
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    ASSERT_TRUE(first.Write("first", 5));
    ASSERT_TRUE(second.Write("second", 6));
    ASSERT_TRUE(first.Commit()) << first.Error();
    EXPECT_EQ(ReadAll(dir / "out.csv"), "first");
    ASSERT_TRUE(second.Commit()) << second.Error();
    // Each Commit replaces the target in turn, so the last one to commit decides its contents.
    EXPECT_EQ(ReadAll(dir / "out.csv"), "second");
}

}  // namespace
