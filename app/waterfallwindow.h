// SPDX-License-Identifier: MIT
// The waterfall window: the history of the power trace as a scrolling spectrogram,
// newest frame on top, frequency from 0 to half the sampling rate across, with the
// plot's -100..0 dB range on the viridis colour scale beside it. Resizable; the rows
// are the core's, kept whether the window is shown, covered or minimised.
#pragma once

#include <QWidget>

class QPainter;

#include "core/features.h"
#include "view/waterfall.h"

class TWaterfall : public QWidget {
    Q_OBJECT

  public:
    // Shows the rows the features keep, and the rate they were taken at.
    TWaterfall(QWidget* owner, const SpectrumFeatures& features);

    const WaterfallHistory& History() const { return features_.Waterfall(); }
    // Where the rows are drawn, in window pixels.
    QRect SpectrogramRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintScales(QPainter& painter, const QRect& area);

    const SpectrumFeatures& features_;
};
