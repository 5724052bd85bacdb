// SPDX-License-Identifier: MIT
// Dots per inch: the window's own (its monitor's, for a per-monitor aware process) and
// sizes designed at 96 dpi scaled to it. The functions of later Windows versions are
// looked up at run time, so that the program still starts on older ones.
#pragma once

#include <windows.h>

// Sent to a per-monitor aware window (Windows 8.1 and later); the headers declare it only
// for the Windows versions that send it.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

inline constexpr int DesignDpi = 96;

// The dpi the window is shown at; the system's when the window has none of its own.
int WindowDpi(HWND window);
// A length designed at 96 dpi, at dpi (never smaller than designed).
int AtDpi(int designed, int dpi);
// AdjustWindowRectEx with the frame's metrics at dpi.
void AdjustWindowRectAtDpi(RECT& r, DWORD style, DWORD exStyle, int dpi);
