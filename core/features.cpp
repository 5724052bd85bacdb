// SPDX-License-Identifier: MIT
#include "core/features.h"

#include <charconv>
#include <cstring>

#include "core/window_core.h"
#include "dsp/power.h"
#include "dsp/tables.h"
#include "view/canvas.h"
#include "view/level.h"
#include "view/markers.h"
#include "view/reference.h"
#include "view/zoom.h"

namespace {

// The margin above the plot that holds the marker.
constexpr Rect MarkerRegion{PlotLeft, 0, Canvas::Width - PlotLeft, PlotTop};

// The peak hold's decay for each entry of DecayCommands, by position; 0 for DecayOff, which
// MarkerText then shows without a rate.
constexpr double DecayRates[3] = {0, 10, 30};
// Frames averaged for each entry of AverageCommands, by position; a length of 1 means no
// averaging, as Active, Plot and MarkerText test Length() > 1.
constexpr int AverageLengths[4] = {1, 4, 16, 64};
constexpr Command DecayCommands[3] = {Command::DecayOff, Command::Decay10, Command::Decay30};
constexpr Command AverageCommands[4] = {Command::AverageOff, Command::Average4, Command::Average16,
                                        Command::Average64};

// The shortest text that reads back as value: 10 gives "10" and 2.5 gives "2.5".
std::string Number(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

// Only the local flags are set for the defaults; the view is not told here.
SpectrumFeatures::SpectrumFeatures(WindowCore& core)
    : core_(core), average_(std::make_unique<PowerAverage>()) {
    checked_[static_cast<int>(Command::DecayOff)] = true;
    checked_[static_cast<int>(Command::AverageOff)] = true;
    checked_[static_cast<int>(Command::UnitPlotDb)] = true;
}

SpectrumFeatures::~SpectrumFeatures() {
    // A recording left open at the end of the program is kept, as a Stop would keep it.
    if (recorder_.IsOpen()) recorder_.Finish();
}

// Keeps checked_, which Checked reads, in step with the menu's marks.
void SpectrumFeatures::SetChecked(Command command, bool checked) {
    checked_[static_cast<int>(command)] = checked;
    core_.View().ShowChecked(command, checked);
}

void SpectrumFeatures::ShowMeasuringWindow(int windowKind) {
    // Exactly one of the two entries is marked for either of these kinds, and neither for any
    // other.
    SetChecked(Command::FlatTopWindow, windowKind == FlatTop);
    SetChecked(Command::BlackmanHarrisWindow, windowKind == BlackmanHarris);
    // Full scale in a bin differs from window to window, and so does a unit's axis.
    if (unit_ != Command::UnitPlotDb) ScaleChanged();
}

void SpectrumFeatures::Choose(Command command) {
    // The toggled state; radio-style entries ignore it and mark the chosen entry.
    const bool on = !Checked(command);
    if (Measurements::Owns(command)) {
        // Only checkable measurement entries flip their mark; the returned change decides what
        // Redraw repaints.
        if (MenuEntry(command).checkable) SetChecked(command, on);
        return Redraw(measurements_.Choose(command, on));
    }
    switch (command) {
        case Command::PeakHold:
            SetChecked(command, on);
            peakOn_ = on;
            // The held trace is cleared either way, so a hold switched on starts from the next
            // frame.
            peak_.Clear();
            return UpdateMarkers();
        case Command::ClearPeak:
            // Both held traces start afresh.
            minimum_.Clear();
            return peak_.Clear();
        case Command::MinHold:
            SetChecked(command, on);
            minimumOn_ = on;
            minimum_.Clear();
            return UpdateMarkers();
        case Command::UnitPlotDb:
        case Command::UnitDbfs:
        case Command::UnitDbv:
        case Command::UnitDbm:
            return ChooseUnit(command);
        case Command::FullScale:
            return AskFullScale();
        case Command::BandSpan:
            return AskBandSpan();
        case Command::StoreReference:
            return StoreReference();
        case Command::ClearReference:
            return ClearReference();
        case Command::DifferenceTrace:
            return ShowDifference(on);
        case Command::LoadReference:
            return LoadReference();
        case Command::SaveReference:
            return SaveReference();
        case Command::DecayOff:
        case Command::Decay10:
        case Command::Decay30:
            // Marks the chosen entry and clears the others; the chosen index picks the rate, so
            // Decay10 at index 1 gives 10.
            for (int i = 0; i < 3; ++i) {
                SetChecked(DecayCommands[i], DecayCommands[i] == command);
                if (DecayCommands[i] == command) peak_.SetDecay(DecayRates[i]);
            }
            return UpdateMarkers();
        case Command::AverageOff:
        case Command::Average4:
        case Command::Average16:
        case Command::Average64:
            for (int i = 0; i < 4; ++i) {
                SetChecked(AverageCommands[i], AverageCommands[i] == command);
                // The exponential mode stays as its menu entry is currently marked.
                if (AverageCommands[i] == command)
                    average_->SetLength(AverageLengths[i], Checked(Command::Exponential));
            }
            return UpdateMarkers();
        case Command::Exponential:
            SetChecked(command, on);
            // Switching the mode keeps the current length.
            average_->SetLength(average_->Length(), on);
            return UpdateMarkers();
        case Command::Freeze:
        case Command::SingleShot:
            SetChecked(command, on);
            return UpdateMarkers();
        case Command::Level:
            SetChecked(command, on);
            // Switching the label off hides it; on, it shows at the next move.
            if (!on && !levelText_.empty()) {
                levelText_.clear();
                core_.View().HideLevelLabel();
            }
            return;
        case Command::SaveCsv:
            return SaveCsv();
        case Command::SavePng:
            return SavePng();
        case Command::Copy:
            return core_.View().CopyImage(core_.Image());
        case Command::Record:
            SetChecked(command, on);
            return Record(on);
        case Command::Waterfall:
            // The command turns row feeding on and shows the waterfall; it does not toggle.
            waterfallOn_ = true;
            return core_.View().ShowWaterfall();
        case Command::ConfigureBoard:
            return core_.ConfigureBoardChosen();
        case Command::ChooseCable:
            return core_.CableChosen();
        case Command::FlatTopWindow:
            return core_.MeasuringWindowChosen(FlatTop);
        case Command::BlackmanHarrisWindow:
            return core_.MeasuringWindowChosen(BlackmanHarris);
        default:
            return;
    }
}

// Whether any feature needs work on each frame beyond plotting it; when none does, Plot takes the
// short path.
bool SpectrumFeatures::Active() const {
    return peakOn_ || minimumOn_ || average_->Length() > 1 || Checked(Command::Freeze) ||
           Checked(Command::SingleShot) || waterfallOn_ || recorder_.IsOpen();
}

void SpectrumFeatures::Plot(const std::int16_t (&frame)[512], std::int32_t frameIndex,
                            std::int64_t t0, std::int64_t counterFrequency) {
    // Kept for the measurements even on the short path.
    plotT0_ = t0;
    plotCounterFrequency_ = counterFrequency;
    if (!Active()) {
        Show(frame, frameIndex, PlotOverlay{});
        return;
    }

    // Seconds between frames, counted by the counter: a t0 step of 5000 at 100000 per second gives
    // 0.05. It is 0 for the first frame after RunStarting and when the counter frequency is
    // unknown.
    const double seconds = haveT0_ && counterFrequency > 0
                               ? static_cast<double>(t0 - lastT0_) / counterFrequency
                               : 0.0;
    lastT0_ = t0;
    haveT0_ = true;

    const bool averaging = average_->Length() > 1;
    if (averaging) {
        // A new source, rate or window makes the older frames another measurement.
        const int source = core_.ItemIndex(Group::Source);
        const int rate = core_.ItemIndex(Group::SampleRate);
        const int window = core_.WindowInUse();
        // RunStarting sets these to -1, so the first averaged frame of a run records the current
        // source, rate and window.
        if (source != averagedSource_ || rate != averagedRate_ || window != averagedWindow_) {
            average_->Restart();
            averagedSource_ = source;
            averagedRate_ = rate;
            averagedWindow_ = window;
        }
        average_->Add(frame);
    }
    if (peakOn_) peak_.Add(frame, seconds);
    if (minimumOn_) minimum_.Add(frame);
    // A row of averaged powers while averaging, else this frame's own powers.
    if (waterfallOn_) AddWaterfallRow(averaging ? average_->Powers() : FramePowers(frame));
    if (recorder_.IsOpen()) {
        if (!recorder_.Append({frame, frameIndex})) {
            StopRecordingWithError(recorder_.Error());
        } else if (core_.PanelText(2) != recordingText_) {
            core_.SetPanel(2, recordingText_);
        }
    }

    // Freeze keeps the traces, waterfall and recording going but leaves the plot as it is.
    if (!Checked(Command::Freeze)) {
        PlotOverlay overlay;
        if (averaging) overlay.power = average_->Powers();
        if (peakOn_) overlay.peak = peak_.Powers();
        if (minimumOn_) overlay.minimum = minimum_.Powers();
        Show(frame, frameIndex, overlay);
    }
    // Single shot ends the run after this one frame.
    if (Checked(Command::SingleShot)) core_.Running = false;
}

// Draws the frame with its overlays and the measurements, then copies the frame and overlays into
// the shown_ arrays that Redraw, SaveCsv and ShowLevel read.
void SpectrumFeatures::Show(const std::int16_t (&frame)[512], std::int32_t frameIndex,
                            const PlotOverlay& overlay) {
    PlotSpectrum(core_.Image(), frame, WithReference(frame, overlay), measurements_.View());
    if (measurements_.Drawing()) {
        measurements_.SetScale(Scale());
        measurements_.Update(frame, overlay.power, core_.SampleRate, core_.CoefficientImage.Window,
                             plotT0_, plotCounterFrequency_);
        measurements_.Draw(core_.Image());
    }
    core_.View().RepaintImage(PlotRepaintRect);
    // Redraw passes shown_ itself back in; copying it onto itself would be an overlapping memcpy.
    if (&frame != &shown_) std::memcpy(shown_, frame, sizeof shown_);
    haveShown_ = true;
    shownIndex_ = frameIndex;
    shownRate_ = core_.SampleRate;
    shownWithAverage_ = overlay.power != nullptr;
    shownWithPeak_ = overlay.peak != nullptr;
    shownWithMinimum_ = overlay.minimum != nullptr;
    // The same guard for each trace: Redraw hands back the stored arrays.
    if (shownWithMinimum_ && overlay.minimum != shownMinimum_)
        std::memcpy(shownMinimum_, overlay.minimum, sizeof shownMinimum_);
    if (shownWithAverage_ && overlay.power != shownAverage_)
        std::memcpy(shownAverage_, overlay.power, sizeof shownAverage_);
    if (shownWithPeak_ && overlay.peak != shownPeak_)
        std::memcpy(shownPeak_, overlay.peak, sizeof shownPeak_);
    if (!levelText_.empty()) ShowLevel();
}

// The overlay is taken by value and gains the reference, and the difference from it, only when the
// reference's rate is the one on the axis.
PlotOverlay SpectrumFeatures::WithReference(const std::int16_t (&frame)[512], PlotOverlay overlay) {
    if (!ReferenceShown()) return overlay;
    overlay.reference = reference_;
    if (differenceOn_) {
        // The difference is taken against the average when one is shown, else against this frame's
        // powers.
        DifferenceDb(overlay.power != nullptr ? overlay.power : FramePowers(frame), reference_,
                     difference_);
        overlay.differenceDb = difference_;
    }
    return overlay;
}

// A reference of another rate names other frequencies: it waits, kept, until its rate
// is on the axis again.
bool SpectrumFeatures::ReferenceShown() const {
    return haveReference_ && referenceRate_ == core_.SampleRate;
}

// Bin k's power comes from the pair frame[2k] and frame[2k+1], so 512 values give 256 bins. The
// buffer is shared, so the pointer holds only until the next call.
const double* SpectrumFeatures::FramePowers(const std::int16_t (&frame)[512]) {
    for (int k = 0; k < 256; ++k) framePowers_[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
    return framePowers_;
}

void SpectrumFeatures::RunStarting() {
    peak_.Clear();
    minimum_.Clear();
    average_->Restart();
    // -1 matches no source, rate or window index.
    averagedSource_ = averagedRate_ = averagedWindow_ = -1;
    haveT0_ = false;
    // A recording armed between runs opens here, so its first frame is this run's first.
    if (recordArmed_) OpenRecording();
}

void SpectrumFeatures::RunEnded() {
    if (recorder_.IsOpen()) FinishRecording();
    // Rows added while the waterfall was off screen, or too soon after a repaint, are painted once
    // the run ends.
    if (rowsPending_) {
        rowsPending_ = false;
        core_.View().RepaintWaterfall(true);
    }
}

void SpectrumFeatures::AxesDrawn() {
    // The stored frame belongs to the old axis, so Redraw, SaveCsv and the level label stop using
    // it.
    haveShown_ = false;
    // The axis now names other frequencies: held peaks and waterfall rows of the old rate
    // would stand under the wrong ones. They start afresh, as the average does.
    peak_.Clear();
    minimum_.Clear();
    waterfall_.Clear();
    waterfallRate_ = core_.SampleRate;
    core_.View().RepaintWaterfall(false);
    // The current marker text is drawn again and its region repainted.
    if (!marker_.empty()) {
        DrawMarkers(core_.Image(), marker_);
        core_.View().RepaintImage(MarkerRegion);
    }
}

void SpectrumFeatures::AddWaterfallRow(const double* power) {
    waterfall_.AddRow(power);
    rowsPending_ = true;
    // Off screen the row stays pending until a later repaint.
    if (!core_.View().WaterfallOnScreen()) return;
    // Every row moves down with each new one, so a repaint copies the whole area; at
    // most one per screen refresh keeps that cost off the faster runs.
    const auto now = std::chrono::steady_clock::now();
    // Too soon after the last repaint: the row stays pending and shows with a later one.
    if (now - lastWaterfallRepaint_ < MinRepaintInterval) return;
    lastWaterfallRepaint_ = now;
    rowsPending_ = false;
    core_.View().RepaintWaterfall(true);
}

// The active features joined by two spaces; a decaying peak hold of 10 with an average of 16 gives
// the peak text with 10, two spaces, then the average text with 16.
std::string SpectrumFeatures::MarkerText() const {
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (!text.empty()) text += "  ";
        text += part;
    };
    if (peakOn_) {
        add(peak_.Decay() > 0 ? Fill(Japanese(Text::MarkerPeakDecay), Number(peak_.Decay()))
                              : Japanese(Text::MarkerPeak));
    }
    if (minimumOn_) add(Japanese(Text::MarkerMin));
    // Listed whenever a reference is held, even one of another rate that is not drawn.
    if (haveReference_)
        add(Japanese(differenceOn_ ? Text::MarkerDifference : Text::MarkerReference));
    if (average_->Length() > 1) {
        add(Fill(Japanese(average_->Exponential() ? Text::MarkerExponential : Text::MarkerAverage),
                 std::to_string(average_->Length())));
    }
    if (Checked(Command::Freeze)) add(Japanese(Text::Freeze));
    if (Checked(Command::SingleShot)) add(Japanese(Text::SingleShot));
    if (!measurements_.View().Full()) add(Japanese(Text::ZoomMenu));
    if (recordArmed_ || recorder_.IsOpen()) add(Japanese(Text::MarkerRecording));
    return text;
}

void SpectrumFeatures::UpdateMarkers() {
    std::string text = MarkerText();
    // Redrawn only when the text changes; Redraw clears marker_ to force a redraw over new axes.
    if (text == marker_) return;
    marker_ = std::move(text);
    DrawMarkers(core_.Image(), marker_);
    core_.View().RepaintImage(MarkerRegion);
}

void SpectrumFeatures::MouseMove(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    // Both coordinates negative is the view's sign that the pointer left the image.
    if (x < 0 && y < 0) {
        // The pointer left the image.
        if (!levelText_.empty()) {
            levelText_.clear();
            core_.View().HideLevelLabel();
        }
        return;
    }
    // The label follows the pointer only while Level is checked.
    if (Checked(Command::Level)) ShowLevel();
}

void SpectrumFeatures::ShowLevel() {
    LevelTraces traces;
    // Without a shown frame every trace stays null and the readout works without them.
    if (haveShown_) {
        traces.power = shownWithAverage_ ? shownAverage_ : FramePowers(shown_);
        if (shownWithPeak_) traces.peak = shownPeak_;
        if (shownWithMinimum_) traces.minimum = shownMinimum_;
        if (ReferenceShown()) {
            traces.reference = reference_;
            if (differenceOn_) {
                DifferenceDb(traces.power, reference_, difference_);
                traces.differenceDb = difference_;
            }
        }
    }
    // The label names the bin under the pointer, wherever the zoom has put it.
    const int bin = ViewBinAt(mouseX_, measurements_.View());
    // Snaps the label to the bin's x, two pixels per bin from PlotLeft; off the bins it keeps the
    // pointer's x.
    const int x = bin < 0 ? mouseX_ : PlotLeft + 2 * bin;
    std::string text = LevelReadout(x, mouseY_, core_.SampleRate, traces, Axis());
    // An empty readout hides any label still up.
    if (text.empty()) {
        if (!levelText_.empty()) {
            levelText_.clear();
            core_.View().HideLevelLabel();
        }
        return;
    }
    // Below and right of the pointer, turned to the other side near the image's edges.
    const Size size = core_.View().LevelLabelSize(text);
    int left = mouseX_ + 14, top = mouseY_ + 14;
    // A label that would pass the image's right edge moves to the pointer's left, its right side 6
    // pixels from the pointer; the bottom edge is handled the same way.
    if (left + size.width > Canvas::Width) left = mouseX_ - 6 - size.width;
    if (top + size.height > Canvas::Height) top = mouseY_ - 6 - size.height;
    levelText_ = std::move(text);
    core_.View().ShowLevelLabel(levelText_, left, top);
}

void SpectrumFeatures::Click(int x, int y, bool second) {
    // The plot is redrawn only when the measurements take the click.
    if (measurements_.Click(x, y, second)) Redraw(Measurements::Change::Plot);
}

void SpectrumFeatures::Redraw(Measurements::Change change) {
    // Axes redraws the axes and forces the marker back, then replots the stored frame; Plot
    // replots it only.
    if (change == Measurements::Change::None) return;
    if (change == Measurements::Change::Axes) {
        DrawAxes(core_.Image(), core_.SampleRate, measurements_.View(), Axis());
        marker_.clear();
        UpdateMarkers();
    }
    if (haveShown_) {
        PlotOverlay overlay;
        if (shownWithAverage_) overlay.power = shownAverage_;
        if (shownWithPeak_) overlay.peak = shownPeak_;
        if (shownWithMinimum_) overlay.minimum = shownMinimum_;
        // Show adds the reference through WithReference, so it is not set here.
        Show(shown_, shownIndex_, overlay);
    }
    // New axes change the whole image; otherwise only the plot area is repainted.
    core_.View().RepaintImage(change == Measurements::Change::Axes
                                  ? Rect{0, 0, Canvas::Width, Canvas::Height}
                                  : PlotRepaintRect);
}
