// SPDX-License-Identifier: MIT
// The windowing operations the handlers rely on, done with Win32: modal boxes with the
// application title, the dispatch of pending messages, the error box for an exception
// that escaped a handler, the wait and the high-resolution counter.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Modal box with one OK button; owner's input is off until it is dismissed.
void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption);
// The same with the application title as its caption.
void ShowMessage(HWND owner, const std::string& text);
// The standard error box: the message with a full stop added when it has none.
void ShowExceptionBox(HWND owner, const std::string& message);
std::string ExceptionBoxText(const std::string& message);
// The system's words for an error code (GetLastError), without the closing full stop.
std::string SystemErrorText(DWORD error);

// Where dialog keys (Tab, arrows) and the accelerators go; set by the main window.
void SetMessageTarget(HWND frame, HACCEL accelerators);
// A modal window of ours that takes the dialog keys (Escape, Tab, Enter) while it is up;
// nullptr when none.
void SetModalDialog(HWND dialog);
// Dispatches every queued message, handlers nested in this call, paint included.
// A quit request taken up here is kept for the message loop (Terminated).
void ProcessMessages();
// The program's message loop: returns once the quit request is taken up.
void RunMessageLoop();
bool Terminated();

bool PerformanceFrequency(std::int64_t& frequency);
bool PerformanceCounter(std::int64_t& count);

// The save dialog: the chosen path (UTF-8), or empty when cancelled. filter is one
// dialog filter such as "CSV (*.csv)"; its first pattern's extension is the default.
std::string SaveFileName(HWND owner, const std::string& caption, const std::string& filter);
// The open dialog, alike.
std::string OpenFileName(HWND owner, const std::string& caption, const std::string& filter);
// The pixels (width x height, 0xFFRRGGBB rows top first) onto the clipboard as a
// device-independent bitmap; false when the clipboard could not be had.
bool CopyPixelsToClipboard(HWND owner, const std::uint32_t* pixels, int width, int height);
