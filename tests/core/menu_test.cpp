// SPDX-License-Identifier: MIT
// The context menu as data: what every front end builds its menu and shortcuts from.
#include "core/menu.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

TEST(MenuTest, EveryEntryHasItsOwnShortcutAndSubmenusCloseWithoutNesting) {
    std::set<std::tuple<char, bool, bool, bool>> keys;
    bool inSubmenu = false;
    int entries = 0;
    for (const MenuItem& item : Menu()) {
        switch (item.kind) {
            case MenuItem::Entry:
                ++entries;
                EXPECT_EQ(&MenuEntry(item.command), &item);
                EXPECT_NE(item.shortcut.key, 0) << Japanese(item.text);
                EXPECT_TRUE(keys.insert({item.shortcut.key, item.shortcut.ctrl, item.shortcut.shift,
                                         item.shortcut.alt})
                                .second)
                    << Japanese(item.text);
                // Radio entries are checkable and stand together in a submenu.
                if (item.radioGroup > 0) {
                    EXPECT_TRUE(item.checkable && inSubmenu);
                }
                break;
            case MenuItem::Submenu:
                EXPECT_FALSE(inSubmenu);
                inSubmenu = true;
                break;
            case MenuItem::EndSubmenu:
                EXPECT_TRUE(inSubmenu);
                inSubmenu = false;
                break;
            case MenuItem::Separator:
                break;
        }
    }
    EXPECT_FALSE(inSubmenu);
    EXPECT_EQ(entries, CommandCount);
}

}  // namespace
