// The analysis features of the spectrum: peak hold, averaging, freeze and single shot,
// the level label, export and recording, and the waterfall window. All are off at
// every program start, and the settings last for the program's life. While all are
// off a pass plots exactly as it always has.
//
// Everything runs on the user-interface thread: the loop calls Plot once per pass, the
// menu and its shortcuts act at the loop's message-processing points.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "record/npy.h"
#include "view/average.h"
#include "view/peakhold.h"
#include "view/plot.h"

class QAction;
class QLabel;
class QMenu;
class TForm1;
class TWaterfall;

class PlotFeatures : public QObject {
    Q_OBJECT

  public:
    explicit PlotFeatures(TForm1& form);
    ~PlotFeatures() override;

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

    // The context menu of the spectrum; every entry is also a shortcut of the window.
    QMenu* Menu() const { return menu_; }
    QAction* PeakHoldAction = nullptr;
    QAction* ClearPeakAction = nullptr;
    QAction* DecayActions[3] = {};    // off, 10 dB/s, 30 dB/s
    QAction* AverageActions[4] = {};  // off, 4, 16, 64 frames
    QAction* ExponentialAction = nullptr;
    QAction* FreezeAction = nullptr;
    QAction* SingleShotAction = nullptr;
    QAction* LevelAction = nullptr;
    QAction* SaveCsvAction = nullptr;
    QAction* SavePngAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* RecordAction = nullptr;
    QAction* WaterfallAction = nullptr;

    // The text in the margin above the plot, empty while no feature shows one.
    QString MarkerText() const;
    // The level label over the image, hidden while off or away from the plot.
    QLabel* LevelLabel() const { return levelLabel_; }
    TWaterfall* Waterfall() const { return waterfall_; }
    // The frame the plot shows (the frozen one while frozen) and whether there is one.
    const std::int16_t (&ShownFrame() const)[512] { return shown_; }
    bool HasShownFrame() const { return haveShown_; }
    const PowerAverage& Average() const { return *average_; }
    const PeakHold& Peak() const { return peak_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Plots the frame with the overlay and keeps what the plot now shows.
    void Show(const std::int16_t (&frame)[512], std::int32_t frameIndex,
              const PlotOverlay& overlay);
    void CreateActions();
    void CreateMenu();
    void UpdateMarkers();
    void ShowLevel(int x, int y);
    bool Active() const;
    const double* FramePowers(const std::int16_t (&frame)[512]);

    void SaveCsv();
    void SavePng();
    void CopyToClipboard();
    void Record(bool on);
    void OpenRecording();
    void FinishRecording();
    void StopRecordingWithError(const std::string& error);
    void ShowError(const QString& what, const std::string& error);

    TForm1& form_;
    // Owned by the window's widgets, which outlive this object.
    QMenu* menu_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    TWaterfall* waterfall_ = nullptr;
    QString marker_;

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
    QPoint lastMouse_{-1, -1};

    NpySink recorder_;
    QString recordPath_;
    // Panel 2 while recording: made once, so a pass compares without allocating.
    QString recordingText_;
    bool recordArmed_ = false;
};
