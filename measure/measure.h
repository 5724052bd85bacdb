// SPDX-License-Identifier: MIT
// Converter figures from one spectrum: the fundamental, harmonics 2 to 6, SNR, THD,
// SINAD, SFDR, ENOB and a table of the strongest peaks. No toolkit and no allocation:
// a front end calls it once per frame and shows the result. The bins each figure takes
// are given in measure/README.md.
#pragma once

#include <cstdint>
#include <limits>

inline constexpr int MeasureBins = 256;  // bins 0 .. fs/2 - fs/512 of a result frame
inline constexpr int MaxPeaks = 16;      // the longest peak table
inline constexpr int FirstHarmonic = 2;  // harmonics 2 .. 6 of the fundamental
inline constexpr int LastHarmonic = 6;
inline constexpr int HarmonicCount = LastHarmonic - FirstHarmonic + 1;

struct MeasureSettings {
    int sampleRate = 10000;    // Hz, for the frequencies
    int lobe = 2;              // main-lobe half-width in bins: MainLobeHalfWidth(window)
    double fundamentalHz = 0;  // 0: the strongest bin away from DC; else the bin nearest
                               // this frequency, folded into 0 .. fs/2
    int peaks = 5;             // rows of the peak table, 0 .. MaxPeaks
    // What a full-scale sine reads as fundamentalDb through the window in use:
    // LevelsOfWindow(window).fullScalePowerDb. ENOB is referred to it (NaN until set).
    double fullScalePowerDb = std::numeric_limits<double>::quiet_NaN();
};

struct Peak {
    int bin;
    double frequencyHz;
    double levelDb;            // the bin's power in dB, on the plot's scale
    double fromFundamentalDb;  // levelDb minus the fundamental bin's level
};

// A figure whose power is 0 in its denominator is +infinity, one with 0 above it
// -infinity; with no power outside DC at all every figure is NaN and fundamentalBin -1.
struct Measurement {
    int fundamentalBin = -1;
    double fundamentalHz = 0;
    double fundamentalDb = 0;  // the power summed over the fundamental's lobe, in dB
    // Harmonic h at index h - 2: the bin it folds to, -1 where its whole lobe lies on
    // DC, the fundamental or a lower harmonic (then it takes no power).
    int harmonicBin[HarmonicCount] = {};
    double harmonicDb[HarmonicCount] = {};  // the power over its lobe's free bins, in dB
    int spurBin = -1;  // the strongest bin outside DC and the fundamental; -1: all 0
    double snrDb = 0;
    double thdDb = 0;  // harmonics against the fundamental: negative for a clean tone
    double sinadDb = 0;
    double sfdrDb = 0;
    double enobBits = 0;  // referred to full scale, not to the fundamental's own level
    // The noise per bin (the mean of the free bins outside the spur's lobe) over the bin
    // width and the window's noise bandwidth, in dB per Hz below a full-scale sine's power
    // (NaN until fullScalePowerDb is set).
    double noiseDensityDbfsHz = 0;
    int peakCount = 0;
    Peak peaks[MaxPeaks] = {};
};

// The power of bins first..last (kept within 0 .. MeasureBins - 1) in dB against a
// full-scale sine: their sum over the window's noise bandwidth. fullScalePowerDb as in
// MeasureSettings. A sine that lies in the band reads its own level; noise reads its power.
double BandPowerDbfs(const double* power, int first, int last, double fullScalePowerDb);

// One result frame (256 bins as re, im word pairs): every sum is exact in integers.
Measurement MeasureFrame(const std::int16_t (&frame)[512], const MeasureSettings& settings);
// MeasureBins bin powers on BinPower's scale (the averaged power: PowerAverage::Powers()): sums in
// long double, in bin order, so exact where the powers are (a mean over a power of two of frames).
Measurement MeasurePowers(const double* power, const MeasureSettings& settings);
