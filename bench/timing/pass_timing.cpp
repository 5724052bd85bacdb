// SPDX-License-Identifier: MIT
// The pass below the window, timed without Google Benchmark (which Debian has for no
// mingw target): passes per second of RunBoardPass on the simulated board with its
// instant clock, sine source, so that the same program compares Wine with Linux.
//   lamero-pass-timing [SECONDS]   (default 3)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "acquire/pass.h"
#include "dsp/tables.h"
#include "session/attach.h"
#include "session/session.h"
#include "sim/sim.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    sim::InstantClock clock;
    BoardDescription board;
    board.simulate = true;
    board.model = std::string(sim::DefaultModel);
    const BoardAttachment attachment(board, clock);
    const StartOutcome start = StartBoard(board, nullptr);
    if (start.outcome != Outcome::Found) {
        std::fputs("lamero-pass-timing: the simulated board was not found\n", stderr);
        return 1;
    }
    static std::int32_t bitReverse[512];
    static CoefficientImage image;
    bool windowDirty = false;
    MakeRunTables(1, bitReverse, image, windowDirty);
    static PassFrames frames;
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration<double>(seconds);
    std::int32_t passes = 0;
    while (Clock::now() < end) {
        const PassSettings settings{1, 3, passes};
        if (RunBoardPass(image, windowDirty, bitReverse, settings, frames) != PassOutcome::Done) {
            std::fputs("lamero-pass-timing: a pass failed\n", stderr);
            return 1;
        }
        ++passes;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("%d passes in %.2f s: %.0f passes/s\n", passes, elapsed, passes / elapsed);
    return 0;
}
