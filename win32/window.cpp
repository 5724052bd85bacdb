// SPDX-License-Identifier: MIT
#include "win32/window.h"

#include <commctrl.h>

#include <array>
#include <stdexcept>

#include "core/window_core.h"
#include "texts/texts.h"
#include "win32/cable_dialog.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/progress.h"
#include "win32/toolkit.h"
#include "win32/waterfall.h"
#include "win32/wide.h"

namespace {

constexpr const wchar_t* FrameClass = L"LameroForm";
constexpr const wchar_t* ImageClass = L"LameroImage";
constexpr int ImageWidth = 600, ImageHeight = 550;

// A radio group's items have identifiers group + 1 + item.
int GroupOfItem(int id) {
    for (const ControlLayout& c : Layout())
        if (c.kind == ControlKind::RadioGroup && id > c.id && id <= c.id + ItemCount(c))
            return c.id;
    return 0;
}

// A frame of fixed size: a single border and no sizing frame.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

HFONT MakeFont(int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, FontFace);
}

}  // namespace

bool MainWindow::RegisterClasses(HINSTANCE instance) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&common)) return false;
    WNDCLASSEXW frame{};
    frame.cbSize = sizeof frame;
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    frame.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));      // IDI_APPLICATION
    frame.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    frame.lpszClassName = FrameClass;
    if (!RegisterClassExW(&frame)) return false;
    WNDCLASSEXW image{};
    image.cbSize = sizeof image;
    image.lpfnWndProc = ImageProc;
    image.hInstance = instance;
    image.hCursor = frame.hCursor;
    image.lpszClassName = ImageClass;
    return RegisterClassExW(&image) != 0 && ProgressDialog::RegisterClass(instance) &&
           CableDialogWindow::RegisterClass(instance) && WaterfallWindow::RegisterClass(instance);
}

MainWindow::MainWindow(HINSTANCE instance, FormEvents& events)
    : instance_(instance), events_(events) {
    // Fixed size: a single border and no sizing frame; the size is that of the client
    // area the layout is designed for, at the dpi of the screen the window comes up on.
    dpi_ = WindowDpi(nullptr);
    const SIZE size = FrameSize();
    frame_ = CreateWindowExW(0, FrameClass, Widen(Japanese(Text::WindowTitle)).c_str(), Style,
                             CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr,
                             instance_, this);
    if (frame_ == nullptr) {
        // Wine without a display, for one, makes no window and sets no error.
        const DWORD error = GetLastError();
        std::string text = Japanese(Text::WindowNotCreated);
        if (error != ERROR_SUCCESS) text += "\n" + SystemErrorText(error);
        throw std::runtime_error(text);
    }
    CreateControls();
    ApplyDpi(WindowDpi(frame_));
}

MainWindow::~MainWindow() {
    if (frame_ != nullptr) {
        SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);
        DestroyWindow(frame_);
    }
    for (HFONT font : fonts_) DeleteObject(font);
}

void MainWindow::Show(int showCommand) {
    ShowWindow(frame_, showCommand);
    UpdateWindow(frame_);
}

// The controls are made in tab order and placed by ApplyDpi.
void MainWindow::CreateControls() {
    auto make = [&](const wchar_t* cls, const std::string& text, DWORD style, int id) {
        CreateWindowExW(0, cls, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                        frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                        nullptr);
    };
    // Each tab stop starts a group of its own, so that the dialog keys move within a
    // radio group only and Tab goes from one control of the layout to the next.
    for (const ControlLayout& c : Layout()) {
        switch (c.kind) {
            case ControlKind::Button:
                make(L"BUTTON", CaptionOf(c), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, c.id);
                break;
            case ControlKind::RadioGroup:
                make(L"BUTTON", CaptionOf(c), BS_GROUPBOX | WS_GROUP, c.id);
                for (int i = 0; i < ItemCount(c); ++i)
                    make(L"BUTTON", Japanese(WindowCore::ItemText(c.group, i)),
                         BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), c.id + 1 + i);
                SetRadioIndex(c.id, -1);  // the form shows the core's selection
                break;
            case ControlKind::StaticText:
                make(L"STATIC", CaptionOf(c), SS_LEFT | SS_NOPREFIX | SS_SUNKEN | WS_GROUP, c.id);
                break;
            case ControlKind::Image:
                make(ImageClass, "", WS_GROUP, c.id);
                break;
            case ControlKind::StatusBar:
                // Placed as laid out, not along the parent's bottom edge by itself.
                make(STATUSCLASSNAMEW, "", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, c.id);
                break;
        }
    }
}

// The client area at the layout's dpi in a frame at the window's own dpi (the system's
// before the window is made).
SIZE MainWindow::FrameSize() const {
    const ClientSize client = ClientSizeAtDpi(dpi_);
    RECT r{0, 0, client.width, client.height};
    AdjustWindowRectAtDpi(r, Style, 0, WindowDpi(frame_));
    return {r.right - r.left, r.bottom - r.top};
}

// Places every control and gives it its font at dpi, and sizes the window to them. The
// fonts of an earlier dpi stay until the window goes: a progress dialog that is up still
// draws with them.
void MainWindow::ApplyDpi(int dpi) {
    dpi_ = dpi;
    font_ = MakeFont(AtDpi(FontHeight, dpi));
    readoutFont_ = MakeFont(AtDpi(ReadoutFontHeight, dpi));
    fonts_.push_back(font_);
    fonts_.push_back(readoutFont_);
    auto place = [&](int id, const ItemRect& r, HFONT font) {
        HWND child = Control(id);
        SetWindowPos(child, nullptr, r.left, r.top, r.width, r.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    for (const ControlLayout& c : Layout()) {
        place(c.id, PlaceAtDpi(c, dpi), c.kind == ControlKind::StaticText ? readoutFont_ : font_);
        for (int i = 0; i < ItemCount(c); ++i)
            place(c.id + 1 + i, PlaceAtDpi(RadioItemRect(c, i), dpi), font_);
    }
    std::array<int, PanelWidths.size()> edges{};
    int x = 0;
    for (std::size_t i = 0; i < PanelWidths.size(); ++i)
        edges[i] = i + 1 == PanelWidths.size() ? -1 : (x += AtDpi(PanelWidths[i], dpi));
    SendMessageW(Control(IdStatusBar1), SB_SETPARTS, edges.size(),
                 reinterpret_cast<LPARAM>(edges.data()));
    // The level label over the image.
    for (HWND child = GetWindow(Control(IdImage1), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    const SIZE size = FrameSize();
    SetWindowPos(frame_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::RepaintImage() {
    HWND image = Control(IdImage1);
    InvalidateRect(image, nullptr, FALSE);
    UpdateWindow(image);
}

void MainWindow::RepaintImage(const RECT& r) {
    HWND image = Control(IdImage1);
    InvalidateRect(image, &r, FALSE);
    UpdateWindow(image);
}

void MainWindow::SetPanelText(int panel, const std::string& text) {
    SendMessageW(Control(IdStatusBar1), SB_SETTEXTW, static_cast<WPARAM>(panel),
                 reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

std::string MainWindow::PanelText(int panel) const {
    HWND bar = Control(IdStatusBar1);
    const LRESULT length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, panel, 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return Narrow(text);
}

void MainWindow::SetStaticText(const std::string& text) {
    SetWindowTextW(Control(IdStaticText1), Widen(text).c_str());
}

int MainWindow::RadioIndex(int group) const {
    return radioIndex_[group / 100];
}

bool MainWindow::SetRadioIndex(int group, int index) {
    if (radioIndex_[group / 100] == index) return false;
    radioIndex_[group / 100] = index;
    const int count = ItemCount(ControlOf(group));
    for (int i = 0; i < count; ++i) {
        HWND item = Control(group + 1 + i);
        SendMessageW(item, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
        // Tab enters the group at its selected item (at its first with none selected).
        const bool stop = i == (index >= 0 ? index : 0);
        const LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
        SetWindowLongPtrW(item, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
    return true;
}

void MainWindow::EnableControl(int id, bool enabled) {
    EnableWindow(Control(id), enabled);
    const ControlLayout& c = ControlOf(id);
    for (int i = 0; i < ItemCount(c); ++i) EnableWindow(Control(id + 1 + i), enabled);
}

void MainWindow::OnCommand(int id, int code) {
    // Menu entries and their shortcuts: identifiers above the controls'.
    if (id >= 1000) {
        events_.MenuCommand(id);
        return;
    }
    if (code != BN_CLICKED) return;
    if (id == IdButton1 || id == IdButton2) {
        events_.ButtonClicked(id);
        return;
    }
    if (const int group = GroupOfItem(id)) {
        // An automatic radio button has checked itself already; the group's handler runs
        // only when the selection has changed.
        if (SetRadioIndex(group, id - group - 1)) events_.RadioGroupClicked(group);
        return;
    }
}

LRESULT CALLBACK MainWindow::FrameProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->frame_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    return self->OnFrameMessage(message, w, l);
}

LRESULT MainWindow::OnFrameMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(w), HIWORD(w));
            return 0;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(w) == Control(IdImage1)) {
                events_.ImageContextMenu(static_cast<short>(LOWORD(l)),
                                         static_cast<short>(HIWORD(l)));
                return 0;
            }
            break;
        case WM_GETMINMAXINFO: {
            // Maximizing leaves the size as designed.
            const SIZE size = FrameSize();
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMaxSize = {size.cx, size.cy};
            info->ptMinTrackSize = info->ptMaxTrackSize = info->ptMaxSize;
            return 0;
        }
        case WM_GETFONT:
            // The controls' font, which the windows it owns draw their labels in.
            return reinterpret_cast<LRESULT>(font_);
        case WM_DPICHANGED: {
            // Moved to a screen of another dpi (or its scale changed): the place Windows
            // suggests, at the size of the layout at that dpi.
            ApplyDpi(HIWORD(w));
            const RECT* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(frame_, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            // A close that is granted ends the message loop; the window itself goes when
            // the program ends, after a run in progress has returned.
            if (events_.CloseQuery()) PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(frame_, message, w, l);
}

LRESULT CALLBACK MainWindow::ImageProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA));
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (self != nullptr && self->pixels_ != nullptr) {
                BITMAPINFO info{};
                info.bmiHeader.biSize = sizeof info.bmiHeader;
                info.bmiHeader.biWidth = ImageWidth;
                info.bmiHeader.biHeight = -ImageHeight;  // top row first
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = 32;
                info.bmiHeader.biCompression = BI_RGB;
                SetDIBitsToDevice(dc, 0, 0, ImageWidth, ImageHeight, 0, 0, 0, ImageHeight,
                                  self->pixels_, &info, DIB_RGB_COLORS);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEMOVE: {
            // Asks for the WM_MOUSELEAVE that ends the read-out.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
            if (self != nullptr)
                self->events_.ImageMouseMove(static_cast<short>(LOWORD(l)),
                                             static_cast<short>(HIWORD(l)));
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (self != nullptr)
                self->events_.ImageMouseDown(static_cast<short>(LOWORD(l)),
                                             static_cast<short>(HIWORD(l)), (w & MK_SHIFT) != 0);
            return 0;
        case WM_MOUSELEAVE:
            if (self != nullptr) self->events_.ImageMouseLeave();
            return 0;
        default:
            return DefWindowProcW(window, message, w, l);
    }
}
