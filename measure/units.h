// SPDX-License-Identifier: MIT
// Levels in real units. A level in dBFS is referred to a full-scale sine (LevelsOfWindow);
// the converter's full scale as a peak voltage turns it into volts.
#pragma once

#include <string_view>

#include "measure/window_levels.h"

enum class LevelUnit { Dbfs, Dbv, Dbm };

// The dB to add to a level in dBFS to give it in unit, for a full scale of fullScaleVolts
// peak: 0 for dBFS; dBV is RMS, so a full-scale sine of 1 V peak is -3.01 dBV; dBm is
// the power into 50 ohms, 13.01 dB above dBV.
double DbfsToUnit(LevelUnit unit, double fullScaleVolts);

// A noise density in dBFS/Hz as an RMS voltage density in V/sqrt(Hz).
double VoltsPerRootHz(double dbfsPerHz, double fullScaleVolts);

// "dBFS", "dBV", "dBm".
const char* UnitName(LevelUnit unit);

// How levels on the plot's scale (dB of the bin power) read in a unit: a bin's level is
// referred to a full-scale sine in its own bin, a sum over bins (the fundamental's lobe,
// a band) to the full-scale sine's whole power. A constant shift each, per window.
// The plot's own scale is the default: "dB" and no shift.
struct LevelScale {
    std::string_view unit = "dB";
    double binOffsetDb = 0;  // add to a bin's level
    double sumOffsetDb = 0;  // add to the level of a sum over bins
    double dbfsShiftDb = 0;  // add to a level in dBFS: DbfsToUnit
    double fullScaleVolts = 1;
    bool real = false;  // a unit of measure, not the plot's own scale
};
LevelScale MakeLevelScale(LevelUnit unit, double fullScaleVolts, const WindowLevels& levels);

// A peak voltage as typed: a number above 0 and at most 1000, an optional "V" after it
// ("2.5", "2.5 V"). False for anything else.
bool ParseVolts(std::string_view text, double& volts);
// A band as typed: "LOW:HIGH" (or "LOW-HIGH") in Hz, 0 <= LOW <= HIGH.
bool ParseBand(std::string_view text, double& lowHz, double& highHz);
// The bins whose centre frequency k fs / 512 lies within low..high, kept in 0..255;
// false when none does.
bool BandBins(double lowHz, double highHz, int sampleRate, int& first, int& last);
