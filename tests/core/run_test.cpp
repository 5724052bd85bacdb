// SPDX-License-Identifier: MIT
// The nesting rules of a run: handlers dispatched at the loop's message-processing
// points (Stop, Start, a close request) and inside its boxes.
#include <algorithm>

#include "tests/core/core_fixture.h"

namespace {

using RunNestingTest = CoreTest;

int Count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

TEST_F(RunNestingTest, StartDuringARunOnlyLocksThePortGroup) {
    AttachBoard("xcf");
    RunPasses(4, [&](int pass) {
        if (pass == 2) core->Button1Click();
        EXPECT_FALSE(core->GroupEnabled(Group::Port));
    });
    EXPECT_EQ(window.panels[1], "4");
    EXPECT_TRUE(core->GroupEnabled(Group::Port));
    EXPECT_FALSE(core->Running);
}

// A card named by its base takes the port group's place: every Start opens that base, and
// the group stays disabled as it does for a network cable.
TEST_F(RunNestingTest, ACardsBaseIsOpenedAtEveryStartWithThePortGroupDisabled) {
    AttachBoard("xcf", 0xD010);
    BoardDescription card;
    card.portBase = 0xD010;
    core->UseBoard(card, false);
    EXPECT_FALSE(core->GroupEnabled(Group::Port));
    RunPasses(2);
    EXPECT_EQ(window.panels[1], "2") << "the board answered at the card's base";
    EXPECT_FALSE(core->GroupEnabled(Group::Port));
}

// Stop and Start at one point: the new run runs nested in the old one's message
// processing and counts from 1; the old one then ends as after Stop.
TEST_F(RunNestingTest, StopThenStartRunsTheNewRunNestedAndTheOldOneEnds) {
    AttachBoard("xcf");
    std::vector<std::string> outer, nested;
    const int base = window.processCount;
    window.onProcessMessages = [&] {
        outer.push_back(window.panels[1]);
        if (window.processCount - base != StartupPoints + 2) return;
        core->Button2Click();
        RunPasses(3, [&](int) { nested.push_back(window.panels[1]); });
    };
    core->Button1Click();
    window.onProcessMessages = {};
    // The outer run's start-up and two passes; the nested run counts from 1 again; the
    // outer run processes no more messages after it.
    EXPECT_EQ(outer, (std::vector<std::string>{"", "", "", "1", "2"}));
    EXPECT_EQ(nested, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(core->Running);
    EXPECT_TRUE(core->GroupEnabled(Group::Port));
    EXPECT_EQ(Count(window.log, "close"), 0);
}

// A close granted during a run waits for the outermost Start to end, nested runs
// included, and is carried out once.
TEST_F(RunNestingTest, CloseDuringANestedRunIsCarriedOutWhenTheOutermostRunEnds) {
    AttachBoard("xcf");
    bool closedInsideOuterRun = false;
    RunPasses(1, [&](int pass) {
        if (pass != 1) return;
        core->Button2Click();
        RunPasses(2, [&](int nestedPass) {
            if (nestedPass == 1) {
                EXPECT_FALSE(core->CloseRequest());
            }
        });
        closedInsideOuterRun = Count(window.log, "close") > 0;
    });
    EXPECT_FALSE(closedInsideOuterRun);
    EXPECT_EQ(Count(window.log, "close"), 1);
    // The close stopped the nested run at once, after the one-second wait.
    EXPECT_EQ(Count(window.log, "sleep 1000"), 1);
    EXPECT_EQ(window.panels[1], "1");
}

TEST_F(RunNestingTest, CloseDuringABoxOfARunWaitsForTheRunAndOutsideARunIsGranted) {
    AttachBoard("blank");
    bool granted = true;
    window.onBox = [&] { granted = core->CloseRequest(); };
    core->Button1Click();
    EXPECT_FALSE(granted);
    EXPECT_EQ(Count(window.log, "box " + std::string(Japanese(Text::BlankCaption)) + ": " +
                                    Japanese(Text::Configure)),
              1);
    EXPECT_EQ(window.log.back(), "close");
    EXPECT_EQ(Count(window.log, "close"), 1);

    // A box outside a run (nothing to save yet): granted at once, without the wait.
    window.log.clear();
    granted = false;
    core->MenuChosen(Command::SaveCsv);
    EXPECT_TRUE(granted);
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"message " + std::string(Japanese(Text::NoFrameToSave))}));
}

}  // namespace
