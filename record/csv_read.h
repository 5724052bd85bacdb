// SPDX-License-Identifier: MIT
// Reading back one spectrum from a CSV file in the export format (record/csv.h): the
// first frame's 256 rows, its words and the level its power trace showed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct CsvSpectrum {
    std::int32_t sampleRate = 0;  // from the frequency column: bin 1 at rate / 512 Hz
    std::int16_t words[512] = {};
    // The level the power trace showed: the average_db column where the file has one,
    // else db. -inf for no power.
    double levelDb[256] = {};
    bool average = false;
};

// The file's header names its columns (frame, bin, frequency_hz, re, im, db, and
// optionally peak_db and average_db, in any order); the first 256 rows must be bins
// 0..255 of one frame. False with error (English) saying what is wrong and where.
bool ParseCsvSpectrum(std::string_view text, CsvSpectrum& spectrum, std::string& error);
bool ReadCsvSpectrum(const std::filesystem::path& path, CsvSpectrum& spectrum, std::string& error);
