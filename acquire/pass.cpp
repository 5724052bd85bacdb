#include "acquire/pass.h"

#include "board/board.h"
#include "dsp/testframe.h"
#include "jtag/jtag.h"

PassOutcome RunBoardPass(const CoefficientImage& image, bool& windowDirty,
                         const std::int32_t (&bitReverse)[512], const PassSettings& settings,
                         PassFrames& frames) {
    if (windowDirty) {
        BoardWriteBlock(MEM_COEF, 0, 1024, image.Words());
        // Only a write that the cable delivered is in the board: one that failed half-way
        // stays due for the next pass that reaches it.
        if (!DeliverCaptures()) return PassOutcome::CableFailed;
        windowDirty = false;
    }
    if (settings.inputSource != AdConverter) {
        MakeTestFrame(settings.inputSource, bitReverse, frames.testFrame, settings.frame);
        BoardWriteBlock(MEM_INPUT, 0, 1024, frames.testFrame);
        BoardStart(START_ON_INPUT);
    } else {
        BoardStart(RateCodeTable[settings.rateItem]);
    }
    const WaitResult wait = BoardWaitDone();
    // A network cable that failed on the way delivered zeros, not the board's words: it
    // has nothing to say about the board.
    if (!DeliverCaptures()) return PassOutcome::CableFailed;
    if (wait == WaitResult::StillBusy) return PassOutcome::NotDone;
    if (wait == WaitResult::NoAnswer) return PassOutcome::NoAnswer;
    BoardReadBlock(MEM_OUTPUT, 0, 512, frames.resultFrame);
    if (!DeliverCaptures()) return PassOutcome::CableFailed;
    return PassOutcome::Done;
}
