// SPDX-License-Identifier: MIT
// lamero.exe's context menu on the image, in the program's own process (Wine keeps a
// menu's items in the process that made it, so another process cannot read them): opened
// by a right click, it shows the core's menu (core/menu.h) entry for entry, with the
// texts, shortcuts, check marks and submenus, and the marks follow what is chosen.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/menu.h"
#include "texts/texts.h"
#include "win32/form.h"
#include "win32/layout.h"
#include "win32/toolkit.h"
#include "win32/wide.h"

namespace {

// One line of a menu as it shows, submenus inline as in core/menu.h.
struct Row {
    MenuItem::Kind kind;
    std::string text;  // with the shortcut after a tab
    bool checked = false;
    bool radio = false;  // a bullet rather than a tick
    UINT id = 0;
    bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.kind << " '" << r.text << "' checked " << r.checked << " radio " << r.radio
        << "}";
}

std::string ShortcutText(const Shortcut& s) {
    std::string text;
    if (s.ctrl) text += "Ctrl+";
    if (s.shift) text += "Shift+";
    if (s.alt) text += "Alt+";
    return text + s.key;
}

// The rows core/menu.h calls for with the core's check marks; ids are left at 0.
std::vector<Row> Expected(const WindowCore& core) {
    std::vector<Row> rows;
    for (const MenuItem& item : Menu()) {
        Row row{item.kind, {}};
        if (item.kind == MenuItem::Entry) {
            row.text = Japanese(item.text);
            if (item.shortcut.key != 0) row.text += "\t" + ShortcutText(item.shortcut);
            row.checked = core.Features.Checked(item.command);
            row.radio = item.radioGroup > 0;
        } else if (item.kind == MenuItem::Submenu) {
            row.text = Japanese(item.text);
        }
        rows.push_back(row);
    }
    return rows;
}

void ReadMenu(HMENU menu, std::vector<Row>& rows) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            rows.push_back({MenuItem::Entry, "<GetMenuItemInfoW failed>"});
            continue;
        }
        if (info.fType & MFT_SEPARATOR) {
            rows.push_back({MenuItem::Separator, {}});
        } else if (info.hSubMenu != nullptr) {
            rows.push_back({MenuItem::Submenu, Narrow(text)});
            ReadMenu(info.hSubMenu, rows);
            rows.push_back({MenuItem::EndSubmenu, {}});
        } else {
            rows.push_back({MenuItem::Entry, Narrow(text), (info.fState & MFS_CHECKED) != 0,
                            (info.fType & MFT_RADIOCHECK) != 0, info.wID});
        }
    }
}

// What the timer saw of the menu while it was up.
struct Seen {
    bool open = false;
    RECT place{};
    std::vector<Row> rows;
    int polls = 0;
};
Seen* Looking = nullptr;

HWND OpenPopup() {
    for (HWND w = FindWindowW(L"#32768", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

// Runs inside the menu's own message loop: reads the menu that is up, then closes it.
void CALLBACK LookAtMenu(HWND window, UINT, UINT_PTR timer, DWORD) {
    Seen& seen = *Looking;
    HWND popup = OpenPopup();
    if (popup == nullptr) {
        // A menu that never shows must not leave the test waiting in its loop.
        if (++seen.polls > 100) {
            KillTimer(window, timer);
            EndMenu();
        }
        return;
    }
    KillTimer(window, timer);
    seen.open = true;
    GetWindowRect(popup, &seen.place);
    ReadMenu(reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)), seen.rows);
    EndMenu();
}

class ContextMenuTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(MainWindow::RegisterClasses(GetModuleHandleW(nullptr)));
    }
    void SetUp() override {
        form.Show(SW_SHOWNORMAL);
        ProcessMessages();
    }

    HWND Image() const { return GetDlgItem(form.Handle(), IdImage1); }

    // Posts what opens the menu, then dispatches until the menu has come and gone.
    Seen Open(void (*opener)(HWND image, POINT at), POINT at) {
        Seen seen;
        Looking = &seen;
        SetTimer(form.Handle(), 1, 20, LookAtMenu);
        opener(Image(), at);
        for (int i = 0; i < 300 && !seen.open && seen.polls <= 100; ++i) {
            ProcessMessages();
            Sleep(10);
        }
        KillTimer(form.Handle(), 1);
        Looking = nullptr;
        return seen;
    }
    static void RightClick(HWND image, POINT at) {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        PostMessageW(image, WM_RBUTTONDOWN, MK_RBUTTON, where);
        PostMessageW(image, WM_RBUTTONUP, 0, where);
    }

    Win32Form form{GetModuleHandleW(nullptr)};
};

TEST_F(ContextMenuTest, ARightClickOnTheImageShowsTheCoresMenu) {
    const POINT at{40, 30};
    const Seen seen = Open(RightClick, at);
    ASSERT_TRUE(seen.open) << "no menu";
    // At the pointer, its top left corner there.
    POINT screen = at;
    ClientToScreen(Image(), &screen);
    EXPECT_EQ(seen.place.left, screen.x);
    EXPECT_EQ(seen.place.top, screen.y);

    std::vector<Row> rows = seen.rows;
    for (Row& r : rows) r.id = 0;
    EXPECT_EQ(rows, Expected(form.Core()));
    // As a user reads them: only the "off" entries of the two radio groups are ticked.
    const auto row = [&](Text text) {
        for (const Row& r : seen.rows)
            if (r.text.starts_with(Japanese(text))) return r;
        return Row{MenuItem::Separator, "<none>"};
    };
    EXPECT_EQ(row(Text::SavePng).text, "PNGで保存...\tCtrl+Shift+S");
    EXPECT_EQ(row(Text::Decay30).text, std::string(Japanese(Text::Decay30)) + "\tAlt+3");
    EXPECT_TRUE(row(Text::DecayOff).checked);
    EXPECT_TRUE(row(Text::DecayOff).radio);
    EXPECT_TRUE(row(Text::AverageOff).checked);
    EXPECT_FALSE(row(Text::PeakHold).checked);
    EXPECT_FALSE(row(Text::PeakHold).radio);
}

// An entry chosen from the menu (the WM_COMMAND it sends) reaches the core, and the marks
// the menu shows next follow: a tick for a switch, the bullet moved within a group.
TEST_F(ContextMenuTest, TheMarksFollowTheEntriesChosen) {
    const Seen before = Open(RightClick, {40, 30});
    ASSERT_TRUE(before.open) << "no menu";
    const auto idOf = [&](Text text) -> UINT {
        for (const Row& r : before.rows)
            if (r.kind == MenuItem::Entry && r.text.starts_with(Japanese(text))) return r.id;
        return 0;
    };
    for (Text chosen : {Text::PeakHold, Text::Decay30, Text::Average16, Text::Level}) {
        ASSERT_NE(idOf(chosen), 0u) << Japanese(chosen);
        PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(idOf(chosen), 0), 0);
    }
    ProcessMessages();
    EXPECT_TRUE(form.Core().Features.Checked(Command::PeakHold)) << "the choice did not arrive";

    const Seen after = Open(RightClick, {40, 30});
    ASSERT_TRUE(after.open) << "no menu the second time";
    std::vector<Row> rows = after.rows;
    for (Row& r : rows) r.id = 0;
    EXPECT_EQ(rows, Expected(form.Core()));
    std::vector<std::string> ticked;
    for (const Row& r : after.rows)
        if (r.checked) ticked.push_back(r.text.substr(0, r.text.find('\t')));
    // The level unit's group keeps its first entry, the plot's own dB.
    EXPECT_EQ(ticked, (std::vector<std::string>{Japanese(Text::PeakHold), Japanese(Text::Decay30),
                                                Japanese(Text::Average16), Japanese(Text::Level),
                                                Japanese(Text::UnitPlotDb)}));
}

// From the keyboard (the menu key, Shift+F10) the menu opens at the image's corner.
TEST_F(ContextMenuTest, FromTheKeyboardItOpensAtTheImagesCorner) {
    const Seen seen = Open(
        [](HWND image, POINT) {
            PostMessageW(GetParent(image), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(image),
                         MAKELPARAM(-1, -1));
        },
        {});
    ASSERT_TRUE(seen.open) << "no menu";
    POINT corner{0, 0};
    ClientToScreen(Image(), &corner);
    EXPECT_EQ(seen.place.left, corner.x);
    EXPECT_EQ(seen.place.top, corner.y);
    EXPECT_EQ(seen.rows.size(), Menu().size());
}

}  // namespace
