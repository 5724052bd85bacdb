// SPDX-License-Identifier: MIT
#include "record/csv_read.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t comma = line.find(',', at);
        fields.push_back(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos) return fields;
        at = comma + 1;
    }
}

template <typename T>
bool Parse(std::string_view field, T& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc{} && end == field.data() + field.size();
}

}  // namespace

bool ParseCsvSpectrum(std::string_view text, CsvSpectrum& spectrum, std::string& error) {
    std::size_t at = 0;
    const auto nextLine = [&](std::string_view& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line)) {
        error = "the file is empty";
        return false;
    }
    enum { Frame, Bin, Frequency, Re, Im, Db, Average, ColumnCount };
    const char* names[ColumnCount] = {"frame", "bin", "frequency_hz", "re",
                                      "im",    "db",  "average_db"};
    int column[ColumnCount] = {-1, -1, -1, -1, -1, -1, -1};
    const std::vector<std::string_view> header = Fields(line);
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        for (int c = 0; c < ColumnCount; ++c) {
            if (header[i] == names[c]) column[c] = i;
        }
    }
    for (int c = 0; c < Average; ++c) {
        if (column[c] < 0) {
            error = std::string("line 1: no ") + names[c] + " column";
            return false;
        }
    }
    spectrum.average = column[Average] >= 0;
    std::int64_t firstFrame = 0;
    double binOneHz = 0;
    for (int k = 0; k < 256; ++k) {
        const std::string where = "line " + std::to_string(k + 2) + ": ";
        if (!nextLine(line)) {
            error = where + "the frame ends after " + std::to_string(k) + " of its 256 bins";
            return false;
        }
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() != header.size()) {
            error = where + std::to_string(fields.size()) + " fields where the header has " +
                    std::to_string(header.size());
            return false;
        }
        std::int64_t frame = 0;
        int bin = -1, re = 0, im = 0;
        double hz = 0, db = 0;
        const int levelColumn = column[spectrum.average ? Average : Db];
        if (!Parse(fields[column[Frame]], frame) || !Parse(fields[column[Bin]], bin) ||
            !Parse(fields[column[Frequency]], hz) || !Parse(fields[column[Re]], re) ||
            !Parse(fields[column[Im]], im) || !Parse(fields[levelColumn], db)) {
            error = where + "a field is not a number";
            return false;
        }
        if (k == 0) firstFrame = frame;
        if (frame != firstFrame || bin != k) {
            error = where + "bin " + std::to_string(k) + " of frame " + std::to_string(firstFrame) +
                    " expected";
            return false;
        }
        if (re < -32768 || re > 32767 || im < -32768 || im > 32767 || std::isnan(db) ||
            db == INFINITY) {
            error = where + "a value out of range";
            return false;
        }
        if (k == 1) binOneHz = hz;
        spectrum.words[2 * k] = static_cast<std::int16_t>(re);
        spectrum.words[2 * k + 1] = static_cast<std::int16_t>(im);
        spectrum.levelDb[k] = db;
    }
    const double rate = binOneHz * 512;
    if (!(rate >= 1) || rate > 1e9 || rate != std::floor(rate)) {
        error = "line 3: the frequency of bin 1 gives no sampling rate";
        return false;
    }
    spectrum.sampleRate = static_cast<std::int32_t>(rate);
    return true;
}

bool ReadCsvSpectrum(const std::filesystem::path& path, CsvSpectrum& spectrum, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        error = "cannot read the file";
        return false;
    }
    return ParseCsvSpectrum(text.str(), spectrum, error);
}
