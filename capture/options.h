// SPDX-License-Identifier: MIT
// lamero-capture's command line. No toolkit: the program also builds where there is none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/board_description.h"

enum class FrameFormat { Csv, Npy, Raw };

// The board: --simulate, --cable, --parport and --port.
struct CaptureOptions : BoardDescription {
    int inputSource = 0;      // InputSource
    int rateItem = 3;         // item of the sampling-frequency table: 10 kHz
    int windowKind = 1;       // WindowKind: Hanning, as the window starts
    std::int64_t frames = 1;  // frames to take, when seconds is 0
    double seconds = 0;       // take frames for this long instead of counting
    FrameFormat format = FrameFormat::Csv;
    std::string output;           // the file to write; empty: standard output
    bool measure = false;         // the converter figures of each frame and their summary
    double measureHz = 0;         // the fundamental's frequency; 0: the strongest bin
    std::string measureOut;       // each frame's figures as JSON lines; empty: none
    double fullScaleVolts = 1.0;  // the converter's full scale, peak volts
    double bandLowHz = -1, bandHighHz = -1;  // --band: the span of the band power; -1: none
    int levelUnit = -1;  // --unit: a LevelUnit the JSON lines add levels in; -1: none
    // --configure FILE.bit loads the FPGA, --flash FILE.bit writes the XCF flash (and loads
    // the FPGA from it), before the detection. Frames are then taken only when --frames,
    // --seconds or -o asks for them.
    std::string bitFile;
    bool flash = false;
    bool takeFrames = true;
    // A board that streams the A/D converter (board/bulk.h) sends every frame with its
    // sequence number; --gapless makes a dropped one a failure.
    bool gapless = false;
    bool trace = false;  // every port access (or XVC message) on standard output, as the
                         // window's --trace; the frames then go to the file of -o
};

enum class CaptureCommand {
    Run,         // take the frames
    Exit,        // help or version: print the text on standard output, exit 0
    ListCables,  // --list-cables: list the attached FTDI devices
    Error,       // usage error: print the text on standard error, exit 2
};

// arguments[0] is the program name.
CaptureCommand ParseCaptureOptions(const std::vector<std::string>& arguments,
                                   CaptureOptions& options, std::string& text);
