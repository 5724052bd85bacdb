// SPDX-License-Identifier: MIT
#include "acquire/pass.h"

#include "board/board.h"
#include "board/bulk_path.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"

namespace {

// A block from address 0, in one scan through the bulk register where the detection found
// it, else word by word through USER1 (which has no answer of its own to give).
BulkAnswer WriteBlock(int mem, int count, const std::int16_t* words) {
    if (BulkPathInUse()) return BulkWriteBlock(mem, 0, count, words);
    BoardWriteBlock(mem, 0, count, words);
    return BulkAnswer::Moved;
}

BulkAnswer ReadBlock(int mem, int count, std::int16_t* words) {
    if (BulkPathInUse()) return BulkReadBlock(mem, 0, count, words);
    BoardReadBlock(mem, 0, count, words);
    return BulkAnswer::Moved;
}

// A block the design refused while busy is a transform that has not finished (one that
// never did, in the pass before); any other block that did not move is a board that is gone.
PassOutcome NotMoved(BulkAnswer answer) {
    return answer == BulkAnswer::Busy ? PassOutcome::NotDone : PassOutcome::NoAnswer;
}

}  // namespace

bool PassUsesBulkPath() {
    return BulkPathInUse();
}

bool WriteStartCoefficients(const CoefficientImage& image) {
    BoardWriteBlock(MEM_COEF, 0, 1024, image.Words());
    return DeliverCaptures();
}

PassOutcome WriteWindowWhenDirty(const CoefficientImage& image, bool& windowDirty) {
    if (!windowDirty) return PassOutcome::Done;
    const BulkAnswer taken = WriteBlock(MEM_COEF, 1024, image.Words());
    // A network cable that failed on the way delivered zeros, not the board's words: it
    // has nothing to say about the board, so it is asked before the block's own answer.
    // Only a write that the cable delivered is in the board: one that failed half-way
    // stays due for the next pass that reaches it.
    if (!DeliverCaptures()) return PassOutcome::CableFailed;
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
    if (settings.inputSource != AdConverter) {
        MakeTestFrame(settings.inputSource, bitReverse, frames.testFrame, settings.frame);
        const BulkAnswer taken = WriteBlock(MEM_INPUT, 1024, frames.testFrame);
        if (taken != BulkAnswer::Moved) {
            return DeliverCaptures() ? NotMoved(taken) : PassOutcome::CableFailed;
        }
        BoardStart(START_ON_INPUT);
    } else {
        BoardStart(RateCodeTable[settings.rateItem]);
    }
    const WaitResult wait = BoardWaitDone();
    if (!DeliverCaptures()) return PassOutcome::CableFailed;
    if (wait == WaitResult::StillBusy) return PassOutcome::NotDone;
    if (wait == WaitResult::NoAnswer) return PassOutcome::NoAnswer;
    const BulkAnswer read = ReadBlock(MEM_OUTPUT, 512, frames.resultFrame);
    if (!DeliverCaptures()) return PassOutcome::CableFailed;
    if (read != BulkAnswer::Moved) return NotMoved(read);
    return PassOutcome::Done;
}
