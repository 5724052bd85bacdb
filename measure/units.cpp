// SPDX-License-Identifier: MIT
#include "measure/units.h"

#include <cmath>

namespace {

// A sine's RMS voltage against its peak, and 1 mW into 50 ohms against 1 V RMS.
const double RmsOfPeakDb = -10 * std::log10(2.0);
const double MilliwattIn50OhmDb = 10 * std::log10(1000.0 / 50);

}  // namespace

double DbfsToUnit(LevelUnit unit, double fullScaleVolts) {
    if (unit == LevelUnit::Dbfs) return 0;
    const double dbv = 20 * std::log10(fullScaleVolts) + RmsOfPeakDb;
    return unit == LevelUnit::Dbv ? dbv : dbv + MilliwattIn50OhmDb;
}

double VoltsPerRootHz(double dbfsPerHz, double fullScaleVolts) {
    return fullScaleVolts / std::sqrt(2.0) * std::pow(10.0, dbfsPerHz / 20);
}
