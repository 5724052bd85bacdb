// The main window: its layout lives in Unit1.ui, its handlers in Unit1.cpp (start-up
// and the option groups) and Button1Click.cpp (Start, Stop, the input source, close).
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "acquire/pass.h"
#include "app/plotfeatures.h"
#include "dsp/tables.h"
#include "session/board_description.h"
#include "texts/texts.h"
#include "ui_Unit1.h"

class TForm1 : public QWidget, public Ui::TForm1, public DetectionReporter {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* owner = nullptr);

    void FormCreate();
    void RadioGroup1Click();
    void Image1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Button1Click();
    void Button2Click();
    void RadioGroup2Click();
    void RadioGroup4Click();
    void RadioGroup3Click();
    void FormCloseQuery(bool& canClose);

    // Every Start from here on reaches the board through the XVC cable at host:port
    // instead of the printer port, whose group stays disabled. trace: one line per
    // message on standard output.
    void UseXvcCable(const std::string& host, std::uint16_t port, bool trace);

    // DetectionReporter: the detection's boxes are owned by this window, its texts go
    // to status panel 0.
    void ShowMessageBox(const std::string& text, const std::string& caption) override;
    void SetBoardStatus(const std::string& text) override;

    std::int32_t BitReverse[512] = {};
    ::CoefficientImage CoefficientImage = {};
    std::int32_t SampleRate;
    bool Running;
    bool WindowDirty;
    bool CoefficientsLoaded;
    // Peak hold, averaging, freeze, level label, export and waterfall; all off at start.
    std::unique_ptr<PlotFeatures> Features;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab enter an option group at its selected item.
    bool focusNextPrevChild(bool next) override;

  private:
    void RunStarted();
    void RunOnXvcCable();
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
    void EndRun();
    void SetPanel(int panel, const QString& text);
    void RepaintImage();

    // Start handlers running, the outermost included (a Start dispatched while a run
    // processes messages after Stop runs nested in it).
    int RunDepth = 0;
    bool ClosePending = false;

    // The board each Start opens: the printer port at the group's base, or the XVC
    // cable chosen on the command line.
    BoardDescription Board;
    bool XvcTrace = false;
    // The XVC connection of the outermost run in progress; a nested run borrows it.
    class XvcConnection* Xvc = nullptr;
};
