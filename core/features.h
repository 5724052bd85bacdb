// SPDX-License-Identifier: MIT
// The analysis features of the spectrum: peak hold, min hold, averaging, freeze and single
// shot, the level label, export and recording, the reference trace, the level unit and
// the waterfall's rows. All are off at every program start, and the settings last for
// the program's life; the level unit and the full-scale voltage are also kept in the
// user's settings. While all are off a pass plots exactly as it always has.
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
#include "core/settings.h"
#include "measure/units.h"
#include "record/npy.h"
#include "view/average.h"
#include "view/minhold.h"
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
    const MinHold& Minimum() const { return minimum_; }

    // Reads the level unit and the full-scale voltage from store and writes them there
    // when they change; the store must outlive the core. Without a store nothing is kept.
    void UseSettings(SettingsStore& store);
    // Shows the unit entries' check marks (the form shows its first state).
    void ShowLevelUnit();
    // How levels read: the plot's own dB, or the unit chosen for the window in use.
    const LevelScale& Scale();
    // The level axis's labels for the scale.
    LevelAxis Axis();
    double FullScaleVolts() const { return fullScaleVolts_; }
    // The reference trace (256 powers) and the rate it was taken at, or null.
    const double* Reference() const { return haveReference_ ? reference_ : nullptr; }
    int ReferenceRate() const { return referenceRate_; }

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
    // The overlay with the reference and the difference added where they are shown.
    PlotOverlay WithReference(const std::int16_t (&frame)[512], PlotOverlay overlay);
    bool ReferenceShown() const;

    // The level unit, the full scale and the band's span (levels.cpp).
    void ChooseUnit(Command command);
    void AskFullScale();
    void AskBandSpan();
    // The unit, the window or the full scale changed: the axes, the panel and the label
    // follow.
    void ScaleChanged();
    void WriteSettings();

    // The reference trace (reference.cpp).
    void StoreReference();
    void ClearReference();
    void ShowDifference(bool on);
    void LoadReference();
    void SaveReference();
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
    MinHold minimum_;
    bool minimumOn_ = false;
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
    double shownMinimum_[256] = {};
    bool shownWithAverage_ = false;
    bool shownWithPeak_ = false;
    bool shownWithMinimum_ = false;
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

    SettingsStore* settings_ = nullptr;
    Command unit_ = Command::UnitPlotDb;
    double fullScaleVolts_ = 1.0;
    LevelScale scale_;
    int scaleWindow_ = -2;  // the window scale_ was made for; -2: make it again

    // The reference: its powers, and the frame and columns it is saved with.
    bool haveReference_ = false;
    double reference_[256] = {};
    std::int16_t referenceFrame_[512] = {};
    bool referenceWithAverage_ = false;
    int referenceRate_ = 0;
    bool differenceOn_ = false;
    double difference_[256] = {};

    // Draws the shown frame again with what a measurement command changed.
    void Redraw(Measurements::Change change);
    Measurements measurements_;
    // The present pass's first counter reading, which times the figures' updates.
    std::int64_t plotT0_ = 0, plotCounterFrequency_ = 0;
};
