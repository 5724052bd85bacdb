// SPDX-License-Identifier: MIT
// The figures on spectra made by hand, where the bins of each figure are known.
#include "measure/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "dsp/power.h"
#include "measure/units.h"

namespace {

double Db(double ratio) {
    return 10 * std::log10(ratio);
}

// Lobe 1 at 10 kHz (19.53125 Hz a bin): DC stronger than anything, the fundamental at
// bin 20, harmonic 2 at bin 40 and harmonic 4 one bin off its centre (81), a spur at
// 150 with its lobe, and a two-bin plateau at 200.
struct HandMade : testing::Test {
    HandMade() {
        p[0] = 4, p[1] = 0.5;
        p[19] = 0.25, p[20] = 1, p[21] = 0.25;
        p[40] = 0.0075, p[81] = 0.0075;
        p[149] = 0.025, p[150] = 0.1, p[151] = 0.025;
        p[200] = p[201] = 0.001;
        settings.sampleRate = 10000;
        settings.lobe = 1;
    }
    double p[256] = {};
    MeasureSettings settings;
};

TEST_F(HandMade, EachFigureTakesItsBins) {
    settings.fullScalePowerDb = 3;
    const Measurement m = MeasurePowers(p, settings);
    EXPECT_EQ(m.fundamentalBin, 20);
    EXPECT_DOUBLE_EQ(m.fundamentalHz, 390.625);
    // 236 free bins hold 0.152, 0.15 of it in the spur's lobe (149..151); the other 233
    // give the noise per bin for the 20 bins of DC's and the fundamental's lobes and the
    // harmonics' 15. SINAD takes the harmonics' own bins instead.
    const double fundamental = 1.5, harmonics = 0.015, perBin = 0.002 / 233;
    const double noise = 0.152 + 20 * perBin, noiseAndDistortion = 0.152 + harmonics + 5 * perBin;
    EXPECT_NEAR(m.fundamentalDb, Db(fundamental), 1e-12);
    const int bins[] = {40, 60, 80, 100, 120};
    for (int h = 0; h < HarmonicCount; ++h) EXPECT_EQ(m.harmonicBin[h], bins[h]) << h + 2;
    EXPECT_NEAR(m.harmonicDb[0], Db(0.0075), 1e-12);
    EXPECT_NEAR(m.harmonicDb[2], Db(0.0075), 1e-12);
    EXPECT_EQ(m.harmonicDb[1], -INFINITY);
    EXPECT_NEAR(m.snrDb, Db(fundamental / noise), 1e-12);
    EXPECT_NEAR(m.thdDb, Db(harmonics / fundamental), 1e-12);
    EXPECT_NEAR(m.sinadDb, Db(fundamental / noiseAndDistortion), 1e-12);
    // Referred to full scale, 3 - Db(1.5) above the fundamental.
    EXPECT_NEAR(m.enobBits, (Db(fundamental / noiseAndDistortion) - 1.76 + 3 - Db(1.5)) / 6.02,
                1e-12);
    EXPECT_EQ(m.spurBin, 150);
    EXPECT_NEAR(m.sfdrDb, Db(fundamental / 0.15), 1e-12);
}

TEST_F(HandMade, PeakTableHoldsTheStrongestLocalMaxima) {
    settings.peaks = 7;
    const Measurement m = MeasurePowers(p, settings);
    // DC is a peak too; 40 and 81 are equal, the lower bin first; the plateau counts once,
    // at its first bin.
    const int bins[] = {0, 20, 150, 40, 81, 200};
    ASSERT_EQ(m.peakCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.peaks[i].bin, bins[i]) << i;
    EXPECT_NEAR(m.peaks[0].fromFundamentalDb, Db(4), 1e-12);
    EXPECT_NEAR(m.peaks[2].levelDb, Db(0.1), 1e-12);
    EXPECT_NEAR(m.peaks[2].fromFundamentalDb, -10, 1e-12);
    EXPECT_DOUBLE_EQ(m.peaks[2].frequencyHz, 150 * 19.53125);

    settings.peaks = 4;
    const Measurement shorter = MeasurePowers(p, settings);
    ASSERT_EQ(shorter.peakCount, 4);
    EXPECT_EQ(shorter.peaks[3].bin, 40);
}

TEST_F(HandMade, ASetFrequencyTakesTheNearestBinFoldedIntoTheFirstZone) {
    const struct {
        double hz;
        int bin;
    } cases[] = {
        {2930, 150},          // 150.016 bins: the spur, weaker than the strongest bin
        {10000 - 2930, 150},  // above fs/2: folded back
        {12930, 150},         // above fs: the same tone
        {5, 2},               // inside DC's lobe: the first bin outside it
    };
    for (const auto& c : cases) {
        settings.fundamentalHz = c.hz;
        const Measurement m = MeasurePowers(p, settings);
        EXPECT_EQ(m.fundamentalBin, c.bin) << c.hz;
    }
    settings.fundamentalHz = 2930;
    const Measurement m = MeasurePowers(p, settings);
    EXPECT_NEAR(m.fundamentalDb, Db(0.15), 1e-12);
    EXPECT_EQ(m.spurBin, 20);
    EXPECT_NEAR(m.sfdrDb, Db(0.15 / 1.5), 1e-12);
}

TEST(MeasureTest, HarmonicsFoldAndTakeOnlyBinsNoOtherComponentHolds) {
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> tone;  // bin, power
        int fundamental;
        int bins[HarmonicCount];
    } cases[] = {
        {"folded back from above fs/2", {{200, 1}}, 200, {112, 88, 224, 24, 176}},
        // 2 x 128 is fs/2, outside the frame but for its lobe's lower bins; 3 and 5 x 128
        // fall on the fundamental, 4 x 128 on DC, and 6 x 128 on harmonic 2.
        {"on the fundamental, DC and each other", {{128, 1}}, 128, {256, -1, -1, -1, -1}},
        // The lobe's centre is at bin 6.381: its multiples, not those of bin 6.
        {"between bins", {{5, 0.2}, {6, 1}, {7, 0.8}, {8, 0.1}}, 6, {13, 19, 26, 32, 38}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double p[256] = {};
        for (const auto& [bin, power] : c.tone) p[bin] = power;
        p[100] = 1e-6;
        MeasureSettings settings;
        settings.lobe = 2;
        const Measurement m = MeasurePowers(p, settings);
        ASSERT_EQ(m.fundamentalBin, c.fundamental);
        for (int h = 0; h < HarmonicCount; ++h)
            EXPECT_EQ(m.harmonicBin[h], c.bins[h]) << "harmonic " << h + 2;
    }
}

TEST(MeasureTest, AFrameGivesExactlyWhatItsBinPowersGive) {
    // Words up to full scale in both parts (re^2 + im^2 up to 2^31) and a spread of levels.
    std::int16_t frame[512];
    std::uint32_t state = 1;
    for (int i = 0; i < 512; ++i) {
        state = state * 1664525u + 1013904223u;
        frame[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) >> (i % 13));
    }
    frame[2 * 77] = frame[2 * 77 + 1] = -32768;
    double power[256];
    for (int k = 0; k < 256; ++k) power[k] = BinPower(frame[2 * k], frame[2 * k + 1]);
    for (int lobe : {1, 2, 6}) {
        MeasureSettings settings;
        settings.lobe = lobe;
        const Measurement a = MeasureFrame(frame, settings), b = MeasurePowers(power, settings);
        EXPECT_EQ(a.fundamentalBin, 77);
        EXPECT_EQ(a.fundamentalDb, b.fundamentalDb);
        EXPECT_EQ(a.snrDb, b.snrDb);
        EXPECT_EQ(a.thdDb, b.thdDb);
        EXPECT_EQ(a.sinadDb, b.sinadDb);
        EXPECT_EQ(a.sfdrDb, b.sfdrDb);
        EXPECT_EQ(a.spurBin, b.spurBin);
        ASSERT_EQ(a.peakCount, 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(a.peaks[i].levelDb, b.peaks[i].levelDb);
        EXPECT_EQ(a.peaks[0].bin, 77);
        EXPECT_EQ(a.peaks[0].levelDb, PowerDb(2.0));
    }
}

TEST(MeasureTest, NothingAwayFromDcGivesNoFigures) {
    std::int16_t frame[512] = {};
    frame[0] = 1000;  // DC only
    const Measurement m = MeasureFrame(frame, MeasureSettings{});
    EXPECT_EQ(m.fundamentalBin, -1);
    EXPECT_TRUE(std::isnan(m.snrDb) && std::isnan(m.thdDb) && std::isnan(m.sinadDb) &&
                std::isnan(m.sfdrDb) && std::isnan(m.enobBits));
    ASSERT_EQ(m.peakCount, 1);
    EXPECT_EQ(m.peaks[0].bin, 0);
    EXPECT_TRUE(std::isnan(m.peaks[0].fromFundamentalDb));

    const std::int16_t zero[512] = {};
    EXPECT_EQ(MeasureFrame(zero, MeasureSettings{}).peakCount, 0);
}

TEST(MeasureTest, APureToneHasNoNoiseAndNoSpur) {
    double p[256] = {};
    p[30] = 1;
    const Measurement m = MeasurePowers(p, MeasureSettings{});
    EXPECT_EQ(m.snrDb, INFINITY);
    EXPECT_EQ(m.sfdrDb, INFINITY);
    EXPECT_EQ(m.thdDb, -INFINITY);
}

// A full-scale sine of 1 V peak is 0.7071 V RMS: -3.01 dBV, and 10 mW into 50 ohms.
TEST(MeasureTest, LevelsInVolts) {
    const struct {
        LevelUnit unit;
        double volts, db;
    } cases[] = {
        {LevelUnit::Dbfs, 2.5, 0},           {LevelUnit::Dbv, 1, -3.0103}, {LevelUnit::Dbm, 1, 10},
        {LevelUnit::Dbv, std::sqrt(2.0), 0}, {LevelUnit::Dbm, 0.1, -10},
    };
    for (const auto& c : cases) EXPECT_NEAR(DbfsToUnit(c.unit, c.volts), c.db, 1e-4) << c.volts;
    EXPECT_NEAR(VoltsPerRootHz(-20, 1), 0.070711, 1e-6);
    EXPECT_NEAR(VoltsPerRootHz(-120, 2), 1.41421e-6, 1e-11);
}

}  // namespace
