// SPDX-License-Identifier: MIT
// lamero.exe's progress dialog, in the program's own process: the window the core asks
// for, its texts and bar, the main window held off while it is up, and the ways a user
// cancels it.
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/form.h"
#include "win32/layout.h"
#include "win32/toolkit.h"

namespace {

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

HWND ChildOfClass(HWND parent, const wchar_t* cls) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), cls) == 0) return child;
    return nullptr;
}

// The visible top-level windows that frame owns.
std::vector<HWND> Owned(HWND frame) {
    std::vector<HWND> found;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == frame && IsWindowVisible(w)) found.push_back(w);
    return found;
}

class ProgressTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(MainWindow::RegisterClasses(GetModuleHandleW(nullptr)));
    }
    void SetUp() override { form.Show(SW_SHOWNORMAL); }

    Win32Form form{GetModuleHandleW(nullptr)};
};

TEST_F(ProgressTest, ShowsTheStepAndHoldsOffTheMainWindowUntilItEnds) {
    const HWND frame = form.Handle();
    Window& window = form;
    window.BeginProgress("コンフィギュレーション", "FPGAにデータを転送しています", 1000);
    const std::vector<HWND> owned = Owned(frame);
    ASSERT_EQ(owned.size(), 1u);
    const HWND dialog = owned[0];
    EXPECT_EQ(TextOf(dialog), L"コンフィギュレーション");
    EXPECT_EQ(TextOf(ChildOfClass(dialog, L"Static")), L"FPGAにデータを転送しています");
    const HWND bar = ChildOfClass(dialog, PROGRESS_CLASSW);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 1000);
    EXPECT_EQ(TextOf(ChildOfClass(dialog, L"Button")), L"キャンセル");
    EXPECT_FALSE(IsWindowEnabled(frame));

    EXPECT_TRUE(window.Progress(400));
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 400);
    // The main window's shortcuts are off too: the waterfall's key opens nothing.
    PostMessageW(frame, WM_KEYDOWN, 'W', 0);
    EXPECT_TRUE(window.Progress(500));
    EXPECT_FALSE(window.WaterfallOnScreen());

    window.EndProgress();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(frame));
    PostMessageW(frame, WM_KEYDOWN, 'W', 0);
    ProcessMessages();
    EXPECT_TRUE(window.WaterfallOnScreen()) << "the key after the dialog";
}

// Each way of cancelling, reported by the next Progress and not before.
TEST_F(ProgressTest, CancelByButtonEscapeOrClosingTheDialog) {
    struct Way {
        const char* name;
        void (*cancel)(HWND dialog);
    };
    const Way ways[] = {
        {"button", [](HWND d) { PostMessageW(ChildOfClass(d, L"Button"), BM_CLICK, 0, 0); }},
        {"escape",
         [](HWND d) { PostMessageW(ChildOfClass(d, L"Button"), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"close", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }},
    };
    Window& window = form;
    for (const Way& way : ways) {
        window.BeginProgress("caption", "step", 10);
        const std::vector<HWND> owned = Owned(form.Handle());
        ASSERT_EQ(owned.size(), 1u) << way.name;
        EXPECT_TRUE(window.Progress(1)) << way.name;
        way.cancel(owned[0]);
        EXPECT_FALSE(window.Progress(2)) << way.name;
        EXPECT_TRUE(IsWindow(owned[0])) << way.name << ": the dialog stays until the step ends";
        window.EndProgress();
        EXPECT_TRUE(IsWindowEnabled(form.Handle())) << way.name;
    }
    // A dialog after a cancelled one starts uncancelled.
    window.BeginProgress("caption", "step", 10);
    EXPECT_TRUE(window.Progress(1));
    window.EndProgress();
}

// The main window's close request still reaches the core while the dialog is up (the
// core decides: here, with nothing running, the program ends).
TEST_F(ProgressTest, AClosedMainWindowIsAskedOfTheCore) {
    Window& window = form;
    window.BeginProgress("caption", "step", 10);
    PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    window.Progress(1);
    EXPECT_TRUE(Terminated());
    window.EndProgress();
}

}  // namespace
