// SPDX-License-Identifier: MIT
// lamero.exe's text box and its settings in the registry, in the program's own process:
// the full-scale voltage typed into the box from the menu's entry, kept under a key of
// the test's own (never the user's).
#include "win32/text_box.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win32/form.h"
#include "win32/layout.h"
#include "win32/registry_store.h"
#include "win32/toolkit.h"

namespace {

// What the timer does to the box that is up: reads it, types typed and presses button.
struct BoxAction {
    // What the box is answered with: the text put into the field and the button pressed; caption,
    // prompt and field record what the box showed, and seen is set once the timer has found it.
    std::wstring typed;
    int button = IDOK;
    std::wstring caption, prompt, field;
    bool seen = false;
};
// A timer procedure gets no user data, so the action reaches AnswerBox through this pointer; it
// points at a test's local and is valid only until that test's box is answered.
BoxAction* Pending = nullptr;

std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = GetActiveWindow();
    // Each 20 ms tick before the box is up does nothing and keeps the timer, so the answer waits
    // for the box to become active.
    if (Pending == nullptr || dialog == nullptr || GetDlgItem(dialog, TextBoxFieldId) == nullptr)
        return;
    // The timer is killed first so that the box is answered once only.
    KillTimer(nullptr, timer);
    wchar_t caption[128] = {};
    GetWindowTextW(dialog, caption, 128);
    Pending->caption = caption;
    Pending->prompt = ItemText(dialog, TextBoxPromptId);
    Pending->field = ItemText(dialog, TextBoxFieldId);
    Pending->seen = true;
    SetDlgItemTextW(dialog, TextBoxFieldId, Pending->typed.c_str());
    // Posted, so the button is handled by the box's own message loop after this callback returns.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(Pending->button, BN_CLICKED), 0);
}

class TextBoxTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(MainWindow::RegisterClasses(GetModuleHandleW(nullptr)));
    }
    void SetUp() override {
        // A key named after the process, so the user's settings are not touched and TearDown can
        // delete it.
        key = L"Software\\lamero-test-" + std::to_wstring(GetCurrentProcessId());
        form.Show(SW_SHOWNORMAL);
    }
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str()); }
    // Called before the call that opens the box; that call does not return until the box is
    // answered.
    void Answer(BoxAction& action) {
        Pending = &action;
        SetTimer(nullptr, 0, 20, AnswerBox);
    }

    std::wstring key;
    Win32Form form{GetModuleHandleW(nullptr)};
};

TEST_F(TextBoxTest, TheBoxGivesTheLineTypedAtOkOnly) {
    Window& window = form;
    for (const int button : {IDOK, IDCANCEL}) {
        BoxAction action;
        action.typed = L"1000:2000";
        action.button = button;
        Answer(action);
        std::string text = "5:10";
        // The prompt's "\n" shows in the box as "\r\n"; only OK gives back the typed line, and
        // Cancel leaves "5:10".
        EXPECT_EQ(window.AskText("帯域", "範囲\n(Hz)", text), button == IDOK);
        EXPECT_TRUE(action.seen);
        EXPECT_EQ(action.caption, L"帯域");
        EXPECT_EQ(action.prompt, L"範囲\r\n(Hz)");
        EXPECT_EQ(action.field, L"5:10");
        EXPECT_EQ(text, button == IDOK ? "1000:2000" : "5:10");
        EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    }
}

TEST_F(TextBoxTest, TheFullScaleTypedFromTheMenuIsKeptInTheRegistry) {
    RegistrySettingsStore settings(key);
    EXPECT_EQ(settings.Read("full_scale_volts"), "");
    form.Core().Features.UseSettings(settings);
    // The unit is chosen first, and it is also expected to be kept, as "dbv", next to the full
    // scale.
    form.Core().MenuChosen(Command::UnitDbv);
    BoxAction action;
    action.typed = L"2.5 V";
    Answer(action);
    form.Core().MenuChosen(Command::FullScale);
    EXPECT_TRUE(action.seen);
    EXPECT_EQ(form.Core().Features.FullScaleVolts(), 2.5);
    RegistrySettingsStore again(key);
    EXPECT_EQ(again.Read("full_scale_volts"), "2.5");
    EXPECT_EQ(again.Read("level_unit"), "dbv");
}

}  // namespace
