// SPDX-License-Identifier: MIT
// A printer-port trace (--trace) made independent of the host's speed, so that two runs'
// traces compare line for line: the wait for the transform keeps only its last poll.
// Header-only, for the Windows test programs that compare lamero.exe's and
// lamero-capture.exe's traces with the Linux build's.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/jtag/tap_decoder.h"

namespace tracecheck {

inline std::vector<std::string> ReadLines(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The C runtime's text mode on Windows ends a line with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// One port access of the trace: "trace output addr 378 data 14".
struct Access {
    bool output = false, input = false;
    unsigned address = 0, data = 0;
};

inline Access Parse(const std::string& line) {
    Access a;
    char kind[8] = {};
    if (std::sscanf(line.c_str(), "trace %7s addr %x data %x", kind, &a.address, &a.data) == 3) {
        a.output = std::string(kind) == "output";
        a.input = std::string(kind) == "input";
    }
    return a;
}

// The printer-port cable: TCK and TMS on data-register bits 1 and 2, clocked in on TCK's
// rising edge. The run uses the port at 0x378.
constexpr unsigned DataRegister = 0x378;
constexpr unsigned TckBit = 0x02, TmsBit = 0x04;

// The trace cut where the TAP comes back to Run-Test/Idle after an update: one scan a
// piece, with the accesses that lead up to it.
struct Scan {
    std::size_t first = 0, count = 0;  // lines
    bool data = false;                 // went through Shift-DR
};

inline std::vector<Scan> Scans(const std::vector<std::string>& lines) {
    std::vector<Scan> scans;
    Scan scan;
    using tapdecode::State;
    State state = State::Reset;
    unsigned last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ++scan.count;
        const Access a = Parse(lines[i]);
        if (!a.output || a.address != DataRegister) continue;
        if ((a.data & TckBit) && !(last & TckBit)) {
            const State next = tapdecode::Next(state, (a.data & TmsBit) != 0);
            if (next == State::ShiftDr) scan.data = true;
            if (next == State::Idle && (state == State::UpdateDr || state == State::UpdateIr)) {
                scans.push_back(scan);
                scan = Scan{i + 1, 0, false};
            }
            state = next;
        }
        last = a.data;
    }
    if (scan.count != 0) scans.push_back(scan);
    return scans;
}

// The lines of a scan that are reads, and those that are writes.
inline std::vector<std::string> Lines(const std::vector<std::string>& lines, const Scan& scan,
                                      bool reads) {
    std::vector<std::string> picked;
    for (std::size_t k = scan.first; k < scan.first + scan.count; ++k)
        if (Parse(lines[k]).input == reads) picked.push_back(lines[k]);
    return picked;
}

// Reads of equal number that differ in at most one line: one status bit apart.
inline int ReadsApart(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return -1;
    int apart = 0;
    for (std::size_t k = 0; k < a.size(); ++k) apart += a[k] != b[k];
    return apart;
}

struct Normalised {
    std::vector<std::string> lines;
    int waits = 0;      // waits for the transform found
    int busyPolls = 0;  // status reads in them that saw the board busy
};

// The trace with the wait for the transform made independent of timing. The wait is the
// data scans between two instruction scans (USER1 selected, then the board read):
// the first shifts the command word that makes the next capture the status, each poll
// after it shifts the same writes and captures the status, busy or done, until done. How
// many polls read busy, and whether the first capture already saw the transform done,
// depends on how fast the host polls. Taken out: the polls before the last, which make
// the last one's writes and read the same status, one bit apart from its (busy);
// the first scan's reads are set to the last poll's when they differ in that one bit.
// Every other line stays, repeated scans elsewhere (a block of equal words) included.
inline Normalised Normalise(const std::vector<std::string>& lines) {
    const std::vector<Scan> scans = Scans(lines);
    Normalised n;
    const auto keep = [&](const Scan& scan) {
        n.lines.insert(n.lines.end(), lines.begin() + scan.first,
                       lines.begin() + scan.first + scan.count);
    };
    for (std::size_t i = 0; i < scans.size();) {
        if (!scans[i].data) {
            keep(scans[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < scans.size() && scans[end].data) ++end;
        const Scan& last = scans[end - 1];
        const auto lastWrites = Lines(lines, last, false);
        const auto lastReads = Lines(lines, last, true);
        const int firstApart = ReadsApart(Lines(lines, scans[i], true), lastReads);
        bool wait = end - i >= 2 && firstApart >= 0 && firstApart <= 1;
        int busy = 0;
        std::vector<std::string> busyReads;
        for (std::size_t k = i + 1; wait && k + 1 < end; ++k) {
            const auto reads = Lines(lines, scans[k], true);
            if (busyReads.empty()) busyReads = reads;
            wait = Lines(lines, scans[k], false) == lastWrites && reads == busyReads &&
                   ReadsApart(reads, lastReads) == 1;
            ++busy;
        }
        if (!wait) {
            for (std::size_t k = i; k < end; ++k) keep(scans[k]);
        } else {
            ++n.waits;
            const Scan& first = scans[i];
            std::size_t read = 0;
            for (std::size_t k = first.first; k < first.first + first.count; ++k) {
                if (!Parse(lines[k]).input) {
                    n.lines.push_back(lines[k]);
                } else {
                    busy += lines[k] != lastReads[read] ? 1 : 0;
                    n.lines.push_back(lastReads[read++]);
                }
            }
            n.busyPolls += busy;
            keep(last);
        }
        i = end;
    }
    return n;
}

// The first line where two traces part, or -1.
inline long long FirstDifference(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return static_cast<long long>(i);
    return a.size() == b.size() ? -1 : static_cast<long long>(common);
}

inline std::string Around(const std::vector<std::string>& lines, long long at) {
    std::ostringstream text;
    for (long long i = std::max(0LL, at - 3); i < std::min<long long>(lines.size(), at + 4); ++i)
        text << (i == at ? "  > " : "    ") << i + 1 << ": " << lines[i] << "\n";
    return text.str();
}

}  // namespace tracecheck
