// SPDX-License-Identifier: MIT
// The window's behaviour without a toolkit: start-up, the option groups, Start with its
// loop, Stop, the mouse read-out, the close request and the spectrum's features. It
// owns the selections, the enabled states, the status texts and the image, and shows
// them through a Window (core/window.h). A front end calls the handlers below for the
// user's actions and nothing else.
//
// Everything runs on the user-interface thread. The loop lets other handlers run only
// where it processes pending messages (Window::ProcessMessages); they may run nested
// there: Stop, a Start (Stop then Start at one point), a source switch, a close request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "acquire/pass.h"
#include "config/configure.h"
#include "core/features.h"
#include "core/menu.h"
#include "core/settings.h"
#include "core/window.h"
#include "dsp/tables.h"
#include "session/board_description.h"
#include "texts/texts.h"
#include "view/canvas.h"

class HeldCable;

class WindowCore : private DetectionReporter {
  public:
    // The window must outlive the core. Call FormCreate once the window shows the
    // core's first state.
    explicit WindowCore(Window& window);
    ~WindowCore() override;

    // --- Handlers: the front end calls these for the user's actions --------------------
    // Start-up: the tables, the axes, panel 0. The groups start at the layout's
    // selections (10 kHz, Hanning, A/D converter, 0x378), everything enabled.
    void FormCreate();
    // The user (or code) selects item index of a group. When the selection moves the
    // group's click handler runs, nested in this call; selecting the selected item runs
    // nothing.
    void SelectItem(Group group, int index);
    // Start (Button1Click): runs the whole run, returning when it has ended.
    void Button1Click();
    // Stop (Button2Click): the run ends after its present pass.
    void Button2Click();
    // The mouse moved over the image to (x, y) in image pixels.
    void Image1MouseMove(int x, int y);
    // The mouse left the image.
    void Image1MouseLeave();
    // The left button went down over the image at (x, y); shift held places M2, else M1.
    void Image1MouseDown(int x, int y, bool shift) { Features.Click(x, y, shift); }
    // The user asks to close the window. True: close it now. False: keep it; a close
    // granted during a run is carried out (Window::Close) when the outermost Start ends.
    bool CloseRequest();
    // An entry of the context menu was chosen, or its shortcut pressed.
    void MenuChosen(Command command) { Features.Choose(command); }
    // Configure the board (the menu's entry and its key): the .bit file chosen in the open
    // dialog, the XCF as well on request, a progress dialog with a cancel, then the
    // detection again. Does nothing during a run or a configuration.
    void ConfigureBoardChosen();
    // Choose the cable (the menu's entry): the cable dialog, and every Start from then on
    // reaches the board through the cable chosen, which the settings keep. Does nothing
    // during a run or a configuration.
    void CableChosen();
    // A window for measuring (FlatTop, BlackmanHarris) chosen from the menu: it replaces
    // the group's window, and no item of the group stays selected. Does nothing while the
    // group is disabled (a test waveform, always rectangular).
    void MeasuringWindowChosen(int windowKind);
    // Every Start from here on reaches the board the command line names: a network or USB
    // cable (the printer port's group then stays disabled), or the printer port at the
    // group's base. trace: one line per network message on standard output. settings: where
    // the cable dialog's choice is kept; a command line that names no board takes the
    // cable kept there.
    void UseBoard(const BoardDescription& board, bool trace, SettingsStore* settings = nullptr);

    // --- What the window shows ---------------------------------------------------------
    int ItemIndex(Group group) const { return groups_[static_cast<int>(group)].index; }
    bool GroupEnabled(Group group) const { return groups_[static_cast<int>(group)].enabled; }
    // The window whose coefficients the board is given: the measuring window chosen from
    // the menu, else the window group's selection.
    int WindowInUse() const {
        return measuringWindow_ >= 0 ? measuringWindow_ : ItemIndex(Group::Window);
    }
    bool ButtonEnabled(Button button) const { return buttons_[static_cast<int>(button)]; }
    const std::string& PanelText(int panel) const { return panels_[panel]; }
    const std::string& Readout() const { return readout_; }
    // The spectrum image, 600 x 550.
    const Canvas& Image() const { return image_; }
    Canvas& Image() { return image_; }
    // The number of items and the item texts of a group, and its title.
    static int ItemCount(Group group);
    static Text ItemText(Group group, int index);
    static Text GroupTitle(Group group);

    // --- The handlers of the classic form, and their state ----------------------------
    void FormCloseQuery(bool& canClose);
    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
    void RadioGroup4Click();

    std::int32_t BitReverse[512] = {};
    ::CoefficientImage CoefficientImage = {};
    std::int32_t SampleRate = 10000;
    bool Running = false;
    bool WindowDirty = false;
    bool CoefficientsLoaded = false;
    // Peak hold, averaging, freeze, level label, export, recording and the waterfall.
    SpectrumFeatures Features;

    // Shows text in status panel 0..3 and keeps it.
    void SetPanel(int panel, const std::string& text);
    Window& View() { return window_; }

  private:
    // DetectionReporter: the detection's boxes and panel 0.
    void ShowMessageBox(const std::string& text, const std::string& caption) override;
    void SetBoardStatus(const std::string& text) override;

    void SetGroupEnabled(Group group, bool enabled);
    void RunClickHandler(Group group);
    void RunStarted();
    void RunOnHeldCable();
    // Board's cable from --cable text (empty: the printer port); false, Board unchanged,
    // with what is wrong in error.
    bool UseCableText(const std::string& text, std::string* error = nullptr);
    void RunOnCable();
    // Ends the run with the box for the XVC cable that failed (once per failure). False
    // when the cable in use is fine.
    bool CableFailed();
    // Connects the run's XVC cable (again) and resets the TAP; false when that failed.
    bool Reconnect();
    // True when the server dropped the run's connection for idleness before the step
    // just failed reached the board, and a new connection is up to run it again.
    bool ReconnectedAfterIdle();
    // The run's message-processing point.
    void ProcessRunMessages();
    // The board may have lost its memories, or the image may not have reached it: the
    // next Start that passes the detection writes it as the program's first Start does.
    // The printer port cannot see another tool reload the FPGA between two runs.
    void BoardMayHaveLostItsImage();
    bool RunPass(PassFrames& frames, std::int32_t& frameCounter, std::int64_t counterFrequency);
    // A step of the board run again once after a connection dropped for idleness; unless
    // Done, the run ends with what the outcome says. True when the run goes on.
    bool BoardStepWent(const std::function<PassOutcome()>& step);
    void EndRun();

    // Configuring the board (configure_board.cpp).
    void OfferConfiguration();
    void ConfigureFromFile();
    void ConfigureOnHeldCable(const BitFile& file, const std::string& name, ConfigTarget target);
    void ConfigureOpenBoard(const BitFile& file, const std::string& name, ConfigTarget target);
    // The detection of the run found a blank FPGA or another design: once the outermost
    // run has ended, a box offers to configure the board.
    bool OfferPending = false;
    bool Configuring = false;
    int measuringWindow_ = -1;  // -1 while the window group's selection rules

    Window& window_;
    Canvas image_;
    struct GroupState {
        int index;
        bool enabled = true;
    };
    GroupState groups_[GroupCount] = {{3}, {1}, {0}, {0}};
    bool buttons_[2] = {true, true};
    std::string panels_[4];
    std::string readout_;

    // Start handlers running, the outermost included (a Start dispatched while a run
    // processes messages after Stop runs nested in it).
    int RunDepth = 0;
    bool ClosePending = false;

    // The board each Start opens: the printer port at the group's base, or the XVC or
    // FTDI cable chosen on the command line or in the cable dialog.
    BoardDescription Board;
    bool XvcTrace = false;
    SettingsStore* CableSettings = nullptr;
    // The network or USB cable of the outermost run in progress; a nested run borrows it.
    HeldCable* Held = nullptr;
};
