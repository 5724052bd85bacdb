// SPDX-License-Identifier: MIT
#include "acquire/pass.h"

#include "board/board.h"
#include "board/bulk_path.h"
#include "dsp/testframe.h"

namespace {

// A block from address 0, in one scan through the bulk register where the detection found
// it, else word by word through USER1 (which has no answer of its own to give beyond the
// cable's delivery).
BulkAnswer WriteBlock(int mem, int count, const std::int16_t* words) {
    if (BulkPathInUse()) return BulkWriteBlock(mem, 0, count, words);
    return BoardWriteBlock(mem, 0, count, words) ? BulkAnswer::Moved : BulkAnswer::CableFailed;
}

BulkAnswer ReadBlock(int mem, int count, std::int16_t* words) {
    if (BulkPathInUse()) return BulkReadBlock(mem, 0, count, words);
    return BoardReadBlock(mem, 0, count, words) ? BulkAnswer::Moved : BulkAnswer::CableFailed;
}

// A block the design refused while busy is a transform that has not finished (one that
// never did, in the pass before); a failed cable says nothing of the board; any other
// block that did not move is a board that is gone.
PassOutcome NotMoved(BulkAnswer answer) {
    switch (answer) {
        case BulkAnswer::Busy:
            return PassOutcome::NotDone;
        case BulkAnswer::CableFailed:
            return PassOutcome::CableFailed;
        case BulkAnswer::Moved:
        case BulkAnswer::Lost:
            break;
    }
    return PassOutcome::NoAnswer;
}

}  // namespace

bool PassUsesBulkPath() {
    return BulkPathInUse();
}

PassOutcome WriteStartCoefficients(const CoefficientImage& image) {
    const BulkAnswer taken = WriteBlock(MEM_COEF, 1024, image.Words());
    return taken == BulkAnswer::Moved ? PassOutcome::Done : NotMoved(taken);
}

PassOutcome WriteWindowWhenDirty(const CoefficientImage& image, bool& windowDirty) {
    if (!windowDirty) return PassOutcome::Done;
    // Only a write that the cable delivered is in the board: one that failed half-way
    // stays due for the next pass that reaches it.
    const BulkAnswer taken = WriteBlock(MEM_COEF, 1024, image.Words());
    if (taken != BulkAnswer::Moved) return NotMoved(taken);
    windowDirty = false;
    return PassOutcome::Done;
}

PassOutcome RunBoardPass(const CoefficientImage& image, bool& windowDirty,
                         const std::int32_t (&bitReverse)[512], const PassSettings& settings,
                         PassFrames& frames) {
    if (const PassOutcome window = WriteWindowWhenDirty(image, windowDirty);
        window != PassOutcome::Done) {
        return window;
    }
    bool started = false;
    if (settings.inputSource != AdConverter) {
        MakeTestFrame(settings.inputSource, bitReverse, frames.testFrame, settings.frame);
        const BulkAnswer taken = WriteBlock(MEM_INPUT, 1024, frames.testFrame);
        if (taken != BulkAnswer::Moved) return NotMoved(taken);
        started = BoardStart(START_ON_INPUT);
    } else {
        started = BoardStart(RateCodeTable[settings.rateItem]);
    }
    if (!started) return PassOutcome::CableFailed;
    switch (BoardWaitDone()) {
        case WaitResult::Done:
            break;
        case WaitResult::StillBusy:
            return PassOutcome::NotDone;
        case WaitResult::NoAnswer:
            return PassOutcome::NoAnswer;
        case WaitResult::CableFailed:
            return PassOutcome::CableFailed;
    }
    const BulkAnswer read = ReadBlock(MEM_OUTPUT, 512, frames.resultFrame);
    return read == BulkAnswer::Moved ? PassOutcome::Done : NotMoved(read);
}
