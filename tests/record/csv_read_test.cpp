// SPDX-License-Identifier: MIT
// One spectrum read back from CSV text of the export format, and the faults it refuses.
#include "record/csv_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dsp/power.h"
#include "record/csv.h"

namespace {

// A frame of the export format at rate, with the average column where average is on.
std::string ExportText(int rate, bool average, std::int16_t (&words)[512]) {
    // Each bin gets re = 100k - 9000 and im = -k (im 0 at bin 7), a peak of 1.5 and an average of
    // -20 - k, all in frame 3; FormatCsvRow returns how many characters it wrote.
    const CsvColumns columns{.peak = true, .average = average};
    std::string text = CsvHeader(columns);
    for (int k = 0; k < 256; ++k) {
        words[2 * k] = static_cast<std::int16_t>(k * 100 - 9000);
        words[2 * k + 1] = static_cast<std::int16_t>(k == 7 ? 0 : -k);
        char row[CsvRowCapacity];
        const CsvRow values{3, k, rate, words[2 * k], words[2 * k + 1], 1.5, -20.0 - k};
        text.append(row, FormatCsvRow(row, values, columns));
    }
    return text;
}

TEST(CsvReadTest, TheFirstFramesWordsLevelsAndRateComeBack) {
    for (const bool average : {false, true}) {
        std::int16_t words[512];
        // A row of frame 4 follows the complete frame; only the first frame must come back.
        const std::string text = ExportText(50000, average, words) + "4,0,0,1,1,0,0\n";
        CsvSpectrum spectrum;
        std::string error;
        ASSERT_TRUE(ParseCsvSpectrum(text, spectrum, error)) << error;
        EXPECT_EQ(spectrum.sampleRate, 50000);
        EXPECT_EQ(spectrum.average, average);
        for (int i = 0; i < 512; ++i) EXPECT_EQ(spectrum.words[i], words[i]) << i;
        for (int k = 0; k < 256; ++k) {
            // With the average column present the level is taken from it; without it, the level is
            // derived from the two words.
            const double db =
                average ? -20.0 - k : PowerDb(BinPower(words[2 * k], words[2 * k + 1]));
            EXPECT_EQ(spectrum.levelDb[k], db) << k;
        }
    }
}

TEST(CsvReadTest, AFaultyFileIsRefusedWithTheLineAtFault) {
    std::int16_t words[512];
    const std::string good = ExportText(10000, false, words);
    // Returns the offset where line n begins by skipping n - 1 newlines.
    const auto line = [&good](int n) {  // the start of line n (1 is the header)
        std::size_t at = 0;
        for (int i = 1; i < n; ++i) at = good.find('\n', at) + 1;
        return at;
    };
    std::string swapped = good;
    swapped.replace(line(5), good.find(',', line(5)) - line(5), "9");  // another frame's row
    std::string word = good;
    const std::size_t re = good.find(',', good.find(',', good.find(',', line(4)) + 1) + 1) + 1;
    word.replace(re, good.find(',', re) - re, "40000");
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "the file is empty"},
        {"frame,bin,re,im,db\n", "line 1: no frequency_hz column"},
        {good.substr(0, line(100)), "line 100: the frame ends after 98 of its 256 bins"},
        {swapped, "line 5: bin 3 of frame 3 expected"},
        {word, "line 4: a value out of range"},
        {good.substr(0, line(3)) + "0,1,x,0,0,0,0\n" + good.substr(line(4)),
         "line 3: a field is not a number"},
        {good.substr(0, line(3)) + "0,1,19.53125\n", "line 3: 3 fields where the header has 7"},
    };
    for (const auto& c : cases) {
        CsvSpectrum spectrum;
        std::string error;
        EXPECT_FALSE(ParseCsvSpectrum(c.text, spectrum, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
