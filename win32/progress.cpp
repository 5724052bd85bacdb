// SPDX-License-Identifier: MIT
#include "win32/progress.h"

#include <commctrl.h>

#include "texts/texts.h"
#include "win32/dpi.h"
#include "win32/toolkit.h"
#include "win32/wide.h"

namespace {

constexpr const wchar_t* DialogClass = L"LameroProgress";
// Client pixels at 96 dots per inch, scaled to the owner's.
constexpr int Width = 360, Height = 112, Margin = 12;
constexpr int TextHeight = 32, BarHeight = 18, ButtonWidth = 75, ButtonHeight = 25;
constexpr int IdText = 1, IdBar = 2;

}  // namespace

bool ProgressDialog::RegisterClass(HINSTANCE instance) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&common)) return false;
    WNDCLASSEXW dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.lpfnWndProc = Proc;
    dialog.hInstance = instance;
    dialog.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    dialog.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    dialog.lpszClassName = DialogClass;
    return RegisterClassExW(&dialog) != 0;
}

ProgressDialog::ProgressDialog(HINSTANCE instance, HWND owner, int dpi, HFONT font,
                               const std::string& caption, const std::string& text, int maximum)
    : owner_(owner) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The client size is scaled to dpi first; AdjustWindowRectAtDpi then grows r by a frame sized
    // for the owner's screen, so w and h below are outer window sizes.
    RECT r{0, 0, AtDpi(Width, dpi), AtDpi(Height, dpi)};
    // The frame is Windows' own, at the dpi of the owner's screen.
    AdjustWindowRectAtDpi(r, style, WS_EX_DLGMODALFRAME, WindowDpi(owner));
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT o{0, 0, 0, 0};
    // With an owner, the dialog is centred on the owner's window rectangle: for an owner spanning
    // 100 to 900 and w = 376, the left edge is 100 + (800 - 376) / 2 = 312.
    if (owner != nullptr) GetWindowRect(owner, &o);
    // this goes in as the creation parameter, which Proc stores at WM_NCCREATE so that later
    // messages find the object.
    window_ =
        CreateWindowExW(WS_EX_DLGMODALFRAME, DialogClass, Widen(caption).c_str(), style,
                        o.left + (o.right - o.left - w) / 2, o.top + (o.bottom - o.top - h) / 2, w,
                        h, owner, nullptr, instance, this);
    // When creation fails, window_ stays null and the destructor does nothing.
    if (window_ == nullptr) return;
    // Each child's left and right edges are scaled separately and then subtracted, rather than
    // scaling the width. Controls that touch at 96 dpi therefore still meet after rounding.
    auto make = [&](const wchar_t* cls, const std::wstring& label, DWORD childStyle, int x, int y,
                    int cx, int cy, int id) {
        const int left = AtDpi(x, dpi), top = AtDpi(y, dpi);
        HWND child =
            CreateWindowExW(0, cls, label.c_str(), WS_CHILD | WS_VISIBLE | childStyle, left, top,
                            AtDpi(x + cx, dpi) - left, AtDpi(y + cy, dpi) - top, window_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        // FALSE means no redraw on the font change, since nothing is shown yet.
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return child;
    };
    // SS_NOPREFIX shows an ampersand in the step's text as itself, not as an underline marker.
    make(L"STATIC", Widen(text), SS_LEFT | SS_NOPREFIX, Margin, Margin, Width - 2 * Margin,
         TextHeight, IdText);
    // The bar sits directly under the text row, and both span the width between the margins.
    bar_ = make(PROGRESS_CLASSW, L"", 0, Margin, Margin + TextHeight, Width - 2 * Margin, BarHeight,
                IdBar);
    // The range runs from 0 to maximum, and the position starts at 0, so SetValue's values are
    // read against maximum.
    SendMessageW(bar_, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar_, PBM_SETPOS, 0, 0);
    // The id IDCANCEL is what Proc tests for. At 96 dpi the button is centred at x = (360 - 75) /
    // 2 = 142, with top = 112 - 12 - 25 = 75.
    HWND cancel = make(L"BUTTON", Widen(Japanese(Text::CancelButton)),
                       BS_DEFPUSHBUTTON | WS_TABSTOP, (Width - ButtonWidth) / 2,
                       Height - Margin - ButtonHeight, ButtonWidth, ButtonHeight, IDCANCEL);

    // Modal to its owner: the owner is off, the dialog takes the keys.
    if (owner_ != nullptr) EnableWindow(owner_, FALSE);
    // The shared dispatcher in the toolkit sends Escape, Enter and Tab to this window first while
    // it is registered.
    SetModalDialog(window_);
    ShowWindow(window_, SW_SHOW);
    // Focus on the default button lets Enter and the space bar press Cancel at once.
    SetFocus(cancel);
    // The dialog is painted now rather than when the queue is next pumped, because the caller goes
    // on with its step straight after construction.
    UpdateWindow(window_);
}

ProgressDialog::~ProgressDialog() {
    if (window_ == nullptr) return;
    // The steps run in reverse order of the constructor: the modal target is cleared and the owner
    // is enabled before the window goes.
    SetModalDialog(nullptr);
    if (owner_ != nullptr) EnableWindow(owner_, TRUE);
    // The object pointer is cleared before DestroyWindow, so messages sent during destruction see
    // a null self.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void ProgressDialog::SetValue(int value) {
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

LRESULT CALLBACK ProgressDialog::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // self is null for any message that arrives before WM_NCCREATE and after the destructor has
    // cleared the pointer.
    auto* self = reinterpret_cast<ProgressDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            // The button, Escape and Enter (the dialog keys send IDCANCEL and the default).
            if (LOWORD(w) == IDCANCEL || LOWORD(w) == IDOK) {
                // This only records the request. The code running the step reads Cancelled and
                // ends the dialog by destroying the object.
                if (self != nullptr) self->cancelled_ = true;
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closing the dialog cancels; it goes when the step has ended.
            if (self != nullptr) self->cancelled_ = true;
            // The message is not passed on, because DefWindowProcW would destroy the window while
            // its object still holds the handle.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}
