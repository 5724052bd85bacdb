// SPDX-License-Identifier: MIT
// lamero.exe's window at another scale, in the program's own process: WM_DPICHANGED (the
// window moved to a screen of another scale, or the scale changed) lays the controls, their
// fonts, the status panels, the window, its progress dialog and its waterfall window out at
// the new dpi, while the image keeps its 600 x 550 pixels, painted one for one; back at
// 96 dpi, as designed.
#include <windows.h>
// After windows.h, whose types it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <vector>

#include "win32/dpi.h"
#include "win32/form.h"
#include "win32/layout.h"
#include "win32/toolkit.h"

namespace {

RECT ClientRectOf(HWND frame, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE ClientSizeOf(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

int FontHeightOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font.lfHeight;
}

// The image's pixels as they are on screen, 0xRRGGBB.
std::vector<std::uint32_t> ImageOnScreen(HWND image) {
    RedrawWindow(image, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const SIZE size = ClientSizeOf(image);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(image);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, size.cx, size.cy, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(p, p + size.cx * size.cy);
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(image, screen);
    return pixels;
}

class DpiTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(MainWindow::RegisterClasses(GetModuleHandleW(nullptr)));
    }
    void SetUp() override { form.Show(SW_SHOWNORMAL); }

    // What Windows sends: the new dpi and a place for the window.
    void ChangeDpi(int dpi) {
        RECT suggested;
        GetWindowRect(form.Handle(), &suggested);
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        ProcessMessages();
    }
    HWND Control(int id) const { return GetDlgItem(form.Handle(), id); }

    Win32Form form{GetModuleHandleW(nullptr)};
};

// 150 %: every length 1.5 times the design's (within the pixel of rounding), the right
// column moved in by the 300 pixels the image did not grow.
TEST_F(DpiTest, At150PercentTheControlsGrowAndTheImageKeepsItsPixels) {
    ASSERT_EQ(WindowDpi(form.Handle()), 96) << "the test's prefix runs at 96 dpi";
    const HWND frame = form.Handle();
    const std::vector<std::uint32_t> before = ImageOnScreen(Control(IdImage1));
    ASSERT_EQ(before.size(), 600u * 550u);
    ChangeDpi(144);

    const SIZE client = ClientSizeOf(frame);
    EXPECT_NEAR(client.cx, 1.5 * 755 - 300, 1);
    EXPECT_NEAR(client.cy, 1.5 * 590, 1);
    const RECT image = ClientRectOf(frame, Control(IdImage1));
    EXPECT_EQ(image.left, 12);
    EXPECT_EQ(image.top, 12);
    EXPECT_EQ(image.right - image.left, 600);
    EXPECT_EQ(image.bottom - image.top, 550);
    EXPECT_EQ(ImageOnScreen(Control(IdImage1)), before) << "the plot's pixels changed";

    struct Designed {
        int id;
        int left, top, width, height;  // at 96 dpi
    };
    const Designed controls[] = {
        {IdButton1, 616, 152, 57, 25},      {IdButton2, 680, 152, 57, 25},
        {IdRadioGroup1, 616, 8, 129, 137},  {IdRadioGroup3, 616, 272, 129, 169},
        {IdStaticText1, 616, 520, 129, 36}, {IdStatusBar1, 0, 571, 755, 19},
    };
    // Right of the image's right edge (608), 300 pixels further left.
    const auto x = [](int designed) { return 1.5 * designed - (designed >= 608 ? 300 : 0); };
    for (const Designed& d : controls) {
        SCOPED_TRACE(d.id);
        const RECT r = ClientRectOf(frame, Control(d.id));
        EXPECT_NEAR(r.left, x(d.left), 1);
        EXPECT_NEAR(r.right, x(d.left + d.width), 1);
        EXPECT_NEAR(r.top, 1.5 * d.top, 1);
        EXPECT_NEAR(r.bottom, 1.5 * (d.top + d.height), 1);
    }
    // A group's items stay inside its frame, one row each, as high as the larger font.
    const RECT group = ClientRectOf(frame, Control(IdRadioGroup3));
    for (int item = IdRadioGroup3 + 1; item <= IdRadioGroup3 + 7; ++item) {
        const RECT r = ClientRectOf(frame, Control(item));
        EXPECT_GT(r.left, group.left);
        EXPECT_LT(r.right, group.right);
        EXPECT_GT(r.top, group.top);
        EXPECT_LT(r.bottom, group.bottom);
        EXPECT_GE(r.bottom - r.top, 18) << item;
    }
    EXPECT_EQ(FontHeightOf(Control(IdButton1)), -18);
    EXPECT_EQ(FontHeightOf(Control(IdRadioGroup1 + 1)), -18);
    EXPECT_NEAR(FontHeightOf(Control(IdStaticText1)), -40.5, 1);
    int edges[4] = {};
    ASSERT_EQ(SendMessageW(Control(IdStatusBar1), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)),
              4);
    EXPECT_EQ(edges[0], 300);
    EXPECT_EQ(edges[1], 375);
    EXPECT_EQ(edges[2], 825);

    // The progress dialog comes up at the window's scale too.
    Window& window = form;
    window.BeginProgress("caption", "step", 10);
    HWND dialog = nullptr;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == frame && IsWindowVisible(w)) dialog = w;
    ASSERT_NE(dialog, nullptr);
    const SIZE dialogClient = ClientSizeOf(dialog);
    EXPECT_EQ(dialogClient.cx, 540);
    EXPECT_EQ(dialogClient.cy, 168);
    HWND cancel = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Button") == 0) cancel = child;
    }
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(FontHeightOf(cancel), -18);
    const SIZE button = ClientSizeOf(cancel);
    EXPECT_NEAR(button.cx, 1.5 * 75, 1);
    EXPECT_NEAR(button.cy, 1.5 * 25, 1);
    window.EndProgress();

    // So does the waterfall window, its rows stretched over a client area 1.5 times as large.
    window.ShowWaterfall();
    ASSERT_TRUE(window.WaterfallOnScreen());
    HWND waterfall = nullptr;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == frame && IsWindowVisible(w)) waterfall = w;
    ASSERT_NE(waterfall, nullptr);
    const SIZE waterfallClient = ClientSizeOf(waterfall);
    EXPECT_EQ(waterfallClient.cx, 900);
    EXPECT_EQ(waterfallClient.cy, 630);
}

// Back at 96 dpi everything is where it was at the start.
TEST_F(DpiTest, BackAt96TheWindowIsAsDesigned) {
    const HWND frame = form.Handle();
    std::vector<RECT> designed;
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        designed.push_back(ClientRectOf(frame, child));
    ChangeDpi(120);
    ChangeDpi(96);
    const SIZE client = ClientSizeOf(frame);
    EXPECT_EQ(client.cx, 755);
    EXPECT_EQ(client.cy, 590);
    std::size_t i = 0;
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT), ++i) {
        ASSERT_LT(i, designed.size());
        const RECT r = ClientRectOf(frame, child);
        EXPECT_TRUE(EqualRect(&r, &designed[i])) << "child " << i;
    }
    EXPECT_EQ(FontHeightOf(Control(IdButton1)), -12);
    EXPECT_EQ(FontHeightOf(Control(IdStaticText1)), -27);
}

}  // namespace
