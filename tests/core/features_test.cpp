// SPDX-License-Identifier: MIT
// The spectrum features as the core keeps them and shows them through the window: the
// menu's check marks, the marker, the save dialogs' names, the level label's placement
// and the waterfall's repaints.
#include <filesystem>
#include <random>

#include "tests/core/core_fixture.h"
#include "view/plot.h"

namespace {

class FeaturesTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        std::uint32_t s = 7;
        for (auto& word : frame) {
            s = s * 1103515245u + 12345u;
            word = static_cast<std::int16_t>(static_cast<std::int32_t>(s >> 16) / 64);
        }
    }
    void Plot(int n = 1) {
        for (int i = 0; i < n; ++i) core->Features.Plot(frame, i, i * 1'000'000, 1'000'000'000);
    }
    bool Shown(Command c) const { return window.checked[static_cast<int>(c)]; }

    std::int16_t frame[512];
};

TEST_F(FeaturesTest, ChecksFollowTheCoreAndEachRadioGroupKeepsOne) {
    core->MenuChosen(Command::PeakHold);
    core->MenuChosen(Command::Decay30);
    core->MenuChosen(Command::Average16);
    core->MenuChosen(Command::Exponential);
    core->MenuChosen(Command::Freeze);
    EXPECT_TRUE(Shown(Command::PeakHold));
    EXPECT_TRUE(Shown(Command::Decay30));
    EXPECT_FALSE(Shown(Command::DecayOff));
    EXPECT_FALSE(Shown(Command::Decay10));
    EXPECT_TRUE(Shown(Command::Average16));
    EXPECT_FALSE(Shown(Command::AverageOff));
    EXPECT_EQ(core->Features.Average().Length(), 16);
    EXPECT_TRUE(core->Features.Average().Exponential());
    EXPECT_EQ(core->Features.MarkerText(), "ピーク↓30dB/秒  指数平均16  フリーズ");

    // A radio entry chosen again stays checked; a check entry chosen again goes off.
    core->MenuChosen(Command::Decay30);
    EXPECT_TRUE(Shown(Command::Decay30));
    core->MenuChosen(Command::AverageOff);
    core->MenuChosen(Command::PeakHold);
    core->MenuChosen(Command::Freeze);
    EXPECT_FALSE(Shown(Command::PeakHold));
    EXPECT_TRUE(Shown(Command::AverageOff));
    EXPECT_EQ(core->Features.MarkerText(), "");
    for (int c = 0; c < CommandCount; ++c)
        EXPECT_EQ(window.checked[c], core->Features.Checked(static_cast<Command>(c))) << c;
}

TEST_F(FeaturesTest, ACancelledRecordingDialogLeavesRecordingOff) {
    core->MenuChosen(Command::Record);
    EXPECT_EQ(window.Logged("save"), (std::vector<std::string>{"save 実行を記録|NumPy (*.npy)"}));
    EXPECT_FALSE(Shown(Command::Record));
    EXPECT_FALSE(core->Features.Checked(Command::Record));
    EXPECT_EQ(core->Features.MarkerText(), "");
}

// The format's suffix goes on a name without one of its own; a point in a folder's name
// is not the file's suffix.
TEST_F(FeaturesTest, SavedFilesGetTheFormatsSuffixWhenTheNameHasNone) {
    // A folder of this run's own: suites of other checkouts may run this test at once.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("lamero-core-suffix-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "run.d");
    Plot();
    struct Case {
        std::string name, written;
    };
    for (const Case& c : {Case{"run.d/frame", "run.d/frame.csv"}, Case{"a.csv", "a.csv"},
                          Case{"b.txt", "b.txt"}, Case{"c.", "c..csv"}}) {
        window.saveFileName = (dir / c.name).string();
        core->MenuChosen(Command::SaveCsv);
        EXPECT_TRUE(std::filesystem::exists(dir / c.written)) << c.name;
    }
    window.saveFileName = (dir / "image").string();
    core->MenuChosen(Command::SavePng);
    EXPECT_TRUE(std::filesystem::exists(dir / "image.png"));
    EXPECT_TRUE(window.Logged("box").empty());
    std::filesystem::remove_all(dir);
}

TEST_F(FeaturesTest, LevelLabelStandsBesideThePointerAndTurnsAtTheImagesEdges) {
    core->MenuChosen(Command::Level);
    Plot();
    core->Image1MouseMove(177, 300);
    EXPECT_EQ(window.readout, FrequencyReadout(177, 300, 10000));
    EXPECT_FALSE(window.levelLabel.empty());
    EXPECT_EQ(window.levelLabel, core->Features.LevelLabelText());
    EXPECT_EQ(window.levelAt, (Point{177 + 14, 300 + 14}));
    // 80 x 40: no room right of x 555 or below y 520.
    core->Image1MouseMove(555, 520);
    EXPECT_EQ(window.levelAt, (Point{555 - 6 - 80, 520 - 6 - 40}));
    // Outside the plot, and when the pointer leaves the image, it goes.
    core->Image1MouseMove(20, 300);
    EXPECT_TRUE(window.levelLabel.empty());
    core->Image1MouseMove(177, 300);
    core->Image1MouseLeave();
    EXPECT_TRUE(window.levelLabel.empty());
    // A new frame refreshes a shown label; switching it off hides it.
    core->Image1MouseMove(177, 300);
    const std::string before = window.levelLabel;
    frame[2 * 64] = 0;
    frame[2 * 64 + 1] = 0;
    Plot();
    EXPECT_NE(window.levelLabel, before);
    core->MenuChosen(Command::Level);
    EXPECT_TRUE(window.levelLabel.empty());
    core->Image1MouseMove(180, 300);
    EXPECT_TRUE(window.levelLabel.empty());
}

TEST_F(FeaturesTest, WaterfallRowsRepaintOnScreenOnlyAndWhatARunLeftAtItsEnd) {
    core->MenuChosen(Command::Waterfall);
    EXPECT_EQ(window.Logged("waterfall shown").size(), 1u);
    window.waterfallShown = false;  // closed by the user
    window.log.clear();
    const int first = core->Features.Waterfall().Newest();
    Plot(3);
    const int rows = core->Features.Waterfall().Rows();
    EXPECT_EQ(core->Features.Waterfall().Newest(), (first + rows - 3) % rows);
    EXPECT_TRUE(window.Logged("waterfall").empty());
    core->Features.RunEnded();
    EXPECT_EQ(window.log, (std::vector<std::string>{"waterfall rows"}));
    core->Features.RunEnded();
    EXPECT_EQ(window.log.size(), 1u);

    // Another rate clears the rows and repaints the scales.
    core->SelectItem(Group::SampleRate, 5);
    EXPECT_EQ(window.Logged("waterfall"),
              (std::vector<std::string>{"waterfall rows", "waterfall all"}));
    EXPECT_EQ(core->Features.WaterfallSampleRate(), 50000);
    EXPECT_EQ(core->Features.Waterfall().Pixel(0, core->Features.Waterfall().Newest()),
              0xFF000000u);
}

}  // namespace
