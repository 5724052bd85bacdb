// SPDX-License-Identifier: MIT
// Levels in real units and the values a user types for them.
#include "measure/units.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/tables.h"
#include "measure/window_levels.h"

namespace {

// With the rectangular window, MakeLevelScale gives a bin offset and a sum offset that bring a
// full-scale sine to the same figure, whether it is read in its one bin or summed over its lobe.
TEST(UnitsTest, AFullScaleSineReadsItsRmsVoltageAndItsPowerInto50Ohms) {
    std::int16_t window[512];
    bool dirty = false;
    MakeWindowTable(Rectangular, window, dirty);
    const WindowLevels levels = LevelsOfWindow(window);
    // A full-scale sine reads levels.fullScaleDb in its bin and fullScalePowerDb summed.
    const struct {
        LevelUnit unit;
        double volts;
        // Worked: 1 V peak is 1/sqrt(2) V RMS, -3.0103 dBV, and 2 V peak is +3.0103 dBV; 1 V peak
        // into 50 ohms is 0.5 / 50 = 10 mW, +10 dBm, and 0.1 V peak gives 0.1 mW, -10 dBm.
        double fullScale;  // what a full-scale sine reads
        const char* name;
    } cases[] = {{LevelUnit::Dbfs, 1, 0, "dBFS"},
                 {LevelUnit::Dbv, 1, -3.0103, "dBV"},
                 {LevelUnit::Dbv, 2, 3.0103, "dBV"},
                 {LevelUnit::Dbm, 1, 10.0, "dBm"},
                 {LevelUnit::Dbm, 0.1, -10.0, "dBm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.volts));
        const LevelScale scale = MakeLevelScale(c.unit, c.volts, levels);
        EXPECT_EQ(scale.unit, c.name);
        EXPECT_TRUE(scale.real);
        EXPECT_NEAR(levels.fullScaleDb + scale.binOffsetDb, c.fullScale, 1e-4);
        EXPECT_NEAR(levels.fullScalePowerDb + scale.sumOffsetDb, c.fullScale, 1e-4);
    }
    // A default-built scale is not in real units and is labelled plain "dB".
    EXPECT_FALSE(LevelScale{}.real);
    EXPECT_EQ(LevelScale{}.unit, "dB");
}

TEST(UnitsTest, TypedVoltagesAndBandsAreReadOrRefused) {
    const struct {
        const char* text;
        bool ok;
        double volts;
    } volts[] = {{"2.5", true, 2.5},   {" 1 V ", true, 1}, {"0.01v", true, 0.01},
                 {"1000", true, 1000}, {"0", false, 0},    {"-1", false, 0},
                 {"1001", false, 0},   {"", false, 0},     {"V", false, 0},
                 {"2 mV", false, 0},   {"inf", false, 0},  {"nan", false, 0}};
    // Accepted texts are positive values up to 1000, with an optional V in either case and
    // surrounding spaces; zero, negatives, 1001, empty text, a bare unit, mV, inf and nan are
    // refused.
    for (const auto& c : volts) {
        // The -7 sentinel shows that a refused text leaves the output untouched.
        double v = -7;
        EXPECT_EQ(ParseVolts(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.volts : -7) << c.text;
    }
    const struct {
        const char* text;
        bool ok;
        double low, high;
    } bands[] = {{"1000:2000", true, 1000, 2000},
                 {"0-50", true, 0, 50},
                 {" 5 : 5 ", true, 5, 5},
                 {"2000:1000", false, 0, 0},
                 {"-5:10", false, 0, 0},
                 {"10", false, 0, 0},
                 {"1:x", false, 0, 0},
                 {":", false, 0, 0}};
    // Bands accept ':' or '-' between the edges, and low may equal high; a reversed or negative
    // band, a single value or a non-number is refused.
    for (const auto& c : bands) {
        double low = -7, high = -7;
        EXPECT_EQ(ParseBand(c.text, low, high), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(low, c.low) << c.text;
            EXPECT_EQ(high, c.high) << c.text;
        }
    }
}

TEST(UnitsTest, ABandTakesTheBinsWhoseCentreLiesInIt) {
    int first = -1, last = -1;
    // 10 kHz: 19.53125 Hz a bin; the edges are bin centres.
    EXPECT_TRUE(BandBins(19.53125, 39.0625, 10000, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    // A band reaching past fs/2 is clipped to the last bin, 255.
    EXPECT_TRUE(BandBins(0, 1e9, 10000, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 255);
    EXPECT_FALSE(BandBins(20, 39, 10000, first, last));      // between two centres
    EXPECT_FALSE(BandBins(6000, 7000, 10000, first, last));  // above fs/2
}

}  // namespace
