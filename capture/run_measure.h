// lamero-capture's --measure: the converter figures of every frame, as JSON lines in a
// file of their own (one object a frame: json.loads per line, or pandas.read_json with
// lines=True, gives named fields and the peak table as a list, where CSV columns beside
// the frames' 256 rows would repeat each figure 256 times), and their mean and spread
// over the run.
#pragma once

#include <cstdint>
#include <string>

#include "capture/options.h"
#include "measure/measure.h"
#include "record/frame_target.h"

class RunMeasure {
  public:
    // Opens --measure-out's file (staged under a temporary name, renamed at Finish).
    // The window table gives the main lobe's width.
    bool Open(const CaptureOptions& options, const std::int16_t (&window)[512]);
    // Measures one result frame, writes its line, counts it in the summary.
    bool Add(const std::int16_t (&frame)[512]);
    bool Finish();
    void Abort();
    // The figures' mean, standard deviation, minimum and maximum over the frames, one
    // line each, for standard error.
    std::string Summary() const;
    const std::string& Error() const { return target_.Error(); }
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
    int bandFirst_ = -1, bandLast_ = -1;  // the band power's bins; -1: no band
    bool writing_ = false;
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
};

// One frame's figures as a JSON object on one line, with its newline; null for a figure
// that is not a number (infinite or undefined).
std::string MeasureJsonLine(std::int64_t frame, const Measurement& m,
                            const MeasureLineExtras& extras);
