// SPDX-License-Identifier: MIT
#include "record/csv.h"

#include <charconv>
#include <cstring>

#include "dsp/power.h"

namespace {

char* PutText(char* at, const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(at, text, n);
    return at + n;
}

// The integers and doubles of a row fit in 24 characters each.
template <typename T>
char* PutNumber(char* at, T value) {
    return std::to_chars(at, at + 24, value).ptr;
}

}  // namespace

std::string CsvHeader(CsvColumns columns) {
    std::string header = "frame,bin,frequency_hz,re,im,db";
    if (columns.peak) header += ",peak_db";
    if (columns.average) header += ",average_db";
    return header + '\n';
}

std::size_t FormatCsvRow(char* out, const CsvRow& row, CsvColumns columns) {
    // bin x rate / 512 is exact in a double: a multiple of 1/512 below 2^17.
    const double frequency = static_cast<double>(row.bin) * row.sampleRate / 512.0;
    char* at = out;
    at = PutNumber(at, row.frame);
    *at++ = ',';
    at = PutNumber(at, row.bin);
    *at++ = ',';
    at = PutNumber(at, frequency);
    *at++ = ',';
    at = PutNumber(at, int{row.realWord});
    *at++ = ',';
    at = PutNumber(at, int{row.imagWord});
    *at++ = ',';
    at = PutNumber(at, PowerDb(BinPower(row.realWord, row.imagWord)));
    if (columns.peak) {
        *at++ = ',';
        at = PutNumber(at, row.peakDb);
    }
    if (columns.average) {
        *at++ = ',';
        at = PutNumber(at, row.averageDb);
    }
    at = PutText(at, "\n");
    return static_cast<std::size_t>(at - out);
}

CsvSink::CsvSink(std::int32_t sampleRate, CsvColumns columns)
    : sampleRate_(sampleRate), columns_(columns), rows_(256 * CsvRowCapacity) {}

bool CsvSink::WriteHeader() {
    const std::string header = CsvHeader(columns_);
    return target_.Write(header.data(), header.size());
}

bool CsvSink::WriteFrame(const SinkFrame& frame) {
    std::size_t length = 0;
    for (int k = 0; k < 256; ++k) {
        const CsvRow row{frame.number,
                         k,
                         sampleRate_,
                         frame.words[2 * k],
                         frame.words[2 * k + 1],
                         columns_.peak ? frame.peakDb[k] : 0.0,
                         columns_.average ? frame.averageDb[k] : 0.0};
        length += FormatCsvRow(rows_.data() + length, row, columns_);
    }
    return target_.Write(rows_.data(), length);
}
