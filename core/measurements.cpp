// SPDX-License-Identifier: MIT
#include "core/measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/power.h"
#include "measure/lobe.h"
#include "measure/window_levels.h"
#include "texts/texts.h"
#include "view/level.h"
#include "view/panel.h"

namespace {

// Levels print with one decimal. NaN prints as "-" and infinities as "∞" or "-∞".
std::string Db(double value) {
    if (std::isnan(value)) return "-";
    if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
    return FixedOneDecimal(value);
}

// A level with its unit.
std::string Level(double value, std::string_view unit) {
    return Db(value) + std::string(unit);
}

// A voltage with one decimal and the prefix that puts it at 1 or above: "170.4µ".
std::string Volts(double volts) {
    if (!std::isfinite(volts)) return Db(volts);
    const char* prefixes[] = {"n", "µ", "m", ""};
    // Starts in nanovolts and divides by 1000, up to three times, while the value would print as
    // 1000.0 or more. Example: 0.0001704 V is 170400 n, then 170.4 with prefix µ.
    double scaled = volts * 1e9;
    int i = 0;
    for (; i < 3 && std::abs(scaled) >= 999.95; ++i) scaled /= 1000;
    return FixedOneDecimal(scaled) + prefixes[i];
}

// Shortest text of a frequency for the typed span.
std::string HzText(double hz) {
    char text[32];
    // Up to ten significant digits with no trailing zeros, so 1000 prints "1000" and 1234.5 prints
    // "1234.5".
    std::snprintf(text, sizeof text, "%.10g", hz);
    return text;
}

std::string Hz(int bin, int sampleRate) {
    // Frames hold 512 samples, so bin k lies at k × rate / 512. Example: bin 64 at 48000 Hz is
    // 6000.0.
    return FixedOneDecimal(static_cast<double>(bin) * sampleRate / 512.0);
}

// The strongest bin away from DC, outside skip ± lobe when skip is a bin.
int StrongestBin(const double* power, int skip, int lobe) {
    int best = -1;
    // Bin 0 is never chosen, and a tie keeps the lower bin because only a strictly greater power
    // replaces best. The result is -1 only when every bin from 1 to 255 lies within the skipped
    // lobe.
    for (int k = 1; k < 256; ++k) {
        if (skip >= 0 && std::abs(k - skip) <= lobe) continue;
        if (best < 0 || power[k] > power[best]) best = k;
    }
    return best;
}

int Clamp(int firstBin, int bins) {
    // Keeps the first bin between 0 and 256 - bins, so a span of bins never runs past bin 255.
    return std::clamp(firstBin, 0, 256 - bins);
}

}  // namespace

bool Measurements::Owns(Command command) {
    // Depends on the enum's order: every command from MeasurePanel to ZoomReset belongs here.
    return command >= Command::MeasurePanel && command <= Command::ZoomReset;
}

Measurements::Change Measurements::Choose(Command command, bool on) {
    switch (command) {
        case Command::MeasurePanel:
            // Toggling the panel or a marker clears haveUpdate_, so the next Update works
            // everything out at once instead of waiting for the interval.
            panelOn_ = on;
            haveUpdate_ = false;
            return Change::Plot;
        case Command::Marker1:
            marker1On_ = on;
            // A marker switched on or off is unplaced, so WorkOut puts it on the strongest bin
            // again.
            marker1Placed_ = false;
            haveUpdate_ = false;
            return Change::Plot;
        case Command::Marker2:
            marker2On_ = on;
            marker2Placed_ = false;
            haveUpdate_ = false;
            return Change::Plot;
        case Command::ZoomIn:
        case Command::ZoomOut: {
            // Each step halves or doubles the bins shown, within MinZoomBins and 256; at a bound
            // None tells the caller to skip the redraw. Example: from 256 bins at first bin 0 the
            // centre is 128, and zooming in gives 128 bins from bin 64.
            const int bins = command == Command::ZoomIn ? std::max(MinZoomBins, view_.bins / 2)
                                                        : std::min(256, view_.bins * 2);
            if (bins == view_.bins) return Change::None;
            // Zooming in centres on M1 where it stands, else on the span's centre.
            const int centre = command == Command::ZoomIn && marker1On_ && bin1_ >= 0
                                   ? bin1_
                                   : view_.firstBin + view_.bins / 2;
            view_.bins = bins;
            view_.firstBin = Clamp(centre - bins / 2, bins);
            return Change::Axes;
        }
        case Command::LevelZoomIn:
        case Command::LevelZoomOut: {
            // Steps through ZoomRangesDb: in moves to the next entry and out to the previous one,
            // and at either end nothing changes.
            const int* range =
                std::find(std::begin(ZoomRangesDb), std::end(ZoomRangesDb), view_.rangeDb);
            if (command == Command::LevelZoomIn && range + 1 < std::end(ZoomRangesDb))
                ++range;
            else if (command == Command::LevelZoomOut && range != std::begin(ZoomRangesDb))
                --range;
            else
                return Change::None;
            view_.rangeDb = *range;
            return Change::Axes;
        }
        case Command::ZoomReset:
            // A view that is already full returns None, so no axes are drawn.
            if (view_.Full()) return Change::None;
            view_ = PlotView{};
            return Change::Axes;
        default:
            return Change::None;
    }
}

void Measurements::SetScale(const LevelScale& scale) {
    // An unchanged scale keeps the figures; any differing field makes the next Update work them
    // out again.
    if (scale.unit == scale_.unit && scale.binOffsetDb == scale_.binOffsetDb &&
        scale.sumOffsetDb == scale_.sumOffsetDb && scale.fullScaleVolts == scale_.fullScaleVolts)
        return;
    scale_ = scale;
    haveUpdate_ = false;
}

void Measurements::SetBandSpan(bool on, double lowHz, double highHz) {
    bandOn_ = on;
    bandLowHz_ = lowHz;
    bandHighHz_ = highHz;
    haveUpdate_ = false;
}

std::string Measurements::BandSpanText() const {
    return bandOn_ ? HzText(bandLowHz_) + ":" + HzText(bandHighHz_) : std::string();
}

bool Measurements::Click(int x, int y, bool second) {
    // Clicks outside the plot's rows or bins, or for a marker that is off, change nothing. A
    // clicked marker is marked placed, so WorkOut stops moving it to the strongest bin.
    if (y < PlotTop || y >= PlotBottom) return false;
    const int bin = ViewBinAt(x, view_);
    if (bin < 0) return false;
    if (second ? !marker2On_ : !marker1On_) return false;
    (second ? bin2_ : bin1_) = bin;
    (second ? marker2Placed_ : marker1Placed_) = true;
    haveUpdate_ = false;
    return true;
}

void Measurements::Update(const std::int16_t (&frame)[512], const double* power, int sampleRate,
                          const std::int16_t (&window)[512], std::int64_t t0,
                          std::int64_t counterFrequency) {
    if (power != nullptr) {
        // Powers are kept for every frame, due or not, so Draw puts the markers at the latest
        // levels. Averaged powers are copied; otherwise bin k's power comes from the frame's pair
        // 2k and 2k + 1.
        std::copy(power, power + 256, powers_);
    } else {
        for (int k = 0; k < 256; ++k) powers_[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
    }
    // Due on the first call after a change, or once counterFrequency / 4 ticks have passed.
    // Example: with a 10 MHz counter that is 2,500,000 ticks, a quarter second.
    const bool due = !haveUpdate_ || t0 - lastUpdate_ >= counterFrequency / MaxUpdatesPerSecond;
    if (!due) return;
    haveUpdate_ = true;
    lastUpdate_ = t0;
    WorkOut(frame, power, sampleRate, window);
}

void Measurements::WorkOut(const std::int16_t (&frame)[512], const double* power, int sampleRate,
                           const std::int16_t (&window)[512]) {
    // The lobe and the full-scale power depend only on the coefficients, so they are worked out
    // again only on the first call or when the coefficients differ from the stored copy.
    if (lobe_ < 0 || std::memcmp(window, lobeWindow_, sizeof lobeWindow_) != 0) {
        lobe_ = MainLobeHalfWidth(window);
        fullScalePowerDb_ = LevelsOfWindow(window).fullScalePowerDb;
        std::memcpy(lobeWindow_, window, sizeof lobeWindow_);
    }
    // An unplaced M1 moves to the strongest bin at every update; only Click marks it placed.
    if (marker1On_ && !marker1Placed_) bin1_ = StrongestBin(powers_, -1, 0);
    // M2 starts on the strongest component away from M1's lobe, then stays put.
    if (marker2On_ && !marker2Placed_) {
        bin2_ = StrongestBin(powers_, marker1On_ ? bin1_ : -1, lobe_);
        // When no bin lies outside M1's lobe, M2 stays unplaced and is tried again at the next
        // update.
        marker2Placed_ = bin2_ >= 0;
    }
    if (!marker1On_) bin1_ = -1;
    if (!marker2On_) bin2_ = -1;

    readout_[0].clear();
    readout_[1].clear();
    // M1's read-out adds the unit's per-bin offset. The delta is a plain difference of dB, so the
    // offset cancels out.
    const auto level = [this](int bin) { return PowerDb(powers_[bin]); };
    if (bin1_ >= 0) {
        readout_[0] = Fill(Japanese(Text::MarkerReadout), Hz(bin1_, sampleRate),
                           Level(level(bin1_) + scale_.binOffsetDb, scale_.unit));
    }
    if (bin2_ >= 0) {
        // Against M1 where it is on, else against 0 Hz and 0 dB.
        const int from = bin1_ >= 0 ? bin1_ : 0;
        const double fromDb = bin1_ >= 0 ? level(bin1_) : 0.0;
        readout_[1] = Fill(Japanese(Text::DeltaReadout), Hz(bin2_ - from, sampleRate),
                           Db(level(bin2_) - fromDb));
    }

    // With the panel off, the figures are left as they were, but the markers' read-outs above are
    // still renewed.
    if (!panelOn_) return;
    // The text changes below, so its cached width is reset for Draw to measure again.
    panelWidth_ = -1;
    MeasureSettings settings;
    settings.sampleRate = sampleRate;
    settings.lobe = lobe_;
    settings.fullScalePowerDb = fullScalePowerDb_;
    // The figures come from the averaged powers when they are given, else from the frame itself.
    figures_ = power != nullptr ? MeasurePowers(power, settings) : MeasureFrame(frame, settings);
    const Measurement& m = figures_;
    if (m.fundamentalBin < 0) {
        panelText_ = Japanese(Text::MeasureNone);
        return;
    }
    panelText_ = Fill(Japanese(Text::MeasureFundamental), FixedOneDecimal(m.fundamentalHz),
                      Level(m.fundamentalDb + scale_.sumOffsetDb, scale_.unit));
    const auto line = [this](const char* name, double value, const char* unit) {
        panelText_ += "\n";
        panelText_ += name;
        panelText_ += " " + Db(value) + unit;
    };
    line("SNR", m.snrDb, "dB");
    line("THD", m.thdDb, "dB");
    line("SINAD", m.sinadDb, "dB");
    line("SFDR", m.sfdrDb, "dBc");
    line("ENOB", m.enobBits, "bit");
    // Densities and band powers are referred to full scale: dBFS on the plot's own scale.
    const std::string_view sumUnit = scale_.real ? scale_.unit : "dBFS";
    panelText_ += "\n" + Fill(Japanese(Text::NoiseDensity),
                              Level(m.noiseDensityDbfsHz + scale_.dbfsShiftDb, sumUnit));
    // The density in volts per root hertz is added only when the scale is a real unit carrying a
    // voltage.
    if (scale_.real) {
        panelText_ +=
            "\n" + Fill(Japanese(Text::NoiseDensityVolts),
                        Volts(VoltsPerRootHz(m.noiseDensityDbfsHz, scale_.fullScaleVolts)));
    }
    // Sums the stored powers over bins first to last and shifts the total from dBFS into the unit
    // in use.
    const auto band = [&](int first, int last) {
        return Level(BandPowerDbfs(powers_, first, last, fullScalePowerDb_) + scale_.dbfsShiftDb,
                     sumUnit);
    };
    // The band between the markers, taken in ascending bin order whichever marker is lower.
    if (bin1_ >= 0 && bin2_ >= 0) {
        panelText_ += "\n" + Fill(Japanese(Text::BandPower),
                                  band(std::min(bin1_, bin2_), std::max(bin1_, bin2_)));
    }
    int first = 0, last = 0;
    // The typed span appears only while it still maps to bins at this frame's sample rate.
    if (bandOn_ && BandBins(bandLowHz_, bandHighHz_, sampleRate, first, last)) {
        panelText_ +=
            "\n" + Fill(Japanese(Text::BandSpanPower),
                        HzText(bandLowHz_) + "-" + HzText(bandHighHz_), band(first, last));
    }
    panelText_ += "\n";
    panelText_ += Japanese(Text::MarkerPeak);
    for (int i = 0; i < m.peakCount; ++i) {
        const Peak& p = m.peaks[i];
        panelText_ += "\n" + FixedOneDecimal(p.frequencyHz) + "Hz " +
                      Level(p.levelDb + scale_.binOffsetDb, scale_.unit);
    }
}

void Measurements::Draw(Canvas& canvas) const {
    if (panelOn_ && !panelText_.empty()) {
        // The width needs a canvas, so it is measured here and cached in the mutable panelWidth_.
        if (panelWidth_ < 0) panelWidth_ = PanelTextWidth(canvas, panelText_);
        DrawPanel(canvas, panelText_, panelWidth_);
    }
    const int bins[2] = {bin1_, bin2_};
    // Markers are numbered 1 and 2 and drawn at the latest powers_, not at those of the last
    // WorkOut.
    for (int i = 0; i < 2; ++i) {
        if (bins[i] < 0) continue;
        DrawPlotMarker(canvas, i + 1, ViewBinX(bins[i], view_),
                       ViewPowerRow(powers_[bins[i]], view_), readout_[i]);
    }
}
