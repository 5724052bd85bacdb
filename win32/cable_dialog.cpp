// SPDX-License-Identifier: MIT
#include "win32/cable_dialog.h"

#include <string>

#include "texts/texts.h"
#include "win32/dpi.h"
#include "win32/toolkit.h"
#include "win32/wide.h"

namespace {

// Builds and runs a modal window for choosing the cable: three radio buttons (printer port, FTDI
// device, XVC address), each followed by its own field, plus OK and Cancel. Run creates a
// CableDialogWindow on its own stack and passes its address as the creation parameter, so Proc can
// find it through GWLP_USERDATA. Run then pumps messages until Proc sets done_. On OK, Proc copies
// the controls' state into choice_, and Run hands that to the caller only when accepted_ is set.
// RegisterClass must have succeeded before Run, because Run creates its window by this class name.
constexpr const wchar_t* DialogClass = L"LameroCable";
// Client pixels at 96 dots per inch, scaled to the owner's.
constexpr int Width = 480, Margin = 12, Row = 24, ButtonWidth = 75, ButtonHeight = 25;
// Five rows (printer port, FTDI, device list, XVC, address), with a margin above them, one between
// them and the buttons, and one below the buttons: 36 + 120 + 25 = 181 pixels.
constexpr int Height = Margin * 3 + Row * 5 + ButtonHeight;
// The three radio ids must stay consecutive, because CheckRadioButton is given the range
// IdPrinterPort..IdXvc and the checked one is found as IdPrinterPort plus an offset.
constexpr int IdPrinterPort = 10, IdFtdi = 11, IdXvc = 12, IdDevices = 20, IdAddress = 21,
              IdPortBase = 22;

}  // namespace

bool CableDialogWindow::RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.lpfnWndProc = Proc;
    dialog.hInstance = instance;
    dialog.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // A system colour index plus one is the Win32 convention for giving a class a system colour as
    // its background brush.
    dialog.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    dialog.lpszClassName = DialogClass;
    return RegisterClassExW(&dialog) != 0;
}

bool CableDialogWindow::Run(HINSTANCE instance, HWND owner, int dpi, HFONT font,
                            const CableDialog& dialog, CableChoice& choice) {
    CableDialogWindow self;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The client area is scaled to the dpi passed in, and the frame is then added at the owner's
    // own dpi; at 144 dpi, for example, the 480-pixel width becomes 720.
    RECT r{0, 0, AtDpi(Width, dpi), AtDpi(Height, dpi)};
    AdjustWindowRectAtDpi(r, style, WS_EX_DLGMODALFRAME, WindowDpi(owner));
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT o{0, 0, 0, 0};
    if (owner != nullptr) GetWindowRect(owner, &o);
    // Centred over the owner's window rectangle; &self arrives in WM_NCCREATE as lpCreateParams.
    self.window_ = CreateWindowExW(
        WS_EX_DLGMODALFRAME, DialogClass, Widen(Japanese(Text::CableCaption)).c_str(), style,
        o.left + (o.right - o.left - w) / 2, o.top + (o.bottom - o.top - h) / 2, w, h, owner,
        nullptr, instance, &self);
    // A window that fails to open counts as cancelled, and the caller's choice is left untouched.
    if (self.window_ == nullptr) return false;
    // Both edges of a control are scaled and the size is their difference, so neighbouring
    // controls stay flush despite rounding: at 120 dpi, x 12 and cx 140 give left 15 and right
    // 190, a width of 175.
    auto make = [&](const wchar_t* cls, const std::wstring& label, DWORD childStyle, int x, int y,
                    int cx, int cy, int id) {
        const int left = AtDpi(x, dpi), top = AtDpi(y, dpi);
        HWND child =
            CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, label.c_str(),
                            WS_CHILD | WS_VISIBLE | childStyle, left, top,
                            AtDpi(x + cx, dpi) - left, AtDpi(y + cy, dpi) - top, self.window_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return child;
    };
    // 480 - 24 = 456 pixels between the side margins.
    const int inner = Width - 2 * Margin;
    // The three choices are one radio group, though each has its field between them: the
    // dialog checks them itself (CheckRadioButton) rather than by Windows' groups.
    constexpr int RadioWidth = 140, BaseWidth = 80;
    // When the port takes a base, the radio is narrowed to 140 pixels so the base field and its
    // label fit on the same row.
    self.radios_[0] =
        make(L"BUTTON", Widen(Japanese(Text::PortGroup)), BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP,
             Margin, Margin, dialog.takesPortBase ? RadioWidth : inner, Row, IdPrinterPort);
    if (dialog.takesPortBase) {
        self.portBase_ = make(L"EDIT", Widen(dialog.portBase), ES_AUTOHSCROLL | WS_TABSTOP,
                              Margin + RadioWidth, Margin, BaseWidth, Row - 2, IdPortBase);
        // The label ends at 244 + 224 = 468, which is Width minus Margin.
        make(L"STATIC", Widen(Japanese(Text::CablePortBase)), SS_LEFT | SS_NOPREFIX,
             Margin * 2 + RadioWidth + BaseWidth, Margin + 4,
             inner - RadioWidth - BaseWidth - Margin, Row - 4, 0);
    }
    self.radios_[1] =
        make(L"BUTTON", Widen(Japanese(Text::CableFtdi)), BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP,
             Margin, Margin + Row, inner, Row, IdFtdi);
    // For a drop-down list the height given (144) is that of the opened list, not of the closed
    // box.
    self.devices_ = make(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
                         Margin * 2, Margin + 2 * Row, inner - Margin, Row * 6, IdDevices);
    self.radios_[2] =
        make(L"BUTTON", Widen(Japanese(Text::CableXvc)), BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP,
             Margin, Margin + 3 * Row, inner, Row, IdXvc);
    self.address_ = make(L"EDIT", Widen(dialog.xvc), ES_AUTOHSCROLL | WS_TABSTOP, Margin * 2,
                         Margin + 4 * Row, inner - Margin, Row - 2, IdAddress);
    const int buttonsTop = Height - Margin - ButtonHeight;
    // OK starts at 312 and Cancel at 393, which leaves a 6-pixel gap; both sit at buttonsTop 144.
    make(L"BUTTON", Widen(Japanese(Text::OkButton)), BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
         Width - Margin - 2 * ButtonWidth - Margin / 2, buttonsTop, ButtonWidth, ButtonHeight,
         IDOK);
    make(L"BUTTON", Widen(Japanese(Text::CancelButton)), WS_TABSTOP, Width - Margin - ButtonWidth,
         buttonsTop, ButtonWidth, ButtonHeight, IDCANCEL);

    // Entries are appended unsorted, so a combo index is also the index into dialog.devices; the
    // temporary wide string lives until the call returns.
    for (const CableOffer& offer : dialog.devices)
        SendMessageW(self.devices_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Widen(offer.label).c_str()));
    // With no devices, a placeholder text is shown in the list and the FTDI radio is disabled.
    if (dialog.devices.empty()) {
        SendMessageW(self.devices_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Widen(dialog.noDevices).c_str()));
        EnableWindow(self.radios_[1], FALSE);
    }
    // A negative device selects the first entry.
    SendMessageW(self.devices_, CB_SETCURSEL,
                 static_cast<WPARAM>(dialog.device < 0 ? 0 : dialog.device), 0);
    // Any kind other than FTDI or XVC maps to 0, the printer port; the result is both an id offset
    // and an index into radios_.
    const int checked = dialog.kind == CableKind::Ftdi ? 1 : dialog.kind == CableKind::Xvc ? 2 : 0;
    CheckRadioButton(self.window_, IdPrinterPort, IdXvc, IdPrinterPort + checked);
    self.ShowEnabled();

    // Modal to its owner: the owner is off, the dialog takes the keys.
    if (owner != nullptr) EnableWindow(owner, FALSE);
    SetModalDialog(self.window_);
    ShowWindow(self.window_, SW_SHOW);
    SetFocus(self.radios_[checked]);
    // WaitMessage blocks until a message arrives, and ProcessMessages handles it; Proc sets done_
    // on OK, on Cancel and on closing.
    while (!self.done_) {
        WaitMessage();
        ProcessMessages();
    }
    SetModalDialog(nullptr);
    // The owner is enabled again before the dialog is destroyed, so activation can go back to the
    // owner when the dialog disappears.
    if (owner != nullptr) EnableWindow(owner, TRUE);
    // With the pointer cleared, messages sent during destruction go to DefWindowProcW instead of
    // to this local object.
    SetWindowLongPtrW(self.window_, GWLP_USERDATA, 0);
    DestroyWindow(self.window_);
    // The caller's choice is written only on OK.
    if (self.accepted_) choice = self.choice_;
    return self.accepted_;
}

// Each field is enabled exactly while its own radio is checked; the port base field only exists
// when portBase_ is set.
void CableDialogWindow::ShowEnabled() {
    EnableWindow(devices_, SendMessageW(radios_[1], BM_GETCHECK, 0, 0) == BST_CHECKED);
    EnableWindow(address_, SendMessageW(radios_[2], BM_GETCHECK, 0, 0) == BST_CHECKED);
    if (portBase_ != nullptr)
        EnableWindow(portBase_, SendMessageW(radios_[0], BM_GETCHECK, 0, 0) == BST_CHECKED);
}

LRESULT CALLBACK CableDialogWindow::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE carries the Run object's address; messages that come before it find no pointer
    // and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CableDialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case IdPrinterPort:
                case IdFtdi:
                case IdXvc:
                    // A disabled radio, such as FTDI when there are no devices, is never checked,
                    // but the fields are still refreshed.
                    if (IsWindowEnabled(reinterpret_cast<HWND>(l)))
                        CheckRadioButton(window, IdPrinterPort, IdXvc, LOWORD(w));
                    self->ShowEnabled();
                    return 0;
                case IDOK: {
                    CableChoice& choice = self->choice_;
                    // The FTDI radio is tested first, then XVC; if neither is checked, the kind is
                    // the printer port.
                    choice.kind = SendMessageW(self->radios_[1], BM_GETCHECK, 0, 0) == BST_CHECKED
                                      ? CableKind::Ftdi
                                  : SendMessageW(self->radios_[2], BM_GETCHECK, 0, 0) == BST_CHECKED
                                      ? CableKind::Xvc
                                      : CableKind::PrinterPort;
                    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected.
                    choice.device =
                        static_cast<int>(SendMessageW(self->devices_, CB_GETCURSEL, 0, 0));
                    wchar_t text[256] = {};
                    // At most 255 characters are read, plus the terminating null.
                    GetWindowTextW(self->address_, text, 256);
                    choice.xvc = Narrow(text);
                    if (self->portBase_ != nullptr) {
                        wchar_t base[32] = {};
                        // At most 31 characters of the base are read.
                        GetWindowTextW(self->portBase_, base, 32);
                        choice.portBase = Narrow(base);
                    }
                    self->accepted_ = true;
                    self->done_ = true;
                    return 0;
                }
                // Cancel leaves accepted_ false, so Run returns false.
                case IDCANCEL:
                    self->done_ = true;
                    return 0;
                default:
                    break;
            }
            break;
        // Closing ends the dialog like Cancel; returning here keeps DefWindowProcW from destroying
        // the window, which Run does itself after the loop.
        case WM_CLOSE:
            self->done_ = true;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}
