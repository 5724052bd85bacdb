// SPDX-License-Identifier: MIT
// The main window, a Qt front end over the window core (core/window_core.h): its layout
// lives in Unit1.ui (geometry only; every text comes from the texts table), the core's
// requests become Qt calls here (Unit1.cpp), and Qt's events the core's handlers.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "app/plotfeatures.h"
#include "core/window.h"
#include "core/window_core.h"
#include "ui_Unit1.h"

class TForm1 : public QWidget, public Ui::TForm1, public Window {
    Q_OBJECT

  public:
    // settings: where the level unit and the full scale are kept; none keeps nothing.
    explicit TForm1(QWidget* owner = nullptr, SettingsStore* settings = nullptr);
    ~TForm1() override;

    // The window's behaviour and state: selections, texts, the run, the image.
    std::unique_ptr<WindowCore> Core;
    // The context menu, its shortcuts, the level label and the waterfall window.
    std::unique_ptr<PlotFeatures> Features;

    // Window: what the core asks of its window.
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

    // The option group widget of a group.
    TRadioGroup* GroupWidget(Group group) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab enter an option group at its selected item.
    bool focusNextPrevChild(bool next) override;
};
