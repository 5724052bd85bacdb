// SPDX-License-Identifier: MIT
// Writing result frames: one npy frame (1 KB of words) and one CSV frame (256 formatted
// rows) per iteration, into a file in the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

#include "record/csv.h"
#include "record/npy.h"

namespace {

void MakeFrame(std::int16_t (&frame)[512]) {
    std::uint32_t s = 1;
    for (auto& word : frame) {
        s = s * 1103515245u + 12345u;
        word = static_cast<std::int16_t>(s >> 16);
    }
}

std::filesystem::path BenchFile(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

void BM_NpyAppend(benchmark::State& state) {
    std::int16_t frame[512];
    MakeFrame(frame);
    NpySink writer;
    if (!writer.OpenFile(BenchFile("lamero-record-bench.npy")) || !writer.Start()) {
        state.SkipWithError(writer.Error().c_str());
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) writer.Append({frame, n++});
    writer.Abort();
}
BENCHMARK(BM_NpyAppend)->Unit(benchmark::kMicrosecond);

void BM_CsvAppendFrame(benchmark::State& state) {
    std::int16_t frame[512];
    MakeFrame(frame);
    CsvSink writer(100000);
    if (!writer.OpenFile(BenchFile("lamero-record-bench.csv")) || !writer.Start()) {
        state.SkipWithError(writer.Error().c_str());
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) writer.Append({frame, n++});
    writer.Abort();
}
BENCHMARK(BM_CsvAppendFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
