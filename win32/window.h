// SPDX-License-Identifier: MIT
// The main window built from the platform's own controls: the frame, the option groups,
// the buttons, the read-out, the status bar and the image. It knows nothing of what the
// handlers do: every user event goes to FormEvents, and the handlers change the window
// through the calls below.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class FormEvents {
  public:
    virtual ~FormEvents() = default;
    virtual void ButtonClicked(int id) = 0;
    // The user selected another item; RadioIndex already gives it.
    virtual void RadioGroupClicked(int id) = 0;
    virtual void ImageMouseMove(int x, int y) = 0;
    virtual void ImageMouseLeave() = 0;
    // A left-button press on the image; shift held or not.
    virtual void ImageMouseDown(int x, int y, bool shift) = 0;
    // Right button on the image, at screen coordinates (keyboard: x and y are -1).
    virtual void ImageContextMenu(int screenX, int screenY) = 0;
    virtual void MenuCommand(int command) = 0;
    virtual bool CloseQuery() = 0;
};

class MainWindow {
  public:
    // Registers the window classes once; false with GetLastError set when that failed.
    static bool RegisterClasses(HINSTANCE instance);

    // Throws when the window cannot be made.
    MainWindow(HINSTANCE instance, FormEvents& events);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return frame_; }
    // The dpi the window is laid out for.
    int Dpi() const { return dpi_; }
    HWND Control(int id) const { return GetDlgItem(frame_, id); }
    void Show(int showCommand);

    // The image shows these 600 x 550 pixels (0xFFRRGGBB, row by row); they must live
    // as long as the window.
    void SetImagePixels(const std::uint32_t* pixels) { pixels_ = pixels; }
    // Paints the image from its pixels now, all of it or the part r (image pixels).
    void RepaintImage();
    void RepaintImage(const RECT& r);

    void SetPanelText(int panel, const std::string& text);
    std::string PanelText(int panel) const;
    void SetStaticText(const std::string& text);
    int RadioIndex(int group) const;
    // Selects item index of the group (-1: none). True when the selection changed; the
    // caller runs the group's handler then.
    bool SetRadioIndex(int group, int index);
    // A group with its items, or a button.
    void EnableControl(int id, bool enabled);

  private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK ImageProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT OnFrameMessage(UINT message, WPARAM w, LPARAM l);
    void CreateControls();
    void ApplyDpi(int dpi);
    SIZE FrameSize() const;
    void OnCommand(int id, int code);

    HINSTANCE instance_;
    FormEvents& events_;
    HWND frame_ = nullptr;
    int dpi_ = 96;
    HFONT font_ = nullptr;
    HFONT readoutFont_ = nullptr;
    std::vector<HFONT> fonts_;  // every font made, deleted with the window
    const std::uint32_t* pixels_ = nullptr;
    int radioIndex_[8] = {-2, -2, -2, -2,
                          -2, -2, -2, -2};  // by group id / 100; -2 before the first
};
