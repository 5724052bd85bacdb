// SPDX-License-Identifier: MIT
// Saving what the plot shows (CSV, PNG, the clipboard) and recording a run to npy.
// Every file is written under a temporary name and renamed when complete.
#include <filesystem>

#include "core/features.h"
#include "core/window_core.h"
#include "dsp/power.h"
#include "record/csv.h"
#include "record/staged_file.h"
#include "view/png.h"

namespace {

// Paths come from the dialogs as UTF-8.
std::filesystem::path FilePath(const std::string& path) {
    // The bytes are copied into a u8string so that path reads them as UTF-8, not as the system's
    // narrow encoding.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The path's last component, returned as UTF-8 bytes in a std::string.
std::string FileName(const std::string& path) {
    const std::u8string name = FilePath(path).filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

// An empty path means the dialog was cancelled and is returned as is.
std::string SpectrumFeatures::AskSavePath(Text caption, Text filter, const char* suffix) {
    std::string path = core_.View().SaveFileName(Japanese(caption), Japanese(filter));
    if (path.empty()) return path;
    // A name without a suffix of its own (nothing after its last point) gets the format's.
    const std::string name = FileName(path);
    // Only the file name is searched, so a point in a folder name does not count. "plot" becomes
    // "plot.csv", "plot." becomes "plot..csv", and "plot.txt" is kept.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) path += std::string(".") + suffix;
    return path;
}

void SpectrumFeatures::ShowError(Text what, const std::string& error) {
    core_.View().MessageBox(std::string(Japanese(what)) + "\n" + error,
                            Japanese(Text::ErrorCaption));
}

void SpectrumFeatures::SaveCsv() {
    // Nothing is shown before the first frame or after new axes are drawn.
    if (!haveShown_) {
        core_.View().ShowMessage(Japanese(Text::NoFrameToSave));
        return;
    }
    const std::string path = AskSavePath(Text::SaveCsvCaption, Text::CsvFilter, "csv");
    if (path.empty()) return;
    // Both traces are converted for all 256 bins, even when one is not shown; the sink's options
    // decide which columns are written.
    double peakDb[256], averageDb[256];
    for (int k = 0; k < 256; ++k) {
        peakDb[k] = PowerDb(shownPeak_[k]);
        averageDb[k] = PowerDb(shownAverage_[k]);
    }
    CsvSink writer(shownRate_, {.peak = shownWithPeak_, .average = shownWithAverage_});
    // The chain stops at its first failure, and Abort then discards what was written.
    const bool saved = writer.OpenFile(FilePath(path)) && writer.Start() &&
                       writer.Append({shown_, shownIndex_, peakDb, averageDb}) && writer.Finish();
    if (!saved) {
        writer.Abort();
        ShowError(Text::NotSaved, writer.Error());
    }
}

void SpectrumFeatures::SavePng() {
    const std::string path = AskSavePath(Text::SavePngCaption, Text::PngFilter, "png");
    if (path.empty()) return;
    // The image itself, 600 x 550, pixel for pixel.
    const std::string bytes = EncodePng(core_.Image());
    StagedFile file;
    if (!file.Open(FilePath(path)) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        ShowError(Text::NotSaved, file.Error());
    }
}

// Off finishes an open recording and disarms one still waiting. On asks for a file and arms the
// recording.
void SpectrumFeatures::Record(bool on) {
    if (!on) {
        if (recorder_.IsOpen()) FinishRecording();
        recordArmed_ = false;
        UpdateMarkers();
        return;
    }
    const std::string path = AskSavePath(Text::RecordCaption, Text::NpyFilter, "npy");
    if (path.empty()) {
        // A cancelled dialog unchecks the menu entry the caller just checked.
        SetChecked(Command::Record, false);
        return;
    }
    recordPath_ = path;
    recordingText_ = Fill(Japanese(Text::Recording), FileName(path));
    recordArmed_ = true;
    // During a run the next frame is the first; otherwise the next Start's first.
    if (core_.Running) OpenRecording();
    UpdateMarkers();
}

void SpectrumFeatures::OpenRecording() {
    // Disarmed first, so a failed open is not retried at the next Start.
    recordArmed_ = false;
    if (!recorder_.OpenFile(FilePath(recordPath_)) || !recorder_.Start()) {
        recorder_.Abort();
        SetChecked(Command::Record, false);
        UpdateMarkers();
        ShowError(Text::RecordNotStarted, recorder_.Error());
        return;
    }
    core_.SetPanel(2, recordingText_);
}

void SpectrumFeatures::FinishRecording() {
    // Read before Finish, which ends the recording the count belongs to.
    const auto frames = recorder_.Frames();
    const bool saved = recorder_.Finish();
    SetChecked(Command::Record, false);
    UpdateMarkers();
    if (!saved) {
        ShowError(Text::RecordNotSaved, recorder_.Error());
        return;
    }
    core_.SetPanel(2,
                   Fill(Japanese(Text::Recorded), FileName(recordPath_), std::to_string(frames)));
}

// Called when an append fails during a run; the partial file is discarded.
void SpectrumFeatures::StopRecordingWithError(const std::string& error) {
    recorder_.Abort();
    SetChecked(Command::Record, false);
    UpdateMarkers();
    core_.SetPanel(2, Japanese(Text::RecordAborted));
    ShowError(Text::RecordAborted, error);
}
