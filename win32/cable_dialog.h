// SPDX-License-Identifier: MIT
// The cable dialog of lamero.exe from Win32's own controls: the printer port, an attached
// FTDI device from the list, or an XVC address; and the registry value that keeps the
// choice (HKEY_CURRENT_USER\Software\lamero, "cable").
#pragma once

#include <windows.h>

#include "core/cable_choice.h"

class CableDialogWindow {
  public:
    // Registers the window class once; false when that failed.
    static bool RegisterClass(HINSTANCE instance);
    // Shows the dialog over owner (disabled meanwhile) with dialog's choice and pumps the
    // messages until OK or Cancel; false when cancelled, else the choice in choice.
    static bool Run(HINSTANCE instance, HWND owner, int dpi, HFONT font, const CableDialog& dialog,
                    CableChoice& choice);

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);
    void ShowEnabled();

    HWND window_ = nullptr;
    HWND radios_[3] = {};
    HWND devices_ = nullptr;
    HWND address_ = nullptr;
    HWND portBase_ = nullptr;  // null where the printer port takes no base of its own
    bool done_ = false;
    bool accepted_ = false;
    CableChoice choice_;
};
