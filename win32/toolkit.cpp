// SPDX-License-Identifier: MIT
#include "win32/toolkit.h"

#include <commdlg.h>

#include <cstring>

#include "texts/texts.h"
#include "win32/wide.h"

namespace {

// This state is shared by Dispatch, the setters, and the two message loops.
HWND Frame = nullptr;
HACCEL Accelerators = nullptr;
HWND Modal = nullptr;
// Once set, QuitTaken is never cleared, so both loops stop for the rest of the run.
bool QuitTaken = false;

// Order matters. The modal dialog gets the first look, so its Escape and Tab do not reach the
// frame. Next come the frame's accelerators, then the frame's dialog keys. Only messages none of
// them handle are translated and dispatched.
void Dispatch(MSG& message) {
    // IsDialogMessageW returns nonzero when it handled the message, which also covers messages for
    // the dialog's child controls.
    if (Modal != nullptr && IsDialogMessageW(Modal, &message)) return;
    // A disabled frame (a modal dialog of ours is up) takes no shortcuts.
    if (Frame != nullptr && IsWindowEnabled(Frame)) {
        if (Accelerators != nullptr && TranslateAcceleratorW(Frame, Accelerators, &message)) return;
        // This gives Tab and arrow-key moves between the main window's controls.
        if (IsDialogMessageW(Frame, &message)) return;
    }
    // TranslateMessage adds WM_CHAR for key presses before the message reaches its window
    // procedure.
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption) {
    MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

void ShowMessage(HWND owner, const std::string& text) {
    ShowMessageBox(owner, text, Japanese(Text::ApplicationTitle));
}

// A full stop is added unless one ends the text: "Disk full" becomes "Disk full.", and "" becomes
// ".".
std::string ExceptionBoxText(const std::string& message) {
    if (!message.empty() && message.back() == '.') return message;
    return message + ".";
}

std::string SystemErrorText(DWORD error) {
    wchar_t text[256] = {};
    // Language 0 lets the system pick. The text is cut at 256 wide characters, and n is 0 when
    // FormatMessageW fails.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, text, 256, nullptr);
    std::string message = Narrow(std::wstring_view(text, n));
    // Trailing CR, LF and full stops are stripped: "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    // When there is no text, the code itself is named, as in "error 5".
    return message.empty() ? "error " + std::to_string(error) : message;
}

// The error box of the classic toolkit: a stop sign, the application title as caption.
void ShowExceptionBox(HWND owner, const std::string& message) {
    MessageBoxW(owner, Widen(ExceptionBoxText(message)).c_str(),
                Widen(Japanese(Text::ApplicationTitle)).c_str(), MB_OK | MB_ICONSTOP);
}

void SetMessageTarget(HWND frame, HACCEL accelerators) {
    Frame = frame;
    Accelerators = accelerators;
}

void SetModalDialog(HWND dialog) {
    Modal = dialog;
}

void ProcessMessages() {
    MSG message;
    // PeekMessageW does not wait, so the loop ends as soon as the queue is empty.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is not dispatched but recorded, so that RunMessageLoop and Terminated see it
        // later. Draining then goes on.
        if (message.message == WM_QUIT) {
            QuitTaken = true;
            continue;
        }
        Dispatch(message);
    }
}

void RunMessageLoop() {
    MSG message;
    while (!QuitTaken) {
        // GetMessageW returns 0 for WM_QUIT and -1 on failure. Both end the loop. If
        // ProcessMessages took the quit earlier, the loop body never runs.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            QuitTaken = true;
            break;
        }
        Dispatch(message);
    }
}

bool Terminated() {
    return QuitTaken;
}

bool PerformanceFrequency(std::int64_t& frequency) {
    LARGE_INTEGER value;
    // On failure the output is left untouched and false is returned. PerformanceCounter below
    // works the same way.
    if (!QueryPerformanceFrequency(&value)) return false;
    frequency = value.QuadPart;
    return true;
}

bool PerformanceCounter(std::int64_t& count) {
    LARGE_INTEGER value;
    if (!QueryPerformanceCounter(&value)) return false;
    count = value.QuadPart;
    return true;
}

namespace {

std::string FileDialog(bool save, HWND owner, const std::string& caption,
                       const std::string& filter) {
    // "CSV (*.csv)" -> "CSV (*.csv)\0*.csv\0\0", default extension "csv".
    std::string pattern;
    // The pattern is the text between the first '(' and the first ')': "CSV (*.csv)" gives
    // "*.csv". Without both, the pattern is empty.
    if (const auto open = filter.find('('), close = filter.find(')');
        open != std::string::npos && close != std::string::npos && close > open)
        pattern = filter.substr(open + 1, close - open - 1);
    // This builds the filter list that OPENFILENAMEW expects: display name, null, pattern, null,
    // and a final extra null.
    std::wstring filters = Widen(filter);
    filters.push_back(L'\0');
    filters += Widen(pattern);
    filters.push_back(L'\0');
    filters.push_back(L'\0');
    // The default extension is everything after the pattern's first dot, without the dot: "*.csv"
    // gives "csv". No dot means no default extension.
    const std::string::size_type dot = pattern.find('.');
    const std::wstring extension =
        dot == std::string::npos ? std::wstring() : Widen(pattern.substr(dot + 1));
    const std::wstring title = Widen(caption);
    // The path buffer starts empty, so the dialog offers no file name, and a chosen path is
    // limited to MAX_PATH characters.
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // OFN_NOCHANGEDIR keeps the process's current directory as it was after the dialog closes.
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // Cancel and a dialog failure both return an empty string.
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return {};
    return Narrow(path);
}

}  // namespace

std::string SaveFileName(HWND owner, const std::string& caption, const std::string& filter) {
    return FileDialog(true, owner, caption, filter);
}

std::string OpenFileName(HWND owner, const std::string& caption, const std::string& filter) {
    return FileDialog(false, owner, caption, filter);
}

bool CopyPixelsToClipboard(HWND owner, const std::uint32_t* pixels, int width, int height) {
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // CF_DIB data is a BITMAPINFOHEADER followed directly by the pixels. At 32 bits per pixel,
    // rows need no padding: 600 x 550 needs 1,320,000 bytes after the header.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + bytes);
    if (memory == nullptr) return false;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(memory));
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof *header;
    header->biWidth = width;
    header->biHeight = height;  // bottom row first, as every reader of CF_DIB expects
    header->biPlanes = 1;
    header->biBitCount = 32;
    header->biCompression = BI_RGB;
    auto* rows = reinterpret_cast<std::uint8_t*>(header + 1);
    // Source row y goes to DIB row height - 1 - y, so the top row (y = 0) becomes the last row in
    // memory.
    for (int y = 0; y < height; ++y)
        std::memcpy(rows + static_cast<std::size_t>(height - 1 - y) * width * 4,
                    pixels + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    GlobalUnlock(memory);
    // If the clipboard cannot be opened, the memory is still ours and is freed here.
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    // EmptyClipboard makes owner the clipboard's owner, which SetClipboardData requires.
    EmptyClipboard();
    // On success the system takes the memory, so it is freed only when setting failed.
    const bool set = SetClipboardData(CF_DIB, memory) != nullptr;
    CloseClipboard();
    if (!set) GlobalFree(memory);
    return set;
}
