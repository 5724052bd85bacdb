// The waterfall window: the history of the power trace as a scrolling spectrogram,
// newest frame on top, frequency from 0 to half the sampling rate across, with the
// plot's -100..0 dB range on the viridis colour scale beside it. Resizable; the rows
// are kept whether the window is shown, covered or minimised.
#pragma once

#include <QWidget>
#include <chrono>

class QPainter;

#include "view/waterfall.h"

class TWaterfall : public QWidget {
    Q_OBJECT

  public:
    explicit TWaterfall(QWidget* owner);

    // Adds a frame's row from its 256 bin powers. On screen the rows are repainted at
    // most every MinRepaintInterval; ShowPendingRows repaints what a run left unshown.
    void AddRow(const double* power);
    void ShowPendingRows();
    static constexpr std::chrono::milliseconds MinRepaintInterval{20};
    void Clear();
    void SetSampleRate(int sampleRate);
    const WaterfallHistory& History() const { return history_; }
    // Where the rows are drawn, in window pixels.
    QRect SpectrogramRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintScales(QPainter& painter, const QRect& area);

    WaterfallHistory history_;
    int sampleRate_ = 10000;
    std::chrono::steady_clock::time_point lastRepaint_{};
    bool rowsPending_ = false;
};
