// Result frames as CSV text: one header line, then one row per bin per frame with the
// frame number, the bin, its centre frequency in Hz, the raw Q15 words and the level in
// dB, and where asked the held peak and the average in dB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "record/staged_file.h"

// The optional columns, after the level.
struct CsvColumns {
    bool peak = false;
    bool average = false;
};

// "frame,bin,frequency_hz,re,im,db", then ",peak_db" and ",average_db" where on.
std::string CsvHeader(CsvColumns columns);

// Room for the longest row.
inline constexpr std::size_t CsvRowCapacity = 160;

// The values of one row; peakDb and averageDb are read only where their column is on.
struct CsvRow {
    std::int64_t frame;
    int bin;
    std::int32_t sampleRate;
    std::int16_t realWord;
    std::int16_t imagWord;
    double peakDb;
    double averageDb;
};

// Writes one row with its newline into out (CsvRowCapacity bytes) and returns its
// length. The frequency is bin x sampleRate / 512, the dB value PowerDb of the bin;
// numbers are the shortest text that reads back to the same double, "-inf" for no power.
std::size_t FormatCsvRow(char* out, const CsvRow& row, CsvColumns columns);

class CsvWriter {
  public:
    // Starts the temporary file with the header line.
    bool Open(const std::filesystem::path& target, CsvColumns columns);
    // Appends the 256 rows of a result frame; peakDb and averageDb (256 values each)
    // are needed where their column is on.
    bool AppendFrame(std::int64_t frame, std::int32_t sampleRate, const std::int16_t (&words)[512],
                     const double* peakDb = nullptr, const double* averageDb = nullptr);
    // Renames the finished file to the target.
    bool Finish() { return file_.Commit(); }
    // Removes the temporary file; the target is left as it was.
    void Abort() { file_.Discard(); }

    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& Error() const { return file_.Error(); }

  private:
    StagedFile file_;
    CsvColumns columns_;
};
