// SPDX-License-Identifier: MIT
// The waterfall window: the history of the power trace as a scrolling spectrogram,
// newest frame on top, frequency from 0 to half the sampling rate across, with the
// plot's -100..0 dB range on the viridis scale beside it. Resizable, owned by the main
// window; the rows are the core's, kept whether it is shown, covered or minimised.
#pragma once

#include <windows.h>

#include "core/features.h"

class WaterfallWindow {
  public:
    // Registers the window class once; false when that failed.
    static bool RegisterClass(HINSTANCE instance);

    // Made hidden; Show puts it on screen. Its margins are laid out at dpi (the owner's)
    // and its labels drawn in the owner's font (WM_GETFONT); the rows stretch to the size.
    WaterfallWindow(HINSTANCE instance, HWND owner, int dpi, const SpectrumFeatures& features);
    ~WaterfallWindow();
    WaterfallWindow(const WaterfallWindow&) = delete;
    WaterfallWindow& operator=(const WaterfallWindow&) = delete;

    HWND Handle() const { return window_; }
    // Shown (restored when minimised), raised and active.
    void Show();
    // Shown and not minimised.
    bool OnScreen() const;
    // The rows alone, or the whole window with its scales, are painted again.
    void Repaint(bool rowsOnly);
    // Where the rows go, in client pixels.
    RECT SpectrogramRect() const;

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);
    void Paint(HDC dc, const RECT& dirty);
    void PaintScales(HDC dc, const RECT& area);
    void PaintRows(HDC dc, const RECT& area);

    // A length designed at 96 dpi, at the window's dpi.
    int Px(int designed) const;

    HWND window_ = nullptr;
    int dpi_;
    const SpectrumFeatures& features_;
};
