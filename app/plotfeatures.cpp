#include "app/plotfeatures.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <cstring>

#include "app/Unit1.h"
#include "app/waterfallwindow.h"
#include "dsp/power.h"
#include "view/canvas.h"
#include "view/level.h"
#include "view/markers.h"
#include "view/plot.h"

namespace {

// The margin above the plot that holds the marker.
constexpr QRect MarkerRegion(PlotLeft, 0, Canvas::Width - PlotLeft, PlotTop);

}  // namespace

PlotFeatures::PlotFeatures(TForm1& form) : form_(form), average_(std::make_unique<PowerAverage>()) {
    CreateActions();
    CreateMenu();

    levelLabel_ = new QLabel(form_.Image1);
    levelLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    levelLabel_->setTextFormat(Qt::PlainText);
    levelLabel_->setFont(form_.font());
    levelLabel_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgb(40, 40, 40); color: white; border: 1px solid gray; "
        "padding: 1px 3px; }"));
    levelLabel_->hide();
    connect(form_.Image1, &TImage::MouseMove, this,
            [this](Qt::KeyboardModifiers, int x, int y) { ShowLevel(x, y); });
    form_.Image1->installEventFilter(this);

    form_.Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form_.Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(form_.Image1->mapToGlobal(at)); });
}

PlotFeatures::~PlotFeatures() {
    // A recording left open at the end of the program is kept, as a Stop would keep it.
    if (recorder_.IsOpen()) recorder_.Finish();
}

bool PlotFeatures::Active() const {
    return peakOn_ || average_->Length() > 1 || FreezeAction->isChecked() ||
           SingleShotAction->isChecked() || waterfallOn_ || recorder_.IsOpen();
}

void PlotFeatures::Plot(const std::int16_t (&frame)[512], std::int32_t frameIndex, std::int64_t t0,
                        std::int64_t counterFrequency) {
    if (!Active()) {
        Show(frame, frameIndex, PlotOverlay{});
        return;
    }

    const double seconds = haveT0_ && counterFrequency > 0
                               ? static_cast<double>(t0 - lastT0_) / counterFrequency
                               : 0.0;
    lastT0_ = t0;
    haveT0_ = true;

    const bool averaging = average_->Length() > 1;
    if (averaging) {
        // A new source, rate or window makes the older frames another measurement.
        const int source = form_.RadioGroup3->ItemIndex();
        const int rate = form_.RadioGroup1->ItemIndex();
        const int window = form_.RadioGroup2->ItemIndex();
        if (source != averagedSource_ || rate != averagedRate_ || window != averagedWindow_) {
            average_->Restart();
            averagedSource_ = source;
            averagedRate_ = rate;
            averagedWindow_ = window;
        }
        average_->Add(frame);
    }
    if (peakOn_) peak_.Add(frame, seconds);
    if (waterfallOn_) waterfall_->AddRow(averaging ? average_->Powers() : FramePowers(frame));
    if (recorder_.IsOpen()) {
        if (!recorder_.Append({frame, frameIndex})) {
            StopRecordingWithError(recorder_.Error());
        } else if (form_.StatusBar1->PanelText(2) != recordingText_) {
            form_.StatusBar1->SetPanelText(2, recordingText_);
        }
    }

    if (!FreezeAction->isChecked()) {
        PlotOverlay overlay;
        if (averaging) overlay.power = average_->Powers();
        if (peakOn_) overlay.peak = peak_.Powers();
        Show(frame, frameIndex, overlay);
    }
    if (SingleShotAction->isChecked()) form_.Running = false;
}

void PlotFeatures::Show(const std::int16_t (&frame)[512], std::int32_t frameIndex,
                        const PlotOverlay& overlay) {
    PlotSpectrum(form_.Image1->Canvas(), frame, overlay);
    form_.Image1->update(ToQRect(PlotRepaintRect));
    std::memcpy(shown_, frame, sizeof shown_);
    haveShown_ = true;
    shownIndex_ = frameIndex;
    shownRate_ = form_.SampleRate;
    shownWithAverage_ = overlay.power != nullptr;
    shownWithPeak_ = overlay.peak != nullptr;
    if (shownWithAverage_) std::memcpy(shownAverage_, overlay.power, sizeof shownAverage_);
    if (shownWithPeak_) std::memcpy(shownPeak_, overlay.peak, sizeof shownPeak_);
    if (levelLabel_->isVisible()) ShowLevel(lastMouse_.x(), lastMouse_.y());
}

const double* PlotFeatures::FramePowers(const std::int16_t (&frame)[512]) {
    for (int k = 0; k < 256; ++k) framePowers_[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
    return framePowers_;
}

void PlotFeatures::RunStarting() {
    peak_.Clear();
    average_->Restart();
    averagedSource_ = averagedRate_ = averagedWindow_ = -1;
    haveT0_ = false;
    if (recordArmed_) OpenRecording();
}

void PlotFeatures::RunEnded() {
    if (recorder_.IsOpen()) FinishRecording();
    waterfall_->ShowPendingRows();
}

void PlotFeatures::AxesDrawn() {
    haveShown_ = false;
    // The axis now names other frequencies: held peaks and waterfall rows of the old rate
    // would stand under the wrong ones. Both start afresh, as the average does.
    peak_.Clear();
    waterfall_->Clear();
    if (!marker_.isEmpty()) {
        DrawMarkers(form_.Image1->Canvas(), marker_.toStdString());
        form_.Image1->update(MarkerRegion);
    }
    waterfall_->SetSampleRate(form_.SampleRate);
}

QString PlotFeatures::MarkerText() const {
    QStringList parts;
    if (peakOn_) {
        parts << (peak_.Decay() > 0 ? QStringLiteral("ピーク↓%1dB/秒").arg(peak_.Decay())
                                    : QStringLiteral("ピーク"));
    }
    if (average_->Length() > 1) {
        parts << (average_->Exponential() ? QStringLiteral("指数平均%1") : QStringLiteral("平均%1"))
                     .arg(average_->Length());
    }
    if (FreezeAction->isChecked()) parts << QStringLiteral("フリーズ");
    if (SingleShotAction->isChecked()) parts << QStringLiteral("単発");
    if (recordArmed_ || recorder_.IsOpen()) parts << QStringLiteral("記録中");
    return parts.join(QStringLiteral("  "));
}

void PlotFeatures::UpdateMarkers() {
    const QString text = MarkerText();
    if (text == marker_) return;
    marker_ = text;
    DrawMarkers(form_.Image1->Canvas(), marker_.toStdString());
    form_.Image1->update(MarkerRegion);
}

void PlotFeatures::ShowLevel(int x, int y) {
    lastMouse_ = QPoint(x, y);
    // Switching the label off hides it.
    if (!LevelAction->isChecked()) return;
    const double* power = nullptr;
    const double* peak = nullptr;
    if (haveShown_) {
        power = shownWithAverage_ ? shownAverage_ : FramePowers(shown_);
        if (shownWithPeak_) peak = shownPeak_;
    }
    const QString text = QString::fromStdString(LevelReadout(x, y, form_.SampleRate, power, peak));
    if (text.isEmpty()) {
        levelLabel_->hide();
        return;
    }
    levelLabel_->setText(text);
    levelLabel_->adjustSize();
    // Below and right of the pointer, turned to the other side near the image's edges.
    const QSize size = levelLabel_->size();
    int left = x + 14, top = y + 14;
    if (left + size.width() > form_.Image1->width()) left = x - 6 - size.width();
    if (top + size.height() > form_.Image1->height()) top = y - 6 - size.height();
    levelLabel_->move(left, top);
    levelLabel_->show();
    levelLabel_->raise();
}

bool PlotFeatures::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_.Image1 && event->type() == QEvent::Leave) {
        lastMouse_ = QPoint(-1, -1);
        levelLabel_->hide();
    }
    return QObject::eventFilter(watched, event);
}
