#include "record/staged_file.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "tests/record/temp_dir.h"

namespace {

TEST(StagedFileTest, WritesUnderTheTemporaryNameAndRenamesAtCommit) {
    TempDir dir;
    StagedFile file;
    ASSERT_TRUE(file.Open(dir / "out.bin")) << file.Error();
    EXPECT_EQ(file.TemporaryPath(), dir / "out.bin.part");
    ASSERT_TRUE(file.Write("abcdef", 6));
    ASSERT_TRUE(file.Overwrite(1, "XY", 2));
    ASSERT_TRUE(file.Write("gh", 2));
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.bin.part"});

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
    EXPECT_EQ(file.Error(), "cannot create " + (dir / "no-such-folder" / "out.bin.part").string() +
                                ": No such file or directory");
    EXPECT_FALSE(file.Write("x", 1));

    // A folder in the target's place: the file is written, the rename is refused and
    // the temporary file goes.
    std::filesystem::create_directories(dir / "taken" / "inside");
    ASSERT_TRUE(file.Open(dir / "taken"));
    ASSERT_TRUE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error().rfind("cannot rename " + (dir / "taken.part").string() + " to " +
                                     (dir / "taken").string() + ": ",
                                 0),
              0u)
        << file.Error();
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"taken"});
}

#if !defined(_WIN32)  // Windows has no named pipes in the file system, nor /dev/full
TEST(StagedFileTest, ADeviceOrPipeInTheTargetsPlaceIsNeverReplaced) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    StagedFile file;
    ASSERT_TRUE(file.Open(dir / "pipe"));
    ASSERT_TRUE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(),
              "cannot replace " + (dir / "pipe").string() + ": it is not a regular file");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"pipe"});
    EXPECT_EQ(std::filesystem::status(dir / "pipe").type(), std::filesystem::file_type::fifo);
}

TEST(StagedFileTest, AFullDiskIsReportedAndLeavesNoFile) {
    if (!std::filesystem::exists("/dev/full")) GTEST_FAIL() << "/dev/full is missing";
    // /dev/full takes the open and refuses every write with ENOSPC; its ".part" name
    // cannot be created in /dev by a normal user, so the file goes through a link.
    TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir / "full.part");
    StagedFile file;
    ASSERT_TRUE(file.Open(dir / "full")) << file.Error();
    char block[1 << 16] = {};
    bool written = true;
    for (int i = 0; i < 4 && written; ++i) written = file.Write(block, sizeof block);
    EXPECT_FALSE(written && file.Commit());
    EXPECT_NE(file.Error().find("No space left on device"), std::string::npos) << file.Error();
    EXPECT_FALSE(std::filesystem::exists(dir / "full"));
}
#endif

}  // namespace
