// SPDX-License-Identifier: MIT
// lamero.exe's form: the Win32 window shown over the window core. It turns the core's
// requests into Win32 calls and the user's actions into the core's handlers; the
// behaviour is all the core's.
#pragma once

#include <windows.h>
// The core's Window has a MessageBox of its own; Win32's name for MessageBoxW goes.
#undef MessageBox

#include <memory>
#include <string>

#include "core/window.h"
#include "core/window_core.h"
#include "win32/progress.h"
#include "win32/waterfall.h"
#include "win32/window.h"

class Win32Form final : public Window, private FormEvents {
  public:
    explicit Win32Form(HINSTANCE instance);
    ~Win32Form() override;

    WindowCore& Core() { return *core_; }
    HWND Handle() const { return window_.Handle(); }
    // Runs FormCreate and shows the window.
    void Show(int showCommand);

    // Window
    void ShowSelection(Group group, int index) override;
    void ShowGroupEnabled(Group group, bool enabled) override;
    void ShowButtonEnabled(Button button, bool enabled) override;
    void ShowPanel(int panel, const std::string& text) override;
    void ShowReadout(const std::string& text) override;
    void RepaintImage(const Rect& area) override;
    void Close() override;
    void ShowMessage(const std::string& text) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ProcessMessages() override;
    void Sleep(int milliseconds) override;
    bool QueryPerformanceFrequency(std::int64_t& frequency) override;
    bool QueryPerformanceCounter(std::int64_t& count) override;
    std::string SaveFileName(const std::string& caption, const std::string& filter) override;
    std::string OpenFileName(const std::string& caption, const std::string& filter) override;
    bool AskText(const std::string& caption, const std::string& prompt, std::string& text) override;
    bool ChooseCable(const CableDialog& dialog, CableChoice& choice) override;
    void BeginProgress(const std::string& caption, const std::string& text, int maximum) override;
    bool Progress(int value) override;
    void EndProgress() override;
    void CopyImage(const Canvas& image) override;
    void ShowChecked(Command command, bool checked) override;
    Size LevelLabelSize(const std::string& text) override;
    void ShowLevelLabel(const std::string& text, int left, int top) override;
    void HideLevelLabel() override;
    void ShowWaterfall() override;
    bool WaterfallOnScreen() override;
    void RepaintWaterfall(bool rowsOnly) override;

  private:
    // FormEvents; an exception that escapes a handler is shown in the error box.
    void ButtonClicked(int id) override;
    void RadioGroupClicked(int id) override;
    void ImageMouseMove(int x, int y) override;
    void ImageMouseLeave() override;
    void ImageMouseDown(int x, int y, bool shift) override;
    void ImageContextMenu(int screenX, int screenY) override;
    void MenuCommand(int command) override;
    bool CloseQuery() override;
    template <typename Handler>
    void Guarded(Handler handler);
    HFONT Font() const;

    MainWindow window_;
    std::unique_ptr<WindowCore> core_;
    HMENU menu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HWND levelLabel_ = nullptr;
    std::unique_ptr<ProgressDialog> progress_;
    std::unique_ptr<WaterfallWindow> waterfall_;  // made when first shown
};
