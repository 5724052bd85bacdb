// SPDX-License-Identifier: MIT
// lamero-capture run in this process against the simulated board: the port, JTAG and
// board modules at their program-start state, no stop requested, the board's stepped
// clock, a fresh folder per test and the program's standard output and error as
// temporary files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/stop.h"
#include "sim/sim.h"
#include "tests/board/board_reset.h"
#include "tests/board/stepped_now.h"
#include "tests/record/temp_dir.h"

// The whole of a temporary stream the program wrote.
inline std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    return text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CaptureTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetBoardStackForTest();
        ClearCaptureStop();
        simclock::Stepped = &clock_;
        out_ = std::tmpfile();
        err_ = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(out_);
        std::fclose(err_);
        ResetBoardStackForTest();
        ClearCaptureStop();
        simclock::Stepped = nullptr;
    }

    // lamero-capture with these arguments, which must parse as a run.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "lamero-capture");
        CaptureOptions options;
        std::string text;
        EXPECT_EQ(ParseCaptureOptions(args, options, text), CaptureCommand::Run) << text;
        return RunCapture(options, {out_, err_, false}, clock_);
    }

    sim::SteppedClock clock_;
    TempDir folder_;
    const std::filesystem::path& dir_ = folder_.Path();
    std::FILE* out_ = nullptr;
    std::FILE* err_ = nullptr;
};
