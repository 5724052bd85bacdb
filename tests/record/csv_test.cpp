// SPDX-License-Identifier: MIT
#include "record/csv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "dsp/power.h"
#include "tests/record/numpy.h"
#include "tests/record/temp_dir.h"

namespace {

// FormatCsvRow writes into a buffer of CsvRowCapacity and returns the length written.
std::string Row(const CsvRow& row, CsvColumns columns = {}) {
    char text[CsvRowCapacity];
    return std::string(text, FormatCsvRow(text, row, columns));
}

// peak_db and average_db are added only when switched on, and in that order.
TEST(CsvTest, HeaderNamesTheColumnsThatAreOn) {
    EXPECT_EQ(CsvHeader({}), "frame,bin,frequency_hz,re,im,db\n");
    EXPECT_EQ(CsvHeader({.peak = true}), "frame,bin,frequency_hz,re,im,db,peak_db\n");
    EXPECT_EQ(CsvHeader({.average = true}), "frame,bin,frequency_hz,re,im,db,average_db\n");
    EXPECT_EQ(CsvHeader({true, true}), "frame,bin,frequency_hz,re,im,db,peak_db,average_db\n");
}

// Frequency is bin times rate over 512 and the level comes from power over 2^30: bin 255 at 100000
// Hz gives 49804.6875, and two words of -32768 give power 2, 3.0103 dB.
TEST(CsvTest, RowsCarryTheRawWordsTheExactFrequencyAndTheLevel) {
    struct Case {
        const char* name;
        CsvRow row;
        CsvColumns columns;
        const char* text;
    };
    const Case cases[] = {
        {"no power is minus infinity", {0, 0, 10000, 0, 0, 0, 0}, {}, "0,0,0,0,0,-inf\n"},
        // 1 x 10000 / 512 = 19.53125 Hz; 32768^2 / 2^30 = 1, 0 dB.
        {"full scale", {7, 1, 10000, -32768, 0, 0, 0}, {}, "7,1,19.53125,-32768,0,0\n"},
        {"both words at the negative limit: power 2",
         {1, 255, 100000, -32768, -32768, 0, 0},
         {},
         "1,255,49804.6875,-32768,-32768,3.010299956639812\n"},
        // 128^2 + 0 = 2^14, 2^-16 of full power: -48.16... dB.
        {"extra columns in order",
         {3, 64, 1000, 128, 0, -12.5, -std::numeric_limits<double>::infinity()},
         {true, true},
         "3,64,125,128,0,-48.16479930623699,-12.5,-inf\n"},
        {"average alone",
         {2000000000000, 2, 5000, 1, -1, 0, -90.25},
         {.average = true},
         "2000000000000,2,19.53125,1,-1,-87.29869874255455,-90.25\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Row(c.row, c.columns), c.text) << c.name;
}

// The level text, minus its newline, parses back to exactly the double PowerDb returns, so
// formatting loses no precision.
TEST(CsvTest, TheLevelReadsBackToTheDoubleOfPowerDb) {
    for (const auto& [re, im] : {std::pair{1, 0}, {123, -4567}, {32767, 32767}, {-300, 7}}) {
        const std::string row =
            Row({0, 5, 10000, static_cast<std::int16_t>(re), static_cast<std::int16_t>(im), 0, 0});
        const std::string db = row.substr(row.rfind(',') + 1);
        double value = 0;
        std::from_chars(db.data(), db.data() + db.size() - 1, value);
        EXPECT_EQ(value,
                  PowerDb(BinPower(static_cast<std::int16_t>(re), static_cast<std::int16_t>(im))))
            << row;
    }
}

// Rows are held until Finish, so the file does not exist before it; two frames of 256 bins give
// 512 rows.
TEST(CsvTest, FramesGoToTheFileAfterTheHeaderAndReadBackInNumpy) {
    TempDir dir;
    CsvSink writer(20000, {.peak = true});
    ASSERT_TRUE(writer.OpenFile(dir / "frames.csv") && writer.Start());
    std::int16_t words[512];
    double peak[256];
    for (int n = 0; n < 2; ++n) {
        for (int k = 0; k < 256; ++k) {
            words[2 * k] = static_cast<std::int16_t>(100 * n + k);
            words[2 * k + 1] = 0;
            peak[k] = -k - n / 2.0;
        }
        ASSERT_TRUE(writer.Append({words, n, peak}));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "frames.csv"));
    ASSERT_TRUE(writer.Finish()) << writer.Error();

    std::istringstream lines(ReadAll(dir / "frames.csv"));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frame,bin,frequency_hz,re,im,db,peak_db");
    int rows = 0;
    while (std::getline(lines, line)) ++rows;
    EXPECT_EQ(rows, 512);

#if !defined(_WIN32)  // the host's NumPy cannot be started from a Windows build under Wine
    // Row 256 + 3 is frame 1, bin 3: re 103, 3 x 20000 / 512 = 117.1875 Hz and a peak of -3.5;
    // a[0, 5] comes from two zero words, so it is -inf.
    EXPECT_EQ(RunNumpy("a = np.loadtxt('" + (dir / "frames.csv").string() +
                       "', delimiter=',', skiprows=1); print(a.shape, a[256 + 3].tolist(), "
                       "np.isneginf(a[0, 5]))"),
              "(512, 7) [1.0, 3.0, 117.1875, 103.0, 0.0, -50.05225420509091, -3.5] True\n");
#endif
}

}  // namespace
