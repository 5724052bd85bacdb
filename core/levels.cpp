// SPDX-License-Identifier: MIT
// The level unit, the converter's full-scale voltage and the band power's span: chosen
// from the menu or typed in, the first two kept in the user's settings.
#include <charconv>

#include "core/features.h"
#include "core/window_core.h"
#include "dsp/tables.h"
#include "measure/window_levels.h"

namespace {

// The unit entries in menu order; UseSettings and WriteSettings pair each with UnitKeys by index,
// so the two arrays must keep the same order and length.
constexpr Command UnitCommands[4] = {Command::UnitPlotDb, Command::UnitDbfs, Command::UnitDbv,
                                     Command::UnitDbm};
// The names the settings keep the units under, in UnitCommands' order.
constexpr const char* UnitKeys[4] = {"db", "dbfs", "dbv", "dbm"};
const std::string UnitSetting = "level_unit";
const std::string FullScaleSetting = "full_scale_volts";

// Only called for a unit other than the plot's own dB, since Scale returns the plain scale for
// that one first; any command other than dBV or dBm gives dBFS.
LevelUnit UnitOf(Command command) {
    return command == Command::UnitDbv   ? LevelUnit::Dbv
           : command == Command::UnitDbm ? LevelUnit::Dbm
                                         : LevelUnit::Dbfs;
}

// The shortest text that reads back to the same voltage.
std::string VoltsText(double volts) {
    // Room for the shortest round-trip form of any double, so ptr marks the end of the written
    // text.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, volts).ptr);
}

}  // namespace

// An empty or unknown unit key leaves unit_ as it was. Setting scaleWindow_ to -2, which no window
// matches, makes the next Scale call rebuild the scale with the read values.
void SpectrumFeatures::UseSettings(SettingsStore& store) {
    settings_ = &store;
    const std::string unit = store.Read(UnitSetting);
    for (int i = 0; i < 4; ++i) {
        if (unit == UnitKeys[i]) unit_ = UnitCommands[i];
    }
    // A value that is no voltage (edited by hand, or of another version) leaves 1 V.
    double volts = 0;
    if (ParseVolts(store.Read(FullScaleSetting), volts)) fullScaleVolts_ = volts;
    ShowLevelUnit();
    scaleWindow_ = -2;
}

void SpectrumFeatures::ShowLevelUnit() {
    // Exactly one unit entry ends up checked: the one equal to unit_.
    for (const Command c : UnitCommands) SetChecked(c, c == unit_);
}

void SpectrumFeatures::WriteSettings() {
    if (settings_ == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        if (unit_ == UnitCommands[i]) settings_->Write(UnitSetting, UnitKeys[i]);
    }
    settings_->Write(FullScaleSetting, VoltsText(fullScaleVolts_));
}

const LevelScale& SpectrumFeatures::Scale() {
    // The scale is cached per window and rebuilt only when the window in use differs from
    // scaleWindow_ or after it was reset to -2.
    const int window = core_.WindowInUse();
    if (scaleWindow_ == window) return scale_;
    scaleWindow_ = window;
    if (unit_ == Command::UnitPlotDb) {
        scale_ = LevelScale{};
        return scale_;
    }
    // The window's coefficients are built only to derive their levels; dirty is filled by
    // MakeWindowTable and not read here.
    std::int16_t table[512];
    bool dirty = false;
    MakeWindowTable(window, table, dirty);
    scale_ = MakeLevelScale(UnitOf(unit_), fullScaleVolts_, LevelsOfWindow(table));
    return scale_;
}

LevelAxis SpectrumFeatures::Axis() {
    const LevelScale& scale = Scale();
    return {scale.binOffsetDb, scale.unit};
}

void SpectrumFeatures::ScaleChanged() {
    // The cache is reset before the redraw so that the axes drawn by Redraw use the new unit,
    // window or voltage.
    scaleWindow_ = -2;
    Redraw(Measurements::Change::Axes);
}

void SpectrumFeatures::ChooseUnit(Command command) {
    // The marks are set before the early return, so choosing the unit already in use still leaves
    // one entry checked.
    for (const Command c : UnitCommands) SetChecked(c, c == command);
    if (command == unit_) return;
    unit_ = command;
    WriteSettings();
    ScaleChanged();
}

void SpectrumFeatures::AskFullScale() {
    std::string text = VoltsText(fullScaleVolts_);
    if (!core_.View().AskText(Japanese(Text::FullScaleMenu),
                              Fill(Japanese(Text::FullScalePrompt), text), text))
        return;
    double volts = 0;
    // Unparsable text keeps the old voltage; an equal value skips both the settings write and the
    // redraw.
    if (!ParseVolts(text, volts)) {
        core_.View().MessageBox(Japanese(Text::FullScaleInvalid), Japanese(Text::ErrorCaption));
        return;
    }
    if (volts == fullScaleVolts_) return;
    fullScaleVolts_ = volts;
    WriteSettings();
    ScaleChanged();
}

void SpectrumFeatures::AskBandSpan() {
    std::string text = measurements_.BandSpanText();
    if (!core_.View().AskText(Japanese(Text::BandSpanMenu), Japanese(Text::BandSpanPrompt), text))
        return;
    double low = 0, high = 0;
    int first = 0, last = 0;
    // Blank input turns the span off. Otherwise both ends must parse and map to bins at the
    // present rate, or nothing changes.
    if (text.find_first_not_of(" \t") == std::string::npos) {
        measurements_.SetBandSpan(false, 0, 0);
    } else if (ParseBand(text, low, high) && BandBins(low, high, core_.SampleRate, first, last)) {
        measurements_.SetBandSpan(true, low, high);
    } else {
        core_.View().MessageBox(Japanese(Text::BandSpanInvalid), Japanese(Text::ErrorCaption));
        return;
    }
    // Only the plot is drawn again: the span adds a panel line but changes no axis.
    Redraw(Measurements::Change::Plot);
}
