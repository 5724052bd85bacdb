// SPDX-License-Identifier: MIT
#include "win32/dpi.h"

#include <algorithm>

namespace {

// Looks up newer user32 functions by name at run time. When they are absent, or fail, it falls
// back to the screen's system dpi and to plain AdjustWindowRectEx. AtDpi scales lengths designed
// at 96 dpi with MulDiv, which rounds to the nearest pixel.
template <typename Function>
Function User32(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr
                             : reinterpret_cast<Function>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

int WindowDpi(HWND window) {
    // Windows 10 1607 and later.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // The lookup happens once, on the first call.
    static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr)
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    return SystemDpi();
}

int AtDpi(int designed, int dpi) {
    // A dpi below 96 counts as 96; for example, 25 at 120 dpi gives 31.
    return MulDiv(designed, std::max(dpi, DesignDpi), DesignDpi);
}

void AdjustWindowRectAtDpi(RECT& r, DWORD style, DWORD exStyle, int dpi) {
    // Windows 10 1607 and later; before, the frame is the system's, at the system's dpi.
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi == nullptr || !adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
}
