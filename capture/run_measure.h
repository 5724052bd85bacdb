// SPDX-License-Identifier: MIT
// lamero-capture's --measure: the converter figures of every frame, as JSON lines in a
// file of their own (one object a frame: json.loads per line, or pandas.read_json with
// lines=True, gives named fields and the peak table as a list, where CSV columns beside
// the frames' 256 rows would repeat each figure 256 times), and their mean and spread
// over the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "capture/options.h"
#include "measure/measure.h"
#include "measure/units.h"
#include "record/frame_target.h"

class RunMeasure {
  public:
    // Opens --measure-out's file as -o's is opened (capture/frame_output.h): a regular
    // file staged under a temporary name and renamed at Finish, a device or a named pipe
    // written where it stands, a folder refused. The window table gives the main lobe's
    // width.
    bool Open(const CaptureOptions& options, const std::int16_t (&window)[512], std::FILE* err);
    // Measures one result frame, writes its line, counts it in the summary.
    bool Add(const std::int16_t (&frame)[512]);
    bool Finish();
    void Abort();
    // The figures' mean, standard deviation, minimum and maximum over the frames, one
    // line each, for standard error.
    std::string Summary() const;
    const std::string& Error() const { return error_.empty() ? target_.Error() : error_; }
    // Open gave up waiting for a named pipe's reader at a stop request.
    bool Stopped() const { return stopped_; }
    const MeasureSettings& Settings() const { return settings_; }

  private:
    struct Figure {
        const char* name;
        const char* unit;
        std::int64_t frames = 0;  // frames where the figure was a number
        double mean = 0, m2 = 0;  // running mean and sum of squared deviations (Welford)
        double min = 0, max = 0;
        void Add(double value);
    };

    MeasureSettings settings_;
    double fullScaleVolts_ = 1;
    bool unit_ = false;
    LevelScale scale_;
    int bandFirst_ = -1, bandLast_ = -1;  // the band power's bins; -1: no band
    bool writing_ = false;
    bool stopped_ = false;
    std::string error_;  // a failure before the target is open
    FrameTarget target_;
    std::int64_t frames_ = 0;
    Figure figures_[7] = {{"fundamental", "Hz"}, {"level", "dB"}, {"SNR", "dB"},   {"THD", "dB"},
                          {"SINAD", "dB"},       {"SFDR", "dB"},  {"ENOB", "bits"}};
};

// What a frame's line adds to its Measurement: the noise density in volts needs the full
// scale, and the band power its band.
struct MeasureLineExtras {
    double fullScaleVolts = 1;
    bool band = false;
    double bandPowerDbfs = 0;
    // With a unit: the fundamental, the band, the noise density and each peak in it too.
    bool unit = false;
    LevelScale scale;
};

// One frame's figures as a JSON object on one line, with its newline; null for a figure
// that is not a number (infinite or undefined).
std::string MeasureJsonLine(std::int64_t frame, const Measurement& m,
                            const MeasureLineExtras& extras);
