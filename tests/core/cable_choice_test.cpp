// SPDX-License-Identifier: MIT
// The cable dialog's printer-port choice: on Windows a card's base of its own, kept in the
// settings as --port-base names it; elsewhere the port group alone chooses the base.
#include "session/board_options.h"
#include "tests/core/core_fixture.h"

namespace {

TEST_F(CoreTest, ThePrinterPortChoiceTakesACardsBaseWhereTheSystemHasOne) {
    MemoryCableSetting settings;
    core->UseBoard(BoardDescription{}, false, &settings);
    window.cableChoice = CableChoice{CableKind::PrinterPort, -1, "", "0xD010"};
    core->MenuChosen(Command::ChooseCable);
    EXPECT_EQ(window.cableDialog.takesPortBase, TakesPortBase);
    const bool portGroup = window.groupEnabled[static_cast<int>(Group::Port)];
    if (!TakesPortBase) {
        EXPECT_EQ(settings.kept, "");
        EXPECT_TRUE(portGroup);
        return;
    }
    EXPECT_EQ(settings.kept, "0xD010");
    EXPECT_FALSE(portGroup) << "the card's base replaces the port group";
    window.cableChoice.reset();
    core->MenuChosen(Command::ChooseCable);
    EXPECT_EQ(window.cableDialog.portBase, "0xD010");

    // A base that is none is refused with a box; the kept one stays.
    window.cableChoice = CableChoice{CableKind::PrinterPort, -1, "", "0xZZ"};
    core->MenuChosen(Command::ChooseCable);
    EXPECT_EQ(window.Logged("box").size(), 1u);
    EXPECT_EQ(settings.kept, "0xD010");

    // A new window takes the card's base from the settings.
    FakeWindow second;
    WindowCore again(second);
    again.FormCreate();
    again.UseBoard(BoardDescription{}, false, &settings);
    EXPECT_FALSE(second.groupEnabled[static_cast<int>(Group::Port)]);
}

}  // namespace
