#include "win32/toolkit.h"

#include "win32/layout.h"
#include "win32/wide.h"

namespace {

HWND Frame = nullptr;
HACCEL Accelerators = nullptr;
bool QuitTaken = false;

void Dispatch(MSG& message) {
    if (Frame != nullptr) {
        if (Accelerators != nullptr && TranslateAcceleratorW(Frame, Accelerators, &message)) return;
        if (IsDialogMessageW(Frame, &message)) return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

void ShowMessageBox(HWND owner, const std::string& text, const std::string& caption) {
    MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

std::string ExceptionBoxText(const std::string& message) {
    if (!message.empty() && message.back() == '.') return message;
    return message + ".";
}

// The error box of the classic toolkit: a stop sign, the application title as caption.
void ShowExceptionBox(HWND owner, const std::string& message) {
    MessageBoxW(owner, Widen(ExceptionBoxText(message)).c_str(), Widen(ApplicationTitle).c_str(),
                MB_OK | MB_ICONSTOP);
}

void SetMessageTarget(HWND frame, HACCEL accelerators) {
    Frame = frame;
    Accelerators = accelerators;
}

void ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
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
