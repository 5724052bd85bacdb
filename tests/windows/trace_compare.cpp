// SPDX-License-Identifier: MIT
// Compares two printer-port traces once the wait for the transform is made independent
// of the host's speed. The second trace was taken at a card's base: its data, status and
// control registers are read as the first trace's at 0x378 to 0x37A.
// Arguments: FIRST.trace SECOND.trace SECOND_BASE (hex). Exit 0 when they match.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/win32/trace_normalise.h"

namespace {

std::wstring Wide(const char* text) {
    return std::wstring(text, text + std::string(text).size());
}

// The accesses to base .. base + 2 moved to the classic base; other lines kept.
std::vector<std::string> AtClassicBase(std::vector<std::string> lines, unsigned base) {
    using tracecheck::DataRegister;
    for (std::string& line : lines) {
        const tracecheck::Access a = tracecheck::Parse(line);
        if ((!a.input && !a.output) || a.address < base || a.address > base + 2) continue;
        char moved[64];
        std::snprintf(moved, sizeof moved, "trace %s addr %x data %x", a.input ? "input" : "output",
                      a.address - base + DataRegister, a.data);
        line = moved;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: trace_compare FIRST.trace SECOND.trace SECOND_BASE\n");
        return 2;
    }
    const std::vector<std::string> firstLines = tracecheck::ReadLines(Wide(argv[1]));
    const std::vector<std::string> secondLines =
        AtClassicBase(tracecheck::ReadLines(Wide(argv[2])),
                      static_cast<unsigned>(std::strtoul(argv[3], nullptr, 16)));
    if (firstLines.empty() || secondLines.empty()) {
        std::fprintf(stderr, "trace_compare: an empty or missing trace (%zu and %zu lines)\n",
                     firstLines.size(), secondLines.size());
        return 1;
    }
    const tracecheck::Normalised first = tracecheck::Normalise(firstLines);
    const tracecheck::Normalised second = tracecheck::Normalise(secondLines);
    const long long at = tracecheck::FirstDifference(first.lines, second.lines);
    if (at >= 0) {
        std::fprintf(stderr, "the traces part at line %lld of %zu and %zu:\n%s---\n%s", at + 1,
                     first.lines.size(), second.lines.size(),
                     tracecheck::Around(first.lines, at).c_str(),
                     tracecheck::Around(second.lines, at).c_str());
        return 1;
    }
    std::printf("%zu lines the same, %d waits for the transform (%d and %d busy polls)\n",
                first.lines.size(), first.waits, first.busyPolls, second.busyPolls);
    return first.waits > 0 ? 0 : 1;
}
