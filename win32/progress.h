// SPDX-License-Identifier: MIT
// The progress dialog of a long step: a small window owned by the main window with the
// step's text, a progress bar and a Cancel button. The owner takes no input while it is
// up; the dialog's own messages are dispatched by whoever pumps them (Progress does).
#pragma once

#include <windows.h>

#include <string>

class ProgressDialog {
  public:
    // Registers the window class once; false when that failed.
    static bool RegisterClass(HINSTANCE instance);

    // Shows the dialog over owner, centred on it, and disables owner; laid out at dpi,
    // the owner's, with the owner's font.
    ProgressDialog(HINSTANCE instance, HWND owner, int dpi, HFONT font, const std::string& caption,
                   const std::string& text, int maximum);
    // Gives the owner its input back first, so that it becomes the active window again.
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    HWND Handle() const { return window_; }
    void SetValue(int value);
    // True once the user pressed Cancel, Escape or closed the dialog.
    bool Cancelled() const { return cancelled_; }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);

    HWND owner_;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    bool cancelled_ = false;
};
