// The option groups' click rule: a handler runs when the selection moves, whoever moved
// it, nested in that write, after the window shows the new item.
#include "dsp/testframe.h"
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
