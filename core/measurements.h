// SPDX-License-Identifier: MIT
// The measurement panel, the markers and the zoom of the spectrum plot. All are off at
// every program start; with all off the plot is drawn exactly as without them.
//
// The figures and the markers' read-outs are worked out at most MaxUpdatesPerSecond
// times a second, timed by the pass's counter readings, so that they can be read; the
// panel and the markers are drawn with every plotted frame.
#pragma once

#include <cstdint>
#include <string>

#include "core/menu.h"
#include "measure/measure.h"
#include "measure/units.h"
#include "view/canvas.h"
#include "view/plot.h"
#include "view/zoom.h"

class Measurements {
  public:
    static constexpr int MaxUpdatesPerSecond = 4;

    // What a command changed, for the caller to draw again.
    enum class Change { None, Plot, Axes };
    // True for the commands that belong here.
    static bool Owns(Command command);
    // Carries out one of them; on is the check mark it gets (for the check entries).
    Change Choose(Command command, bool on);

    // A click on the plot at (x, y): places M1 there (second: M2) when it is on. True
    // when a marker moved.
    bool Click(int x, int y, bool second);

    // The levels' unit: the read-outs and the panel are worked out again when it changed.
    void SetScale(const LevelScale& scale);
    // The band power over low..high Hz in the panel (on), besides the one between the
    // markers, and the span as it is typed ("LOW:HIGH", empty while off).
    void SetBandSpan(bool on, double lowHz, double highHz);
    std::string BandSpanText() const;

    // True while the plot carries anything of ours.
    bool Drawing() const { return panelOn_ || marker1On_ || marker2On_; }
    const PlotView& View() const { return view_; }

    // A frame is being plotted: power is the averaged power or null for the frame's own;
    // window the coefficients in use. The figures and read-outs are worked
    // out again when a setting changed or a quarter second of the counter has passed.
    void Update(const std::int16_t (&frame)[512], const double* power, int sampleRate,
                const std::int16_t (&window)[512], std::int64_t t0, std::int64_t counterFrequency);
    // Draws the panel and the markers over the plot just drawn.
    void Draw(Canvas& canvas) const;

    // The panel's text (UTF-8 lines) and the markers' read-outs as last worked out.
    const std::string& PanelText() const { return panelText_; }
    const std::string& MarkerReadout(int number) const { return readout_[number == 2]; }
    const Measurement& Figures() const { return figures_; }
    // The markers' bins; -1 while a marker has none.
    int MarkerBin(int number) const { return number == 2 ? bin2_ : bin1_; }

  private:
    void WorkOut(const std::int16_t (&frame)[512], const double* power, int sampleRate,
                 const std::int16_t (&window)[512]);

    bool panelOn_ = false;
    bool marker1On_ = false, marker2On_ = false;
    bool marker1Placed_ = false, marker2Placed_ = false;
    int bin1_ = -1, bin2_ = -1;
    PlotView view_;

    // The main lobe's half-width, taken again when the coefficients differ from these.
    std::int16_t lobeWindow_[512] = {};
    int lobe_ = -1;
    double fullScalePowerDb_ = 0;
    bool haveUpdate_ = false;
    std::int64_t lastUpdate_ = 0;
    double powers_[256] = {};
    Measurement figures_;
    std::string panelText_;
    mutable int panelWidth_ = -1;  // of panelText_; -1 until the next Draw works it out
    std::string readout_[2];
    LevelScale scale_;
    bool bandOn_ = false;
    double bandLowHz_ = 0, bandHighHz_ = 0;
};
