// SPDX-License-Identifier: MIT
#include "capture/run_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "acquire/pass.h"
#include "capture/output_path.h"
#include "dsp/power.h"
#include "measure/lobe.h"
#include "measure/units.h"
#include "measure/window_levels.h"

namespace {

// Writes the value with the given format, or null when it is NaN or infinite, since printf would
// spell those "nan" or "inf" and a JSON reader rejects both.
void Append(std::string& line, const char* format, double value) {
    if (!std::isfinite(value)) {
        line += "null";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    line += text;
}

}  // namespace

// Keys come in a fixed order. The optional band and unit keys appear only when extras asks for
// them, so lines from one run all share one shape.
std::string MeasureJsonLine(std::int64_t frame, const Measurement& m,
                            const MeasureLineExtras& extras) {
    // Frequencies are k fs / 512, exact in six decimals; levels to a millionth of a dB.
    std::string line = "{\"frame\": " + std::to_string(frame) +
                       ", \"fundamental_bin\": " + std::to_string(m.fundamentalBin) +
                       ", \"fundamental_hz\": ";
    // A negative bin means no fundamental was found, so the frequency is written as null whatever
    // fundamentalHz holds.
    Append(line, "%.6f", m.fundamentalBin < 0 ? NAN : m.fundamentalHz);
    line += ", \"fundamental_db\": ";
    Append(line, "%.6f", m.fundamentalDb);
    line += ", \"harmonic_bins\": [";
    // The same rule holds for each harmonic: a negative bin becomes null, and there is no comma
    // before the first entry.
    for (int h = 0; h < HarmonicCount; ++h) {
        line +=
            (h ? ", " : "") + (m.harmonicBin[h] < 0 ? "null" : std::to_string(m.harmonicBin[h]));
    }
    line += "], \"harmonic_db\": [";
    for (int h = 0; h < HarmonicCount; ++h) {
        if (h) line += ", ";
        Append(line, "%.6f", m.harmonicDb[h]);
    }
    line += "], \"spur_bin\": " + (m.spurBin < 0 ? "null" : std::to_string(m.spurBin));
    const struct {
        const char* name;
        double value;
    } figures[] = {{"snr_db", m.snrDb},       {"thd_db", m.thdDb},
                   {"sinad_db", m.sinadDb},   {"sfdr_db", m.sfdrDb},
                   {"enob_bits", m.enobBits}, {"noise_density_dbfs_hz", m.noiseDensityDbfsHz}};
    for (const auto& f : figures) {
        line += ", \"" + std::string(f.name) + "\": ";
        Append(line, "%.6f", f.value);
    }
    // Nine significant digits: a millionth of the value, as the levels are to 10^-6 dB.
    line += ", \"noise_density_v_rthz\": ";
    // The density in dBFS/Hz is converted with the full-scale peak volts from --full-scale-volts.
    // A non-finite result is written as null.
    Append(line, "%.9g", VoltsPerRootHz(m.noiseDensityDbfsHz, extras.fullScaleVolts));
    if (extras.band) {
        line += ", \"band_power_dbfs\": ";
        Append(line, "%.6f", extras.bandPowerDbfs);
    }
    const LevelScale& scale = extras.scale;
    // Each level is its dBFS figure plus one of the scale's offsets: sumOffsetDb for the
    // fundamental, dbfsShiftDb for the densities and the band, and binOffsetDb for a single peak.
    if (extras.unit) {
        // Sums over bins are referred to the full-scale sine's power, a bin to its bin.
        line += ", \"unit\": \"" + std::string(scale.unit) + "\", \"fundamental_level\": ";
        Append(line, "%.6f", m.fundamentalDb + scale.sumOffsetDb);
        line += ", \"noise_density_hz\": ";
        Append(line, "%.6f", m.noiseDensityDbfsHz + scale.dbfsShiftDb);
        if (extras.band) {
            line += ", \"band_power\": ";
            Append(line, "%.6f", extras.bandPowerDbfs + scale.dbfsShiftDb);
        }
    }
    line += ", \"peaks\": [";
    for (int i = 0; i < m.peakCount; ++i) {
        const Peak& p = m.peaks[i];
        // The first peak object has no leading comma, and later ones do.
        line += (i ? ", {\"bin\": " : "{\"bin\": ") + std::to_string(p.bin) + ", \"hz\": ";
        Append(line, "%.6f", p.frequencyHz);
        line += ", \"db\": ";
        Append(line, "%.6f", p.levelDb);
        line += ", \"dbc\": ";
        Append(line, "%.6f", p.fromFundamentalDb);
        if (extras.unit) {
            line += ", \"level\": ";
            Append(line, "%.6f", p.levelDb + scale.binOffsetDb);
        }
        line += "}";
    }
    line += "]}\n";
    return line;
}

// Welford's update. Non-finite values are skipped, so frames counts only real numbers. For
// example, 2 and then 4 give mean 2, m2 0, and then delta 2, mean 3, m2 2*(4-3)=2. Summary then
// reports sd sqrt(2/1)=1.414.
void RunMeasure::Figure::Add(double value) {
    if (!std::isfinite(value)) return;
    ++frames;
    const double delta = value - mean;
    mean += delta / static_cast<double>(frames);
    m2 += delta * (value - mean);
    min = frames == 1 ? value : std::fmin(min, value);
    max = frames == 1 ? value : std::fmax(max, value);
}

// Must run before Add. It fixes the sample rate, the lobe width, the full-scale power and the unit
// scale from the options and the window table, and only then opens the figures' file, if one was
// named.
bool RunMeasure::Open(const CaptureOptions& options, const std::int16_t (&window)[512],
                      std::FILE* err) {
    settings_.sampleRate = SampleRateTable[options.rateItem];
    settings_.lobe = MainLobeHalfWidth(window);
    settings_.fullScalePowerDb = LevelsOfWindow(window).fullScalePowerDb;
    settings_.fundamentalHz = options.measureHz;
    fullScaleVolts_ = options.fullScaleVolts;
    unit_ = options.levelUnit >= 0;
    if (unit_) {
        scale_ = MakeLevelScale(static_cast<LevelUnit>(options.levelUnit), fullScaleVolts_,
                                LevelsOfWindow(window));
    }
    // With a 10 kHz rate, binHz is 19.53125. A band from 1000 to 2000 Hz gives ceil(51.2)=52 and
    // floor(102.4)=102. The last bin is capped at 255, the top of the 256 bins. With no band,
    // bandFirst_ stays -1, which Add tests.
    if (options.bandLowHz >= 0) {
        // The bins whose frequency k fs / 512 lies within the band.
        const double binHz = settings_.sampleRate / 512.0;
        bandFirst_ = static_cast<int>(std::ceil(options.bandLowHz / binHz));
        bandLast_ = static_cast<int>(std::min(std::floor(options.bandHighHz / binHz), 255.0));
    }
    const std::string& path = options.measureOut;
    writing_ = !path.empty();
    if (!writing_) return true;
    switch (KindOfOutput(path)) {
        case OutputKind::File:
            return target_.OpenFile(path);
        case OutputKind::Folder:
            error_ = path + " is a folder: name a file for the figures";
            return false;
        case OutputKind::Stream:
            break;
    }
    // This may wait for a named pipe's reader. It returns null either when a stop was requested
    // (stopped_ is set) or when the open failed (error_ holds the reason).
    std::FILE* stream = OpenOutputStream(path, err, error_, stopped_);
    if (stream == nullptr) return false;
    target_.OpenStream(stream, true);
    return true;
}

// Every frame counts towards the summary, even when no file is written. n is the zero-based frame
// index taken before the count grows. A failed write returns false.
bool RunMeasure::Add(const std::int16_t (&frame)[512]) {
    const Measurement m = MeasureFrame(frame, settings_);
    // This order must match figures_ in the header, since values[i] is added to figures_[i].
    const double values[] = {m.fundamentalBin < 0 ? NAN : m.fundamentalHz,
                             m.fundamentalDb,
                             m.snrDb,
                             m.thdDb,
                             m.sinadDb,
                             m.sfdrDb,
                             m.enobBits};
    for (int i = 0; i < 7; ++i) figures_[i].Add(values[i]);
    const std::int64_t n = frames_++;
    if (!writing_) return true;
    MeasureLineExtras extras{fullScaleVolts_, bandFirst_ >= 0, 0, unit_, scale_};
    if (extras.band) {
        double power[MeasureBins];
        // Bin k's power is taken from the frame's pair at 2k and 2k+1.
        for (int k = 0; k < MeasureBins; ++k) power[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
        extras.bandPowerDbfs =
            BandPowerDbfs(power, bandFirst_, bandLast_, settings_.fullScalePowerDb);
    }
    const std::string line = MeasureJsonLine(n, m, extras);
    return target_.Write(line.data(), line.size());
}

// With no file named there is nothing to close, so the call succeeds.
bool RunMeasure::Finish() {
    return !writing_ || target_.Finish();
}

void RunMeasure::Abort() {
    if (writing_) target_.Abort();
}

std::string RunMeasure::Summary() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "measured %lld %s (main lobe +-%d bins; mean, standard deviation, min, max):\n",
                  static_cast<long long>(frames_), frames_ == 1 ? "frame" : "frames",
                  settings_.lobe);
    std::string summary = text;
    for (const Figure& f : figures_) {
        // A figure that never had a finite value prints "no value" and falls through to the append
        // below. The other branch appends its own text and continues.
        if (f.frames == 0) {
            std::snprintf(text, sizeof text, "  %-12s no value\n", f.name);
        } else {
            // The sample standard deviation divides m2 by frames-1. A single value has a spread of
            // 0.
            const double sd =
                f.frames > 1 ? std::sqrt(f.m2 / static_cast<double>(f.frames - 1)) : 0.0;
            std::snprintf(text, sizeof text, "  %-12s %10.3f %-4s sd %7.3f  min %10.3f  max %10.3f",
                          f.name, f.mean, f.unit, sd, f.min, f.max);
            summary += text;
            // This notes how many frames gave this figure no number, for example a fundamental
            // that was never found.
            if (f.frames < frames_) {
                std::snprintf(text, sizeof text, "  (no value in %lld)",
                              static_cast<long long>(frames_ - f.frames));
                summary += text;
            }
            summary += "\n";
            continue;
        }
        summary += text;
    }
    return summary;
}
