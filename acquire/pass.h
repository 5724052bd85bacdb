// SPDX-License-Identifier: MIT
// One pass of the acquisition: one transform on the board and its result frame. The
// window runs it between its message processing; lamero-capture runs it into a file.
#pragma once

#include <cstdint>

#include "dsp/tables.h"

// Sampling frequency in Hz by item of the sampling-frequency group.
inline constexpr std::int32_t SampleRateTable[7] = {1000, 2000, 5000, 10000, 20000, 50000, 100000};
// A/D rate code by item of the sampling-frequency group: 100000 / rate - 1.
inline constexpr std::int32_t RateCodeTable[7] = {99, 49, 19, 9, 4, 1, 0};

enum class PassOutcome {
    Done,         // resultFrame holds the transform's result
    NotDone,      // the design never reported the transform done within the bound, or
                  // refused a bulk block for being busy still (a transform that never ended)
    NoAnswer,     // the board has gone: the wait read no signature (nothing was read), or
                  // a bulk block was refused without the design's busy answer, or cut
    CableFailed,  // the cable failed on the way: resultFrame is not the board's
};

// What one pass reads; the selections are read afresh by the caller for every pass.
struct PassSettings {
    int inputSource;     // InputSource: AdConverter or a test waveform
    int rateItem;        // item of the sampling-frequency group, for an A/D pass
    std::int32_t frame;  // the run's frame number, which a test waveform follows
};

// The frames of one run, owned by its caller: set up once, no allocation per pass.
struct PassFrames {
    std::int16_t testFrame[1024] = {};
    std::int16_t resultFrame[512] = {};
};

// True when the detection of this Start found the design's bulk register: the passes then
// move their blocks through it, one scan a block, instead of one USER1 scan a word.
bool PassUsesBulkPath();

// The coefficient image written at the start of a run, the way the passes write it (in
// one scan through the bulk register where the detection found it): Done once the board
// has it, else what a pass would end with (NotDone for a design still busy).
PassOutcome WriteStartCoefficients(const CoefficientImage& image);

// The coefficient image when windowDirty, as a pass writes it (cleared once the cable has
// delivered it); Done when nothing failed.
PassOutcome WriteWindowWhenDirty(const CoefficientImage& image, bool& windowDirty);

// The coefficient image when windowDirty (cleared once the cable has delivered it, so a
// write that failed stays due); for a test waveform the frame
// built, written to MEM_INPUT and transformed, for the A/D converter a transform at the
// rate code; the bounded wait; the result read from MEM_OUTPUT.
PassOutcome RunBoardPass(const CoefficientImage& image, bool& windowDirty,
                         const std::int32_t (&bitReverse)[512], const PassSettings& settings,
                         PassFrames& frames);
