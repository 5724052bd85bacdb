// SPDX-License-Identifier: MIT
#include "view/waterfall.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Viridis at ten evenly spaced points from its dark end to its light end.
constexpr std::uint32_t Anchors[10] = {0x440154, 0x482878, 0x3e4a89, 0x31688e, 0x26828e,
                                       0x1f9e89, 0x35b779, 0x6dcd59, 0xb4de2c, 0xfde725};

// 256 steps, linear between the anchors.
std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double at = i * 9.0 / 255.0;
        const int a = std::min(static_cast<int>(at), 8);
        const double t = at - a;
        const auto mix = [t](int from, int to) {
            return static_cast<int>(std::lround(from + (to - from) * t));
        };
        const auto channel = [&](int shift) {
            const int lo = (Anchors[a] >> shift) & 0xFF, hi = (Anchors[a + 1] >> shift) & 0xFF;
            return static_cast<std::uint32_t>(mix(lo, hi)) << shift;
        };
        table[i] = 0xFF000000u | channel(16) | channel(8) | channel(0);
    }
    return table;
}

const std::array<std::uint32_t, 256> Table = MakeTable();

// The power at which each step above the dark end begins, so that a row needs no
// logarithm: 256 of them per frame cost more than the rest of the row.
std::array<double, 255> MakeThresholds() {
    std::array<double, 255> thresholds{};
    for (int i = 0; i < 255; ++i)
        thresholds[i] = std::pow(10.0, (-100.0 + (i + 1) * 100.0 / 255.0) / 10.0);
    return thresholds;
}

const std::array<double, 255> Thresholds = MakeThresholds();

}  // namespace

std::uint32_t ViridisColour(double db) {
    // 2.55 steps per dB above -100 dB; minus infinity and NaN take the dark end.
    const double step = (db + 100.0) * 255.0 / 100.0;
    if (!(step > 0)) return Table[0];
    if (step >= 255) return Table[255];
    return Table[static_cast<int>(step)];
}

WaterfallHistory::WaterfallHistory(int rows)
    : rows_(rows), pixels_(static_cast<std::size_t>(256) * rows) {
    Clear();
}

void WaterfallHistory::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
    newest_ = 0;
}

std::uint32_t ViridisColourOfPower(double power) {
    return Table[std::upper_bound(Thresholds.begin(), Thresholds.end(), power) -
                 Thresholds.begin()];
}

void WaterfallHistory::AddRow(const double* power) {
    newest_ = (newest_ + Rows() - 1) % Rows();
    std::uint32_t* const row = pixels_.data() + static_cast<std::size_t>(newest_) * 256;
    for (int k = 0; k < 256; ++k) row[k] = ViridisColourOfPower(power[k]);
}
