// SPDX-License-Identifier: MIT
#include "win32/waterfall.h"

#include <algorithm>
#include <string>
#include <vector>

#include "texts/texts.h"
#include "view/waterfall.h"
#include "win32/dpi.h"
#include "win32/wide.h"

namespace {

constexpr const wchar_t* WaterfallClass = L"LameroWaterfall";
// These are the gaps around the spectrogram, at 96 dpi. The right margin holds the colour bar and
// its labels: 8 gap + 12 bar + 4 gap, leaving 40 for the dB text. The bottom margin holds the
// frequency ticks and labels.
constexpr int MarginLeft = 12, MarginTop = 8, MarginRight = 64, MarginBottom = 24;
constexpr int BarWidth = 12;
// Client sizes at the start and at the least. All lengths at 96 dpi.
constexpr int StartWidth = 600, StartHeight = 420, LeastWidth = 240, LeastHeight = 160;
// The same style is used to create the window and in both AdjustWindowRectAtDpi calls, so the
// computed frame matches the real one.
constexpr DWORD Style = WS_OVERLAPPEDWINDOW;

// Pixels as the canvas has them (0xFFRRGGBB, top row first), drawn into dest.
void Stretch(HDC dc, const RECT& dest, const std::uint32_t* pixels, int width, int height) {
    // A zero-row source is skipped here, which covers the empty half of the ring in PaintRows.
    if (height <= 0 || dest.right <= dest.left || dest.bottom <= dest.top) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, matching the canvas order without copying rows.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                  width, height, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

void DrawLabel(HDC dc, int x, int y, const std::string& text) {
    const std::wstring wide = Widen(text);
    TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

int TextWidth(HDC dc, const std::string& text) {
    const std::wstring wide = Widen(text);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

}  // namespace

// The class has no background brush. Together with WM_ERASEBKGND returning 1, all drawing is left
// to Paint.
bool WaterfallWindow::RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = Proc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    c.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));      // IDI_APPLICATION
    c.lpszClassName = WaterfallClass;
    return RegisterClassExW(&c) != 0;
}

WaterfallWindow::WaterfallWindow(HINSTANCE instance, HWND owner, int dpi,
                                 const SpectrumFeatures& features)
    : dpi_(dpi), features_(features) {
    RECT r{0, 0, Px(StartWidth), Px(StartHeight)};
    // The frame is Windows' own, at the dpi of the owner's screen.
    AdjustWindowRectAtDpi(r, Style, 0, WindowDpi(owner));
    const std::string title =
        Fill(Japanese(Text::WaterfallTitle), Japanese(Text::ApplicationTitle));
    // Windows picks the position. The window is not visible until Show. this is passed for Proc to
    // store at WM_NCCREATE.
    window_ = CreateWindowExW(0, WaterfallClass, Widen(title).c_str(), Style, CW_USEDEFAULT,
                              CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, owner, nullptr,
                              instance, this);
}

WaterfallWindow::~WaterfallWindow() {
    if (window_ == nullptr) return;
    // The object pointer is cleared first, so messages sent while the window is destroyed see a
    // null self.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void WaterfallWindow::Show() {
    // A minimised window is restored; otherwise it is just shown. It is then raised to the top
    // without moving or resizing, and activated.
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
}

int WaterfallWindow::Px(int designed) const {
    return AtDpi(designed, dpi_);
}

bool WaterfallWindow::OnScreen() const {
    // This is false while the window is hidden (its close only hides it) or minimised.
    return IsWindowVisible(window_) && !IsIconic(window_);
}

void WaterfallWindow::Repaint(bool rowsOnly) {
    // Invalidating only the spectrogram rectangle makes Paint's dirty rectangle fall inside it, so
    // the scales are not redrawn. FALSE means no erase.
    if (rowsOnly) {
        const RECT area = SpectrogramRect();
        InvalidateRect(window_, &area, FALSE);
    } else {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

RECT WaterfallWindow::SpectrogramRect() const {
    RECT client{0, 0, 0, 0};
    GetClientRect(window_, &client);
    // The spectrogram area is the client rectangle less the scaled margins. At 96 dpi with a 600 x
    // 420 client, it is {12, 8, 536, 396}. The max calls keep right and bottom from crossing left
    // and top on a tiny client, which gives an empty area.
    return {Px(MarginLeft), Px(MarginTop),
            std::max<LONG>(Px(MarginLeft), client.right - Px(MarginRight)),
            std::max<LONG>(Px(MarginTop), client.bottom - Px(MarginBottom))};
}

void WaterfallWindow::Paint(HDC dc, const RECT& dirty) {
    const RECT area = SpectrogramRect();
    // A new row repaints the rows alone; the scales only when the window is exposed,
    // resized or given another rate.
    const bool inside = dirty.left >= area.left && dirty.top >= area.top &&
                        dirty.right <= area.right && dirty.bottom <= area.bottom;
    // The scales are drawn first, because PaintScales blackens the whole client, rows included.
    // PaintRows then draws the rows over that.
    if (!inside) PaintScales(dc, area);
    PaintRows(dc, area);
}

// The ring from its newest row down to its end, then from its first row on: the newest
// frame on top.
void WaterfallWindow::PaintRows(HDC dc, const RECT& area) {
    const int height = area.bottom - area.top;
    if (area.right <= area.left || height <= 0) return;
    const WaterfallHistory& history = features_.Waterfall();
    const int rows = history.Rows(), newest = history.Newest();
    // The newest part takes a share of the height in proportion to its row count. With rows = 100,
    // newest = 30, height = 400 and top = 8, rows 30 to 99 fill 8 to 288 and rows 0 to 29 fill 288
    // to 408. When newest is 0, split equals the bottom and the second Stretch draws nothing.
    const int split = area.top + (rows - newest) * height / rows;
    // COLORONCOLOR drops rows and columns rather than blending them when shrinking, so every drawn
    // pixel has one of the ring's colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    // Each ring row is 256 pixels wide, so row newest starts newest * 256 pixels into the buffer.
    Stretch(dc, {area.left, area.top, area.right, split}, history.Pixels() + newest * 256, 256,
            rows - newest);
    Stretch(dc, {area.left, split, area.right, area.bottom}, history.Pixels(), 256, newest);
}

void WaterfallWindow::PaintScales(HDC dc, const RECT& area) {
    RECT client{0, 0, 0, 0};
    GetClientRect(window_, &client);
    // The whole client is blackened, margins and rows alike, since the window erases no background
    // of its own.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const int height = area.bottom - area.top, width = area.right - area.left;
    if (width <= 0 || height <= 0) return;

    // The labels borrow the owner's font through WM_GETFONT. The previous font and pen are put
    // back at the end.
    HGDIOBJ oldFont = SelectObject(
        dc, reinterpret_cast<HFONT>(SendMessageW(GetWindow(window_, GW_OWNER), WM_GETFONT, 0, 0)));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);

    // Frequency labels under the rows, as the plot labels its axis.
    const int tick = Px(4), gap = Px(4);
    const int labelTop = area.bottom + tick;
    int labelRight = 0;
    for (int i = 0; i <= 5; ++i) {
        // There are six ticks, spaced (width - 1) / 5 apart, so the last lands on the area's last
        // column.
        const int x = area.left + i * (width - 1) / 5;
        MoveToEx(dc, x, area.bottom, nullptr);
        LineTo(dc, x, area.bottom + tick);
        // Each label is i fifths of half the rate, in whole hertz: at 44100 the labels read 0,
        // 4410, 8820, 13230, 17640 and 22050.
        const std::string label = std::to_string((i * features_.WaterfallSampleRate() / 2) / 5);
        const int w = TextWidth(dc, label);
        // The label is centred on its tick, but kept from running past either edge of the client.
        const int left = std::clamp(x - w / 2, 0, std::max(0, static_cast<int>(client.right) - w));
        DrawLabel(dc, left, labelTop, label);
        // After the loop, labelRight is the right edge of the last label, where the unit goes.
        labelRight = left + w;
    }
    // The unit follows the last label, as on the plot.
    DrawLabel(dc, labelRight + gap, labelTop, "Hz");

    // The colour scale: 0 dB at the top of the rows, -100 dB at the bottom.
    const int barLeft = area.right + Px(8), barWidth = Px(BarWidth);
    // The bar is built at its drawn size, barWidth by height, so Stretch copies it one to one.
    std::vector<std::uint32_t> bar(static_cast<std::size_t>(barWidth) * height);
    for (int y = 0; y < height; ++y)
        std::fill_n(bar.begin() + y * barWidth, barWidth,
                    ViridisColour(-100.0 * y / std::max(1, height - 1)));
    Stretch(dc, {barLeft, area.top, barLeft + barWidth, area.bottom}, bar.data(), barWidth, height);
    const int labelLeft = barLeft + barWidth + gap;
    DrawLabel(dc, labelLeft, area.top, "0dB");
    // The middle label is lifted by half its ascent so that it centres on the middle row. The
    // bottom label is lifted by a full ascent so that it stays inside the rows' height.
    DrawLabel(dc, labelLeft, area.top + height / 2 - metrics.tmAscent / 2, "-50");
    DrawLabel(dc, labelLeft, area.bottom - metrics.tmAscent, "-100");

    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK WaterfallWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WaterfallWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (self != nullptr) self->Paint(dc, paint.rcPaint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Returning 1 reports the background as erased, so Windows does not clear it before
            // WM_PAINT.
            return 1;
        case WM_SIZE:
            // The rows and the scales are laid out by the size.
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_GETMINMAXINFO: {
            // self can be null here, since this message can arrive before WM_NCCREATE. In that
            // case DefWindowProcW handles it.
            if (self == nullptr) break;
            // The least client size plus the frame gives the smallest outer size the user can drag
            // the window to.
            RECT r{0, 0, self->Px(LeastWidth), self->Px(LeastHeight)};
            AdjustWindowRectAtDpi(r, Style, 0, WindowDpi(window));
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
            return 0;
        }
        case WM_DPICHANGED: {
            // On a screen of another scale: its margins and the place Windows suggests.
            if (self != nullptr) self->dpi_ = HIWORD(w);
            const RECT* r = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        case WM_CLOSE:
            // Closing hides it; the core keeps the rows, and the menu shows it again.
            ShowWindow(window, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}
