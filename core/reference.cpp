// SPDX-License-Identifier: MIT
// The reference trace: the power trace on screen stored, drawn grey under the others, the
// difference to it as a trace of its own, and the reference kept in a CSV file of the
// export format (the frame's words, and the average_db column where the stored trace was
// an average), which also loads any exported CSV as a reference.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/features.h"
#include "core/window_core.h"
#include "dsp/power.h"
#include "record/csv.h"
#include "record/csv_read.h"

namespace {

std::filesystem::path FilePath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

void SpectrumFeatures::StoreReference() {
    if (!haveShown_) {
        core_.View().ShowMessage(Japanese(Text::NoFrameToSave));
        return;
    }
    std::memcpy(reference_, shownWithAverage_ ? shownAverage_ : FramePowers(shown_),
                sizeof reference_);
    std::memcpy(referenceFrame_, shown_, sizeof referenceFrame_);
    referenceWithAverage_ = shownWithAverage_;
    referenceRate_ = shownRate_;
    haveReference_ = true;
    UpdateMarkers();
    Redraw(Measurements::Change::Plot);
}

void SpectrumFeatures::ClearReference() {
    if (!haveReference_) return;
    haveReference_ = false;
    SetChecked(Command::DifferenceTrace, false);
    differenceOn_ = false;
    UpdateMarkers();
    Redraw(Measurements::Change::Plot);
}

void SpectrumFeatures::ShowDifference(bool on) {
    if (on && !haveReference_) {
        core_.View().ShowMessage(Japanese(Text::NoReference));
        return;
    }
    SetChecked(Command::DifferenceTrace, on);
    differenceOn_ = on;
    UpdateMarkers();
    Redraw(Measurements::Change::Plot);
}

void SpectrumFeatures::LoadReference() {
    const std::string path =
        core_.View().OpenFileName(Japanese(Text::LoadReference), Japanese(Text::CsvFilter));
    if (path.empty()) return;
    CsvSpectrum spectrum;
    std::string error;
    if (!ReadCsvSpectrum(FilePath(path), spectrum, error)) {
        ShowError(Text::ReferenceNotLoaded, error);
        return;
    }
    for (int k = 0; k < 256; ++k) {
        // Back from the level in dB to the power, as PowerDb took it there.
        reference_[k] =
            std::isinf(spectrum.levelDb[k]) ? 0.0 : std::pow(10.0, spectrum.levelDb[k] / 10);
    }
    std::memcpy(referenceFrame_, spectrum.words, sizeof referenceFrame_);
    referenceWithAverage_ = spectrum.average;
    referenceRate_ = spectrum.sampleRate;
    haveReference_ = true;
    UpdateMarkers();
    Redraw(Measurements::Change::Plot);
}

void SpectrumFeatures::SaveReference() {
    if (!haveReference_) {
        core_.View().ShowMessage(Japanese(Text::NoReference));
        return;
    }
    const std::string path = AskSavePath(Text::SaveReference, Text::CsvFilter, "csv");
    if (path.empty()) return;
    double levelDb[256];
    for (int k = 0; k < 256; ++k) levelDb[k] = PowerDb(reference_[k]);
    CsvSink writer(referenceRate_, {.average = referenceWithAverage_});
    const bool saved = writer.OpenFile(FilePath(path)) && writer.Start() &&
                       writer.Append({referenceFrame_, 0, levelDb, levelDb}) && writer.Finish();
    if (!saved) {
        writer.Abort();
        ShowError(Text::NotSaved, writer.Error());
    }
}
