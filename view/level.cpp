// SPDX-License-Identifier: MIT
#include "view/level.h"

#include <cmath>
#include <cstdio>

#include "dsp/power.h"
#include "view/plot.h"

namespace {

std::string DbText(double power, const LevelAxis& axis = {}) {
    const double db = PowerDb(power);
    const std::string unit(axis.unit);
    if (std::isinf(db)) return "-∞" + unit;
    return FixedOneDecimal(db + axis.offsetDb) + unit;
}

}  // namespace

std::string FixedOneDecimal(double value) {
    // printf rounds an exact half to even. A value is an exact half at the second digit
    // when ten times it is a whole number and a half with no rounding error; one step
    // away from zero then takes it to the rounding the window has always shown.
    if (value == 0) value = 0.0;  // a negative zero reads "0.0", as a small negative "-0.0"
    const double tenfold = value * 10;
    const double error = std::fma(value, 10, -tenfold);
    if (error == 0 && std::isfinite(tenfold) && tenfold - std::floor(tenfold) == 0.5)
        value = std::nextafter(value, value > 0 ? INFINITY : -INFINITY);
    char text[400];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string LevelReadout(int x, int y, int sampleRate, const double* power, const double* peak) {
    return LevelReadout(x, y, sampleRate, LevelTraces{.power = power, .peak = peak}, LevelAxis{});
}

std::string LevelReadout(int x, int y, int sampleRate, const LevelTraces& traces,
                         const LevelAxis& axis) {
    if (x < PlotLeft || x >= PlotRight || y < PlotTop || y >= PlotBottom) return {};
    // Bin k is drawn at x 48 + 2k; its centre frequency is k x rate / 512.
    const int bin = (x - PlotLeft) / 2;
    const double frequency = static_cast<double>(bin) * sampleRate / 512.0;
    std::string text = "ビン " + std::to_string(bin) + "\n" + FixedOneDecimal(frequency) + "Hz";
    if (traces.power != nullptr) text += "\n" + DbText(traces.power[bin], axis);
    if (traces.peak != nullptr) text += "\nピーク " + DbText(traces.peak[bin], axis);
    if (traces.minimum != nullptr) text += "\n最小 " + DbText(traces.minimum[bin], axis);
    if (traces.reference != nullptr) text += "\n参照 " + DbText(traces.reference[bin], axis);
    if (traces.differenceDb != nullptr) {
        const double d = traces.differenceDb[bin];
        text +=
            "\n差 " + (std::isinf(d) ? std::string(d > 0 ? "∞" : "-∞") : FixedOneDecimal(d)) + "dB";
    }
    return text;
}
