// SPDX-License-Identifier: MIT
// lamero.exe driven from outside as a user's tools see it: the window found by its
// caption, every control's text, place and size, the tab order, and the status bar read
// across the process boundary. The program's path is the first argument.
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/win32/remote_window.h"

namespace {

std::wstring ProgramPath;

struct Expected {
    const wchar_t* cls;
    const wchar_t* text;
    int left, top, width, height;
};

// The layout as designed: client pixels at 96 dots per inch.
const Expected Controls[] = {
    {L"Button", L"Start", 616, 152, 57, 25},
    {L"Button", L"Stop", 680, 152, 57, 25},
    {L"Button", L"サンプリング周波数", 616, 8, 129, 137},
    {L"Button", L"窓関数", 616, 184, 129, 81},
    {L"Button", L"変換対象", 616, 272, 129, 169},
    {L"Button", L"プリンタポート", 616, 448, 129, 65},
    {L"Static", L"", 616, 520, 129, 36},
    {L"msctls_statusbar32", L"", 0, 571, 755, 19},
};

struct Group {
    const wchar_t* caption;
    std::vector<const wchar_t*> items;
    int selected;
};
const Group Groups[] = {
    {L"サンプリング周波数",
     {L"1kHz", L"2kHz", L"5kHz", L"10kHz", L"20kHz", L"50kHz", L"100kHz"},
     3},
    {L"窓関数", {L"方形窓", L"ハニング窓", L"ハミング窓", L"ガウス窓"}, 1},
    {L"変換対象", {L"AD変換値", L"正弦波", L"PWM", L"三角波", L"AM変調", L"FM変調", L"ノイズ"}, 0},
    {L"プリンタポート", {L"0x378", L"0x278", L"0x3BC"}, 0},
};

RECT ClientRectOf(HWND frame, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<HWND> Children(HWND frame) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// A program under test, ended when the fixture goes.
class Program {
  public:
    explicit Program(const std::wstring& arguments) {
        // The pointer out of the way first: a new X server puts it in the screen's
        // middle, over the image of a window placed at the default position, and the move
        // that reports would give the read-out a frequency.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        // Without the settings an earlier run left in the tests' prefix: a first start.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\lamero");
        std::wstring line = L"\"" + ProgramPath + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &info_) != 0;
    }
    ~Program() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info_.hProcess, 99);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    bool Started() const { return started_; }
    HANDLE Process() const { return info_.hProcess; }
    DWORD Id() const { return info_.dwProcessId; }

    // A top-level window of this process whose caption is caption, within seconds.
    HWND WaitForWindow(const wchar_t* caption, int seconds = 60) const {
        for (int i = 0; i < seconds * 10; ++i) {
            for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == info_.dwProcessId && IsWindowVisible(w) && TextOf(w) == caption)
                    return w;
            }
            if (WaitForSingleObject(info_.hProcess, 100) != WAIT_TIMEOUT) return nullptr;
        }
        return nullptr;
    }
    // The exit code, or STILL_ACTIVE when it has not ended within seconds.
    DWORD WaitForExit(int seconds) const {
        WaitForSingleObject(info_.hProcess, static_cast<DWORD>(seconds) * 1000);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

  private:
    bool started_ = false;
    PROCESS_INFORMATION info_{};
};

std::wstring PanelText(const Program& program, HWND bar, int panel) {
    return PanelText(program.Id(), bar, panel);
}

// Sends a message whose answer the control writes through its pointer: a buffer in the
// program's own memory. The message's result.
LRESULT SendWithBufferInProgram(const Program& program, HWND control, UINT message) {
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION, FALSE, program.Id());
    if (process == nullptr) return -1;
    void* remote = VirtualAllocEx(process, nullptr, 64, MEM_COMMIT, PAGE_READWRITE);
    const LRESULT result = SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(remote));
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return result;
}

TEST(WindowTest, TheLayoutAsDesignedWithTheTabOrderAndTheStartUpTexts) {
    Program program(L"--simulate");
    ASSERT_TRUE(program.Started());
    HWND frame = program.WaitForWindow(Caption);
    ASSERT_NE(frame, nullptr) << "no window captioned as the program";

    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 755);
    EXPECT_EQ(client.bottom, 590);
    // Fixed size: no sizing frame.
    EXPECT_EQ(GetWindowLongW(frame, GWL_STYLE) & WS_THICKFRAME, 0);

    for (const Expected& e : Controls) {
        SCOPED_TRACE(testing::Message() << "control " << static_cast<int>(&e - Controls));
        HWND child = FindChild(frame, e.cls, e.text);
        ASSERT_NE(child, nullptr);
        const RECT r = ClientRectOf(frame, child);
        EXPECT_EQ(r.left, e.left);
        EXPECT_EQ(r.top, e.top);
        EXPECT_EQ(r.right - r.left, e.width);
        EXPECT_EQ(r.bottom - r.top, e.height);
        EXPECT_TRUE(IsWindowEnabled(child));
    }

    // Each group's items in one column inside its frame, in order, one selected.
    for (const Group& g : Groups) {
        SCOPED_TRACE(testing::Message() << "group " << static_cast<int>(&g - Groups));
        const RECT box = ClientRectOf(frame, FindChild(frame, L"Button", g.caption));
        int previousBottom = box.top;
        for (std::size_t i = 0; i < g.items.size(); ++i) {
            HWND item = FindChild(frame, L"Button", g.items[i]);
            ASSERT_NE(item, nullptr);
            const RECT r = ClientRectOf(frame, item);
            EXPECT_GT(r.left, box.left);
            EXPECT_LT(r.right, box.right);
            EXPECT_GE(r.top, previousBottom);
            EXPECT_LT(r.bottom, box.bottom);
            EXPECT_GE(r.bottom - r.top, 12) << "an item lower than its text";
            previousBottom = r.bottom;
            EXPECT_EQ(SendMessageW(item, BM_GETCHECK, 0, 0),
                      static_cast<int>(i) == g.selected ? BST_CHECKED : BST_UNCHECKED);
        }
    }

    // Tab goes Start, the rate group, Stop, the window group, the source group, the port
    // group, and round to Start; a group is entered at its selected item.
    HWND start = FindChild(frame, L"Button", L"Start");
    const wchar_t* order[] = {L"10kHz", L"Stop", L"ハニング窓", L"AD変換値", L"0x378", L"Start"};
    HWND at = start;
    for (const wchar_t* next : order) {
        at = GetNextDlgTabItem(frame, at, FALSE);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(TextOf(at), next);
    }

    // The common controls of version 6, as the program's manifest asks: only their buttons
    // tell their ideal size.
    EXPECT_EQ(SendWithBufferInProgram(program, start, BCM_GETIDEALSIZE), TRUE);

    HWND bar = FindChild(frame, L"msctls_statusbar32", L"");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 0, 0), 4);
    EXPECT_EQ(PanelText(program, bar, 0), L"FPGA基板を接続してください");
    for (int panel = 1; panel < 4; ++panel) EXPECT_EQ(PanelText(program, bar, panel), L"");

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(30), 0u);
}

// Polls until the panel shows what pred accepts, within seconds; the last text read.
template <typename Pred>
std::wstring WaitForPanel(const Program& program, HWND bar, int panel, Pred pred, int seconds) {
    std::wstring text;
    for (int i = 0; i < seconds * 10; ++i) {
        text = PanelText(program, bar, panel);
        if (pred(text)) break;
        Sleep(100);
    }
    return text;
}

TEST(WindowTest, ARunOnTheSineSourceCountsFramesUntilStopAndTheWindowCloses) {
    Program program(L"--simulate");
    ASSERT_TRUE(program.Started());
    HWND frame = program.WaitForWindow(Caption);
    ASSERT_NE(frame, nullptr);
    HWND bar = FindChild(frame, L"msctls_statusbar32", L"");

    // A test waveform as the source: the rate and window groups go grey.
    // The program greys one item after the other: the test waits for the last.
    PostMessageW(FindChild(frame, L"Button", L"正弦波"), BM_CLICK, 0, 0);
    const wchar_t* const greyed[] = {L"1kHz", L"100kHz", L"方形窓", L"ガウス窓"};
    for (int i = 0; i < 100 && IsWindowEnabled(FindChild(frame, L"Button", greyed[3])); ++i)
        Sleep(100);
    for (const wchar_t* item : greyed)
        EXPECT_FALSE(IsWindowEnabled(FindChild(frame, L"Button", item))) << item;
    EXPECT_TRUE(IsWindowEnabled(FindChild(frame, L"Button", L"0x378")));

    // Start runs the whole loop inside its handler: posted, not sent.
    PostMessageW(FindChild(frame, L"Button", L"Start"), BM_CLICK, 0, 0);
    EXPECT_EQ(WaitForPanel(
                  program, bar, 0,
                  [](const std::wstring& t) { return t.find(L"見つかりました") != t.npos; }, 30),
              L"Spartan3とXCFが見つかりました");
    const auto count = [&] { return _wtoi(PanelText(program, bar, 1).c_str()); };
    const std::wstring first = WaitForPanel(
        program, bar, 1, [](const std::wstring& t) { return !t.empty(); }, 30);
    const int before = _wtoi(first.c_str());
    int after = before;
    for (int i = 0; i < 100 && after <= before; ++i) {
        Sleep(100);
        after = count();
    }
    EXPECT_GT(after, before) << "the frame counter stands";
    // The port group is grey for the whole run.
    EXPECT_FALSE(IsWindowEnabled(FindChild(frame, L"Button", L"0x378")));

    PostMessageW(FindChild(frame, L"Button", L"Stop"), BM_CLICK, 0, 0);
    HWND port = FindChild(frame, L"Button", L"0x378");
    for (int i = 0; i < 100 && !IsWindowEnabled(port); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowEnabled(port)) << "the run did not end";
    const int stopped = count();
    Sleep(500);
    EXPECT_EQ(count(), stopped);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(30), 0u);
}

// A box of the program on screen now, other than gone (a box just dismissed).
HWND FindBox(const Program& program, HWND frame, HWND gone) {
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == program.Id() && w != frame && w != gone && IsWindowVisible(w) &&
            ClassOf(w) == L"#32770")
            return w;
    }
    return nullptr;
}

// The same, within 30 s.
HWND WaitForBox(const Program& program, HWND frame, HWND gone) {
    for (int i = 0; i < 300; ++i) {
        if (HWND box = FindBox(program, frame, gone)) return box;
        Sleep(100);
    }
    return nullptr;
}

// A box's message: the texts of its static controls (its icon's has none).
std::wstring BoxText(HWND box) {
    std::wstring text;
    for (HWND child : Children(box))
        if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0) text += TextOf(child);
    return text;
}

// Waits up to 30 s for the program to end, watching for a box other than gone on the
// way; the exit code (STILL_ACTIVE when it did not end) and the box's message, if any.
DWORD WaitForExitWithoutABox(const Program& program, HWND frame, HWND gone, std::wstring& boxText) {
    for (int i = 0; i < 300; ++i) {
        if (HWND box = FindBox(program, frame, gone)) {
            boxText = BoxText(box);
            return STILL_ACTIVE;
        }
        if (WaitForSingleObject(program.Process(), 100) != WAIT_TIMEOUT) break;
    }
    return program.WaitForExit(0);
}

// The program on a blank FPGA (--simulate=blank), its window, and the box Start brings.
void StartOnABlankFpga(const Program& program, HWND& frame, HWND& box) {
    ASSERT_TRUE(program.Started());
    frame = program.WaitForWindow(Caption);
    ASSERT_NE(frame, nullptr);
    PostMessageW(FindChild(frame, L"Button", L"Start"), BM_CLICK, 0, 0);
    box = WaitForBox(program, frame, nullptr);
    ASSERT_NE(box, nullptr) << "no box";
}

// A blank FPGA: Start shows the box, owned by the window, with the application's title.
TEST(WindowTest, ABlankFpgaShowsItsBox) {
    Program program(L"--simulate=blank");
    HWND frame = nullptr, box = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnABlankFpga(program, frame, box));
    EXPECT_EQ(GetWindow(box, GW_OWNER), frame);
    EXPECT_EQ(BoxText(box), L"FPGAのコンフィギュレーションを行ってください");
    EXPECT_EQ(TextOf(box), L"FPGAがブランクです");
    // Dismissed, the run ends and configuring the board is offered; declined, the
    // window closes.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND offer = WaitForBox(program, frame, box);
    ASSERT_NE(offer, nullptr) << "no offer to configure";
    EXPECT_EQ(TextOf(offer), L"コンフィギュレーション");
    PostMessageW(offer, WM_COMMAND, IDNO, 0);
    Sleep(500);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(30), 0u);
}

// A close asked for while a run's box is up (a WM_CLOSE to the frame, as the taskbar or
// Task Manager sends it) is held: the box and the window stay. Once the box is answered
// the run ends and the program with it, without the offer to configure the board.
TEST(WindowTest, ACloseDuringTheBoxOfARunIsHeldUntilTheRunHasEnded) {
    Program program(L"--simulate=blank");
    HWND frame = nullptr, box = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnABlankFpga(program, frame, box));
    ASSERT_EQ(TextOf(box), L"FPGAがブランクです");

    PostMessageW(frame, WM_CLOSE, 0, 0);
    // The close stops the run and waits a second for the loop to see that; the box is
    // still up well after.
    Sleep(2500);
    EXPECT_EQ(program.WaitForExit(0), STILL_ACTIVE) << "the program ended under its box";
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the close took the box away";
    EXPECT_TRUE(IsWindowVisible(frame));

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    std::wstring second;
    EXPECT_EQ(WaitForExitWithoutABox(program, frame, box, second), 0u);
    EXPECT_EQ(second, L"") << "a box after the held close";
}

// A close while frames are being taken stops the run, and the program ends.
TEST(WindowTest, ACloseDuringARunStopsItAndTheProgramEnds) {
    Program program(L"--simulate");
    ASSERT_TRUE(program.Started());
    HWND frame = program.WaitForWindow(Caption);
    ASSERT_NE(frame, nullptr);
    HWND bar = FindChild(frame, L"msctls_statusbar32", L"");
    PostMessageW(FindChild(frame, L"Button", L"正弦波"), BM_CLICK, 0, 0);
    PostMessageW(FindChild(frame, L"Button", L"Start"), BM_CLICK, 0, 0);
    const std::wstring first = WaitForPanel(
        program, bar, 1, [](const std::wstring& t) { return !t.empty(); }, 30);
    ASSERT_NE(first, L"") << "no frames";
    // Still in the run: the port group is grey.
    ASSERT_FALSE(IsWindowEnabled(FindChild(frame, L"Button", L"0x378")));

    PostMessageW(frame, WM_CLOSE, 0, 0);
    std::wstring box;
    EXPECT_EQ(WaitForExitWithoutABox(program, frame, nullptr, box), 0u);
    EXPECT_EQ(box, L"");
}

// A command line lamero.exe does not take: the error in a box with the program's title
// (a program started from the desktop has no console to print it on), and exit code 2.
TEST(WindowTest, AnUnknownOptionIsShownInABoxAndTheProgramEndsWithCode2) {
    Program program(L"--bogus");
    ASSERT_TRUE(program.Started());
    HWND box = WaitForBox(program, nullptr, nullptr);
    ASSERT_NE(box, nullptr) << "no box";
    EXPECT_EQ(TextOf(box), L"ラメロ制御プログラム");
    EXPECT_EQ(BoxText(box), L"lamero: unknown option '--bogus'.\nTry 'lamero --help'.\n");
    EXPECT_EQ(program.WaitForExit(1), STILL_ACTIVE) << "ended before the box was answered";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.WaitForExit(30), 2u);
}

// A pixel of a window's client area as it shows on the screen, 0xRRGGBB.
COLORREF ScreenPixel(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

bool Near(COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) <= 8 && std::abs(GetGValue(c) - g) <= 8 &&
           std::abs(GetBValue(c) - b) <= 8;
}

// The waterfall opened with its key: an owned, resizable window with its title, the
// colour scale beside the rows and, once frames come, the rows coloured from the top.
// Closing it hides it; the key brings it back.
TEST(WindowTest, TheWaterfallWindowShowsTheRowsOfARunAndFollowsItsSize) {
    Program program(L"--simulate");
    ASSERT_TRUE(program.Started());
    HWND frame = program.WaitForWindow(Caption);
    ASSERT_NE(frame, nullptr);
    PostMessageW(FindChild(frame, L"Button", L"正弦波"), BM_CLICK, 0, 0);
    PostMessageW(frame, WM_KEYDOWN, 'W', 0);
    const wchar_t* title = L"ウォーターフォール - ラメロ制御プログラム";
    HWND waterfall = program.WaitForWindow(title, 30);
    ASSERT_NE(waterfall, nullptr) << "no waterfall window";
    EXPECT_EQ(GetWindow(waterfall, GW_OWNER), frame);
    EXPECT_TRUE(GetWindowLongPtrW(waterfall, GWL_STYLE) & WS_THICKFRAME) << "not resizable";
    RECT client;
    GetClientRect(waterfall, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 420);
    // The rows start black; the scale runs from 0 dB (yellow) down to -100 dB (purple).
    const auto settled = [&](int x, int y, auto pred) {
        COLORREF c = 0;
        for (int i = 0; i < 100; ++i) {
            c = ScreenPixel(waterfall, x, y);
            if (pred(c)) break;
            Sleep(100);
        }
        return c;
    };
    const int barX = 600 - 64 + 8 + 6;
    EXPECT_TRUE(
        Near(settled(barX, 9, [](COLORREF c) { return Near(c, 253, 231, 37); }), 253, 231, 37));
    EXPECT_TRUE(
        Near(settled(barX, 420 - 25, [](COLORREF c) { return Near(c, 68, 1, 84); }), 68, 1, 84));
    EXPECT_EQ(ScreenPixel(waterfall, 300, 10), 0u) << "rows before the first frame";

    PostMessageW(FindChild(frame, L"Button", L"Start"), BM_CLICK, 0, 0);
    // The click activates the main window, which Wine then puts over the window it owns:
    // the waterfall is raised again, from here, once the run is going.
    HWND bar = FindChild(frame, L"msctls_statusbar32", L"");
    WaitForPanel(
        program, bar, 1, [](const std::wstring& t) { return !t.empty(); }, 30);
    SetWindowPos(waterfall, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Every bin of a frame is at -100 dB or above, never black: the top row fills in.
    const COLORREF row = settled(300, 9, [](COLORREF c) { return c != 0; });
    EXPECT_NE(row, 0u) << "no rows painted";

    // Made smaller, the scale follows the right edge.
    RECT outer;
    GetWindowRect(waterfall, &outer);
    SetWindowPos(waterfall, nullptr, 0, 0, outer.right - outer.left - 200,
                 outer.bottom - outer.top - 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(waterfall, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_TRUE(Near(settled(400 - 64 + 8 + 6, 9, [](COLORREF c) { return Near(c, 253, 231, 37); }),
                     253, 231, 37))
        << "the scale did not move";

    PostMessageW(waterfall, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100 && IsWindowVisible(waterfall); ++i) Sleep(100);
    EXPECT_FALSE(IsWindowVisible(waterfall));
    EXPECT_TRUE(IsWindowVisible(frame));
    PostMessageW(frame, WM_KEYDOWN, 'W', 0);
    EXPECT_EQ(program.WaitForWindow(title, 30), waterfall);

    PostMessageW(FindChild(frame, L"Button", L"Stop"), BM_CLICK, 0, 0);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(30), 0u);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        fputs("usage: window_tests LAMERO.EXE [gtest options]\n", stderr);
        return 2;
    }
    ProgramPath = argv[1];
    return RUN_ALL_TESTS();
}
