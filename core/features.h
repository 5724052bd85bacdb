// SPDX-License-Identifier: MIT
// The analysis features of the spectrum: peak hold, averaging, freeze and single shot,
// the level label, export and recording, and the waterfall's rows. All are off at
// every program start, and the settings last for the program's life. While all are
// off a pass plots exactly as it always has.
//
// Everything runs on the user-interface thread: the loop calls Plot once per pass, the
// menu and its shortcuts act at the loop's message-processing points.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/measurements.h"
#include "core/menu.h"
#include "record/npy.h"
#include "view/average.h"
#include "view/peakhold.h"
#include "view/plot.h"
#include "view/waterfall.h"

class WindowCore;

class SpectrumFeatures {
  public:
    explicit SpectrumFeatures(WindowCore& core);
    ~SpectrumFeatures();

    // In place of the plain plot of a pass: feeds the averaging, the peak hold, the
    // waterfall and the recording with the frame, then plots it unless frozen.
    // frameIndex is the run's pass number from 0; t0 (the pass's first counter reading)
    // and counterFrequency time the peaks' decay.
    void Plot(const std::int16_t (&frame)[512], std::int32_t frameIndex, std::int64_t t0,
              std::int64_t counterFrequency);
    // A Start is about to run its first pass: the peak and the average start afresh and
    // an armed recording opens its file.
    void RunStarting();
    // A run has ended: a recording is finished and the waterfall shows its last rows.
    void RunEnded();
    // The axes were repainted (another sampling rate): the traces are gone, the marker
    // is drawn again, and the peak hold and the waterfall start afresh.
    void AxesDrawn();

    // A menu entry chosen or its shortcut pressed.
    void Choose(Command command);
    // Checks the menu's entry of the measuring window in use (-1: none of them).
    void ShowMeasuringWindow(int windowKind);
    // Whether an entry shows its check mark.
    bool Checked(Command command) const { return checked_[static_cast<int>(command)]; }
    // The pointer moved over the image, or left it (x = y = -1).
    void MouseMove(int x, int y);

    // The text in the margin above the plot, empty while no feature shows one.
    std::string MarkerText() const;
    // The level label as last shown; empty while hidden.
    const std::string& LevelLabelText() const { return levelText_; }
    // The frame the plot shows (the frozen one while frozen) and whether there is one.
    const std::int16_t (&ShownFrame() const)[512] { return shown_; }
    bool HasShownFrame() const { return haveShown_; }
    const PowerAverage& Average() const { return *average_; }
    const PeakHold& Peak() const { return peak_; }

    // The waterfall's rows and the rate they were taken at. The first opening starts the
    // history; from then on it follows every frame for the program's life, also while
    // the window is closed or minimised.
    const WaterfallHistory& Waterfall() const { return waterfall_; }
    int WaterfallSampleRate() const { return waterfallRate_; }
    // On screen the rows are repainted at most every MinRepaintInterval.
    static constexpr std::chrono::milliseconds MinRepaintInterval{20};

    // A click on the image at (x, y): places marker M1 (second: M2) where it is on.
    void Click(int x, int y, bool second);
    // The measurement panel, the markers and the zoom.
    const Measurements& Measure() const { return measurements_; }

  private:
    // Plots the frame with the overlay and keeps what the plot now shows.
    void Show(const std::int16_t (&frame)[512], std::int32_t frameIndex,
              const PlotOverlay& overlay);
    void SetChecked(Command command, bool checked);
    void UpdateMarkers();
    void ShowLevel();
    bool Active() const;
    const double* FramePowers(const std::int16_t (&frame)[512]);
    void AddWaterfallRow(const double* power);

    void SaveCsv();
    void SavePng();
    void Record(bool on);
    void OpenRecording();
    void FinishRecording();
    void StopRecordingWithError(const std::string& error);
    void ShowError(Text what, const std::string& error);
    // The save dialog's answer with the suffix added when the name has none.
    std::string AskSavePath(Text caption, Text filter, const char* suffix);

    WindowCore& core_;
    bool checked_[CommandCount] = {};
    std::string marker_;

    // Averaging is off at a length of 1. The average's history is large, so it lives
    // on the heap with the rest of the window.
    std::unique_ptr<PowerAverage> average_;
    PeakHold peak_;
    bool peakOn_ = false;
    bool waterfallOn_ = false;
    std::int64_t lastT0_ = 0;
    bool haveT0_ = false;
    // The selections the average was started with; a change starts it afresh.
    int averagedSource_ = -1, averagedRate_ = -1, averagedWindow_ = -1;

    // What the plot shows: the frame, its number and rate, and the average and peak
    // drawn with it, for the level label and the CSV export.
    std::int16_t shown_[512] = {};
    bool haveShown_ = false;
    std::int32_t shownIndex_ = 0;
    std::int32_t shownRate_ = 0;
    double shownAverage_[256] = {};
    double shownPeak_[256] = {};
    bool shownWithAverage_ = false;
    bool shownWithPeak_ = false;
    double framePowers_[256] = {};
    int mouseX_ = -1, mouseY_ = -1;
    std::string levelText_;

    WaterfallHistory waterfall_;
    int waterfallRate_ = 10000;
    std::chrono::steady_clock::time_point lastWaterfallRepaint_{};
    bool rowsPending_ = false;

    NpySink recorder_;
    std::string recordPath_;
    // Panel 2 while recording: made once, so a pass compares without allocating.
    std::string recordingText_;
    bool recordArmed_ = false;

    // Draws the shown frame again with what a measurement command changed.
    void Redraw(Measurements::Change change);
    Measurements measurements_;
    // The present pass's first counter reading, which times the figures' updates.
    std::int64_t plotT0_ = 0, plotCounterFrequency_ = 0;
};
