// SPDX-License-Identifier: MIT
#include "acquire/stream.h"

#include <algorithm>

#include "board/board.h"
#include "board/bulk.h"
#include "dsp/testframe.h"

bool PassCanStream(int inputSource) {
    return inputSource == AdConverter && RingPathInUse();
}

PassOutcome FrameStream::Start(const CoefficientImage& image, bool& windowDirty, int rateItem,
                               int windowTag) {
    scan_ = RingScan{};
    want_ = 0;
    nextSeq_ = 0;
    missing_ = 0;
    lastFrameNs_ = BoardNowNs();
    if (const PassOutcome window = WriteWindowWhenDirty(image, windowDirty);
        window != PassOutcome::Done) {
        return window;
    }
    return BoardCommand(
               static_cast<std::int32_t>(StreamStartWord(RateCodeTable[rateItem], windowTag)))
               ? PassOutcome::Done
               : PassOutcome::CableFailed;
}

PassOutcome FrameStream::Next() {
    const BulkAnswer read = ReadRing(want_, scan_);
    if (read == BulkAnswer::CableFailed) return PassOutcome::CableFailed;
    if (read != BulkAnswer::Moved) return PassOutcome::NoAnswer;
    if (!scan_.streaming && scan_.readable == 0) return PassOutcome::NotDone;
    const std::int64_t now = BoardNowNs();
    if (scan_.frames > 0) {
        lastFrameNs_ = now;
    } else if (now - lastFrameNs_ >= BoardWaitBoundNs) {
        return PassOutcome::NotDone;
    }
    for (int i = 0; i < scan_.frames; ++i) {
        missing_ += scan_.seq[i] - nextSeq_;
        nextSeq_ = std::int64_t{scan_.seq[i]} + 1;
    }
    // The frames left in the ring are readable at the next scan; with none left, a scan
    // of the state alone waits for the next one, so that no scan shifts empty frames.
    want_ = std::min(RING_FRAMES, scan_.readable - scan_.frames);
    return PassOutcome::Done;
}

void FrameStream::Stop() {
    BoardCommand(static_cast<std::int32_t>(STREAM_STOP_WORD));
}
