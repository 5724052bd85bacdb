// SPDX-License-Identifier: MIT
// The option groups' click rule: a handler runs when the selection moves, whoever moved
// it, nested in that write, after the window shows the new item.
#include "dsp/testframe.h"
#include "sim/port_board.h"
#include "tests/core/core_fixture.h"

namespace {

using GroupsTest = CoreTest;

TEST_F(GroupsTest, StartUpShowsTheLayoutSelectionsAndRunsNoHandler) {
    EXPECT_EQ(core->ItemIndex(Group::SampleRate), 3);
    EXPECT_EQ(core->ItemIndex(Group::Window), 1);
    EXPECT_EQ(core->ItemIndex(Group::Source), 0);
    EXPECT_EQ(core->ItemIndex(Group::Port), 0);
    // FormCreate writes the selection the group already has: nothing runs.
    EXPECT_TRUE(window.Logged("selection").empty());
    EXPECT_FALSE(core->WindowDirty);
    EXPECT_EQ(window.panels[0], Japanese(Text::ConnectBoard));
    EXPECT_EQ(core->PanelText(0), Japanese(Text::ConnectBoard));
    const Text shown[] = {Text::Rate10k, Text::Hanning, Text::SourceAd, Text::Port378};
    for (const Group g : {Group::SampleRate, Group::Window, Group::Source, Group::Port}) {
        EXPECT_TRUE(core->GroupEnabled(g));
        EXPECT_EQ(WindowCore::ItemText(g, core->ItemIndex(g)), shown[static_cast<int>(g)]);
    }
}

TEST_F(GroupsTest, TheHandlerRunsNestedInTheWriteAfterTheWindowShowsTheItem) {
    bool dirtyWhenShown = true;
    window.onSelection = [&](Group, int) { dirtyWhenShown = core->WindowDirty; };
    core->SelectItem(Group::Window, Gaussian);
    EXPECT_FALSE(dirtyWhenShown);
    EXPECT_TRUE(core->WindowDirty);
    EXPECT_EQ(window.selection[static_cast<int>(Group::Window)], Gaussian);

    // The selected item again: neither shown nor handled.
    core->WindowDirty = false;
    window.log.clear();
    core->SelectItem(Group::Window, Gaussian);
    EXPECT_TRUE(window.log.empty());
    EXPECT_FALSE(core->WindowDirty);
}

// A test source forces the rectangular window: that write runs the window group's
// handler inside the source group's, between the greying of the two groups.
TEST_F(GroupsTest, ATestSourceWritesTheRectangularWindowInsideItsOwnHandler) {
    core->SelectItem(Group::Source, Sine);
    EXPECT_EQ(window.log, (std::vector<std::string>{"selection 2 1", "enabled 0 0", "selection 1 0",
                                                    "enabled 1 0"}));
    std::int16_t rectangular[512];
    bool dirty = false;
    MakeWindowTable(Rectangular, rectangular, dirty);
    EXPECT_TRUE(std::equal(rectangular, rectangular + 512, core->CoefficientImage.Window));
    EXPECT_EQ(window.panels[2], Japanese(Text::TransformingTestWave));

    // Another test source: the window is rectangular already, so only the greying again.
    window.log.clear();
    core->SelectItem(Group::Source, Noise);
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"selection 2 6", "enabled 0 0", "enabled 1 0"}));

    window.log.clear();
    core->SelectItem(Group::Source, AdConverter);
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"selection 2 0", "enabled 0 1", "enabled 1 1"}));
    EXPECT_EQ(core->ItemIndex(Group::Window), Rectangular);
    EXPECT_EQ(window.panels[2], Japanese(Text::TransformingAd));
}

}  // namespace

namespace {

std::vector<std::int16_t> Table(int kind) {
    std::int16_t window[512];
    bool dirty = false;
    MakeWindowTable(kind, window, dirty);
    return std::vector<std::int16_t>(window, window + 512);
}

std::vector<std::int16_t> InImage(const WindowCore& core) {
    return std::vector<std::int16_t>(core.CoefficientImage.Window,
                                     core.CoefficientImage.Window + 512);
}

// A measuring window from the menu replaces the group's: no item stays selected, the
// menu checks the one in use, and a group item takes over again.
TEST_F(GroupsTest, AMeasuringWindowFromTheMenuLeavesNoItemOfTheGroupSelected) {
    const int flatTop = static_cast<int>(Command::FlatTopWindow),
              blackmanHarris = static_cast<int>(Command::BlackmanHarrisWindow);
    core->MenuChosen(Command::FlatTopWindow);
    EXPECT_EQ(core->ItemIndex(Group::Window), -1);
    EXPECT_EQ(window.selection[static_cast<int>(Group::Window)], -1);
    EXPECT_EQ(core->WindowInUse(), FlatTop);
    EXPECT_EQ(InImage(*core), Table(FlatTop));
    EXPECT_TRUE(core->WindowDirty);
    EXPECT_TRUE(window.checked[flatTop]);

    // Chosen again (the toolkit has taken the check away): it stays.
    window.checked[flatTop] = false;
    core->MenuChosen(Command::FlatTopWindow);
    EXPECT_TRUE(window.checked[flatTop]);

    // From one measuring window to the other, with no group item selected in between.
    core->MenuChosen(Command::BlackmanHarrisWindow);
    EXPECT_EQ(InImage(*core), Table(BlackmanHarris));
    EXPECT_FALSE(window.checked[flatTop]);
    EXPECT_TRUE(window.checked[blackmanHarris]);

    core->SelectItem(Group::Window, Hamming);
    EXPECT_EQ(core->WindowInUse(), Hamming);
    EXPECT_EQ(InImage(*core), Table(Hamming));
    EXPECT_FALSE(window.checked[blackmanHarris]);
}

// A test waveform is transformed with the rectangular window: the measuring window gives
// way to it, and cannot be chosen while the group is disabled.
TEST_F(GroupsTest, ATestSourceEndsTheMeasuringWindowAndRefusesIt) {
    core->MenuChosen(Command::BlackmanHarrisWindow);
    core->SelectItem(Group::Source, Sine);
    EXPECT_EQ(core->WindowInUse(), Rectangular);
    EXPECT_EQ(InImage(*core), Table(Rectangular));
    EXPECT_FALSE(window.checked[static_cast<int>(Command::BlackmanHarrisWindow)]);

    core->MenuChosen(Command::FlatTopWindow);
    EXPECT_EQ(core->ItemIndex(Group::Window), Rectangular);
    EXPECT_EQ(InImage(*core), Table(Rectangular));
    EXPECT_FALSE(window.checked[static_cast<int>(Command::FlatTopWindow)]);
}

}  // namespace

namespace {

// The first Start builds the image the board gets from the window in use, not from the
// group's selection (none).
TEST_F(GroupsTest, TheBoardGetsTheMeasuringWindowChosenBeforeTheFirstStart) {
    AttachBoard("xcf");
    core->MenuChosen(Command::FlatTopWindow);
    RunPasses(1);
    const auto& coef = static_cast<sim::PortBoard*>(board.get())->Fft()->CoefMemory();
    const std::vector<std::int16_t> flatTop = Table(FlatTop);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(static_cast<std::int16_t>(coef[512 + i]), flatTop[i]) << "word " << i;
}

}  // namespace
