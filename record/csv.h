// SPDX-License-Identifier: MIT
// Result frames as CSV text: one header line, then one row per bin per frame with the
// frame number, the bin, its centre frequency in Hz, the raw Q15 words and the level in
// dB, and where asked the held peak and the average in dB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/frame_sink.h"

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

// The header line, then 256 rows per frame; a frame's peakDb and averageDb are needed
// where their column is on. sampleRate gives the frequencies.
class CsvSink final : public FrameSink {
  public:
    explicit CsvSink(std::int32_t sampleRate, CsvColumns columns = {});

  private:
    bool WriteHeader() override;
    bool WriteFrame(const SinkFrame& frame) override;

    std::int32_t sampleRate_;
    CsvColumns columns_;
    std::vector<char> rows_;  // one frame's rows, written at once
};
