// SPDX-License-Identifier: MIT
// Levels in real units. A level in dBFS is referred to a full-scale sine (LevelsOfWindow);
// the converter's full scale as a peak voltage turns it into volts.
#pragma once

enum class LevelUnit { Dbfs, Dbv, Dbm };

// The dB to add to a level in dBFS to give it in unit, for a full scale of fullScaleVolts
// peak: 0 for dBFS; dBV is RMS, so a full-scale sine of 1 V peak is -3.01 dBV; dBm is
// the power into 50 ohms, 13.01 dB above dBV.
double DbfsToUnit(LevelUnit unit, double fullScaleVolts);

// A noise density in dBFS/Hz as an RMS voltage density in V/sqrt(Hz).
double VoltsPerRootHz(double dbfsPerHz, double fullScaleVolts);
