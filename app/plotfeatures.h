// SPDX-License-Identifier: MIT
// The Qt side of the spectrum's features (their state and logic are the core's,
// core/features.h): the context menu and the window's shortcuts built from the core's
// menu (core/menu.h), the level label over the image and the waterfall window.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "core/features.h"
#include "core/menu.h"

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

    // The context menu of the spectrum; every entry is also a shortcut of the window.
    QMenu* Menu() const { return menu_; }
    QAction* Action(Command command) const { return actions_[static_cast<int>(command)]; }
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

    // Shows the core's check mark on the command's action, running nothing.
    void ShowChecked(Command command, bool checked);

    // The text in the margin above the plot, empty while no feature shows one.
    QString MarkerText() const;
    // The level label over the image, hidden while off or away from the plot.
    QLabel* LevelLabel() const { return levelLabel_; }
    TWaterfall* Waterfall() const { return waterfall_; }
    // What the core's features hold: the frame the plot shows, the average and the peaks.
    const std::int16_t (&ShownFrame() const)[512] { return core_.ShownFrame(); }
    bool HasShownFrame() const { return core_.HasShownFrame(); }
    const PowerAverage& Average() const { return core_.Average(); }
    const PeakHold& Peak() const { return core_.Peak(); }

  private:
    void CreateMenu();

    TForm1& form_;
    const SpectrumFeatures& core_;
    QAction* actions_[CommandCount] = {};
    // Owned by the window's widgets, which outlive this object.
    QMenu* menu_ = nullptr;
    QLabel* levelLabel_ = nullptr;
    TWaterfall* waterfall_ = nullptr;
};
