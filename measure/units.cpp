// SPDX-License-Identifier: MIT
#include "measure/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A sine's RMS voltage against its peak, and 1 mW into 50 ohms against 1 V RMS.
const double RmsOfPeakDb = -10 * std::log10(2.0);
// Together with RmsOfPeakDb this puts 1 V peak at -3.01 dBV, and 10 log10(20) puts it 13.01 dB
// higher in dBm, so 1 V peak is 10.00 dBm.
const double MilliwattIn50OhmDb = 10 * std::log10(1000.0 / 50);

// Only spaces and tabs are stripped, so a newline or other whitespace stays and makes Number fail.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole of text as a finite number.
bool Number(std::string_view text, double& value) {
    text = Trim(text);
    if (text.empty()) return false;
    // from_chars takes a leading '-' but no '+', and it reads "inf" and "nan", which isfinite then
    // refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "2.5x". A value out of range reports an error
    // and fails too.
    return error == std::errc{} && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

double DbfsToUnit(LevelUnit unit, double fullScaleVolts) {
    if (unit == LevelUnit::Dbfs) return 0;
    // The shift is finite only for fullScaleVolts above 0, as ParseVolts ensures. For 2.5 V peak,
    // 7.96 - 3.01 gives 4.95 dBV, and adding 13.01 gives 17.96 dBm.
    const double dbv = 20 * std::log10(fullScaleVolts) + RmsOfPeakDb;
    return unit == LevelUnit::Dbv ? dbv : dbv + MilliwattIn50OhmDb;
}

double VoltsPerRootHz(double dbfsPerHz, double fullScaleVolts) {
    // Peak over sqrt(2) is the RMS of a full-scale sine, and the dB over 20 scales that amplitude:
    // -140 dBFS/Hz at 1 V peak gives 0.7071e-7, or 70.7 nV/sqrt(Hz).
    return fullScaleVolts / std::sqrt(2.0) * std::pow(10.0, dbfsPerHz / 20);
}

const char* UnitName(LevelUnit unit) {
    switch (unit) {
        case LevelUnit::Dbv:
            return "dBV";
        case LevelUnit::Dbm:
            return "dBm";
        // Dbfs also lands here.
        default:
            return "dBFS";
    }
}

LevelScale MakeLevelScale(LevelUnit unit, double fullScaleVolts, const WindowLevels& levels) {
    const double shift = DbfsToUnit(unit, fullScaleVolts);
    // A full-scale sine reads fullScaleDb in its own bin and fullScalePowerDb summed over its
    // lobe, so both offsets bring it to shift, which is 0 dBFS in the chosen unit.
    return {UnitName(unit),
            shift - levels.fullScaleDb,
            shift - levels.fullScalePowerDb,
            shift,
            fullScaleVolts,
            true};
}

bool ParseVolts(std::string_view text, double& volts) {
    text = Trim(text);
    // One trailing 'V' goes, so "2.5 V" leaves "2.5 " and Number trims the space.
    if (!text.empty() && (text.back() == 'V' || text.back() == 'v')) text.remove_suffix(1);
    double value = 0;
    if (!Number(text, value) || !(value > 0) || value > 1000) return false;
    volts = value;
    return true;
}

bool ParseBand(std::string_view text, double& lowHz, double& highHz) {
    text = Trim(text);
    // The separator is the first ':' or a '-' after the first character (a sign is no
    // separator, and a negative LOW is refused below).
    std::size_t at = text.find(':');
    // A ':' wins, so "1e-3:5" parses. In the '-' form, "1e-3-5" splits at the exponent's minus and
    // fails.
    if (at == std::string_view::npos) at = text.find('-', 1);
    if (at == std::string_view::npos) return false;
    double low = 0, high = 0;
    if (!Number(text.substr(0, at), low) || !Number(text.substr(at + 1), high)) return false;
    // The negated forms also refuse NaN, and LOW equal to HIGH is allowed.
    if (!(low >= 0) || !(high >= low)) return false;
    lowHz = low;
    highHz = high;
    return true;
}

bool BandBins(double lowHz, double highHz, int sampleRate, int& first, int& last) {
    if (sampleRate <= 0) return false;
    // For example, at 48000 Hz the bins are 93.75 Hz apart, and 1000..2000 Hz gives ceil(10.67) =
    // 11 to floor(21.33) = 21.
    const double binHz = sampleRate / 512.0;
    const double a = std::ceil(lowHz / binHz);
    const double b = std::min(std::floor(highHz / binHz), 255.0);
    // This is the case for a band between two centres (100..150 Hz at 93.75 Hz gives 2 > 1) or one
    // above bin 255.
    if (a > b) return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}
