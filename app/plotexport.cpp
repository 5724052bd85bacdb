// Saving what the plot shows (CSV, PNG, the clipboard) and recording a run to npy.
// Every file is written under a temporary name and renamed when complete.
#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <filesystem>

#include "app/Unit1.h"
#include "app/plotfeatures.h"
#include "app/toolkit.h"
#include "dsp/power.h"
#include "record/csv.h"
#include "record/staged_file.h"
#include "view/png.h"

namespace {

// Goes through UTF-16, so names that are not ASCII reach std::filesystem::path without passing
// through the local 8-bit encoding.
std::filesystem::path FilePath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// The save dialog's answer with the suffix added when the name has none.
QString AskSavePath(QWidget* owner, const QString& caption, const QString& filter,
                    const QString& suffix) {
    QString path = CurrentToolkit().GetSaveFileName(owner, caption, filter);
    // An empty path means the dialog was cancelled and is returned as it is. "run" becomes
    // "run.csv", but "run.txt" is kept.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
    return path;
}

}  // namespace

void PlotFeatures::ShowError(const QString& what, const std::string& error) {
    // The message shows what failed on the first line and the writer's error on the second.
    CurrentToolkit().MessageBox(&form_, what + QLatin1Char('\n') + QString::fromStdString(error),
                                QStringLiteral("エラー"));
}

void PlotFeatures::SaveCsv() {
    // Nothing is saved until a frame has been shown.
    if (!haveShown_) {
        CurrentToolkit().ShowMessage(&form_, QStringLiteral("保存するフレームがありません"));
        return;
    }
    const QString path = AskSavePath(&form_, QStringLiteral("CSVで保存"),
                                     QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty()) return;
    // Both curves are turned into dB for the 256 entries the writer takes alongside the frame.
    double peakDb[256], averageDb[256];
    for (int k = 0; k < 256; ++k) {
        peakDb[k] = PowerDb(shownPeak_[k]);
        averageDb[k] = PowerDb(shownAverage_[k]);
    }
    CsvSink writer(shownRate_, {.peak = shownWithPeak_, .average = shownWithAverage_});
    // The && chain stops at the first step that fails. Abort is then called whichever step it was,
    // and the error is shown.
    const bool saved = writer.OpenFile(FilePath(path)) && writer.Start() &&
                       writer.Append({shown_, shownIndex_, peakDb, averageDb}) && writer.Finish();
    if (!saved) {
        writer.Abort();
        ShowError(QStringLiteral("ファイルを保存できませんでした"), writer.Error());
    }
}

void PlotFeatures::SavePng() {
    const QString path = AskSavePath(&form_, QStringLiteral("PNGで保存"),
                                     QStringLiteral("PNG (*.png)"), QStringLiteral("png"));
    if (path.isEmpty()) return;
    // The image itself, 600 x 550, pixel for pixel.
    const std::string bytes = EncodePng(form_.Image1->Canvas());
    StagedFile file;
    // Open, Write and Commit stop at the first failure, and that failure's error is shown.
    if (!file.Open(FilePath(path)) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        ShowError(QStringLiteral("ファイルを保存できませんでした"), file.Error());
    }
}

void PlotFeatures::CopyToClipboard() {
    QGuiApplication::clipboard()->setImage(form_.Image1->Image());
}

void PlotFeatures::Record(bool on) {
    // Unchecking finishes a recording already open, or only disarms one still waiting for a Start.
    if (!on) {
        if (recorder_.IsOpen()) FinishRecording();
        recordArmed_ = false;
        UpdateMarkers();
        return;
    }
    const QString path = AskSavePath(&form_, QStringLiteral("実行を記録"),
                                     QStringLiteral("NumPy (*.npy)"), QStringLiteral("npy"));
    if (path.isEmpty()) {
        // When the dialog is cancelled, the check mark goes back off so the action matches the
        // state.
        RecordAction->setChecked(false);
        return;
    }
    recordPath_ = path;
    recordingText_ = QStringLiteral("記録中: ") + QFileInfo(path).fileName();
    recordArmed_ = true;
    // During a run the next frame is the first; otherwise the next Start's first.
    if (form_.Running) OpenRecording();
    UpdateMarkers();
}

void PlotFeatures::OpenRecording() {
    // Disarmed before the open, so an open that fails is not tried again on a later frame.
    recordArmed_ = false;
    if (!recorder_.OpenFile(FilePath(recordPath_)) || !recorder_.Start()) {
        recorder_.Abort();
        RecordAction->setChecked(false);
        UpdateMarkers();
        ShowError(QStringLiteral("記録を始められませんでした"), recorder_.Error());
        return;
    }
    form_.StatusBar1->SetPanelText(2, recordingText_);
}

void PlotFeatures::FinishRecording() {
    // The frame count is read before Finish, for the status text.
    const auto frames = recorder_.Frames();
    const bool saved = recorder_.Finish();
    RecordAction->setChecked(false);
    UpdateMarkers();
    if (!saved) {
        ShowError(QStringLiteral("記録を保存できませんでした"), recorder_.Error());
        return;
    }
    form_.StatusBar1->SetPanelText(2, QStringLiteral("記録しました: %1 (%2フレーム)")
                                          .arg(QFileInfo(recordPath_).fileName())
                                          .arg(frames));
}

void PlotFeatures::StopRecordingWithError(const std::string& error) {
    // Aborted rather than finished. The check mark and the markers are reset before the error box
    // is shown.
    recorder_.Abort();
    RecordAction->setChecked(false);
    UpdateMarkers();
    form_.StatusBar1->SetPanelText(2, QStringLiteral("記録を中止しました"));
    ShowError(QStringLiteral("記録を中止しました"), error);
}
