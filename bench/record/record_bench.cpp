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
    NpyWriter writer;
    if (!writer.Open(BenchFile("lamero-record-bench.npy"))) {
        state.SkipWithError(writer.Error().c_str());
        return;
    }
    for (auto _ : state) writer.Append(frame);
    writer.Abort();
}
BENCHMARK(BM_NpyAppend)->Unit(benchmark::kMicrosecond);

void BM_CsvAppendFrame(benchmark::State& state) {
    std::int16_t frame[512];
    MakeFrame(frame);
    CsvWriter writer;
    if (!writer.Open(BenchFile("lamero-record-bench.csv"), {})) {
        state.SkipWithError(writer.Error().c_str());
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) writer.AppendFrame(n++, 100000, frame);
    writer.Abort();
}
BENCHMARK(BM_CsvAppendFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
