// SPDX-License-Identifier: MIT
#include "session/session.h"

#include "port/port.h"

namespace {

// Puts together the start of a run. StartBoard opens the printer port or connects the given XVC
// cable, and only when that succeeds does it run DetectBoard on the cable in use. The Detected
// result is mapped one to one onto Outcome, together with the chain. The remaining functions are
// thin wrappers over the port and JTAG layers.
StartOutcome FromOpened(Opened opened) {
    // Called only for a failed open: anything other than NoPort becomes CableFailed.
    return {opened == Opened::NoPort ? Outcome::NoPort : Outcome::CableFailed};
}

}  // namespace

Opened OpenBoard(const BoardDescription& board) {
    OpenParallelPort(board.BaseToOpen());
    // The reset goes out before the check, as it always has: to a port that did not
    // open it is a no-op.
    TapReset();
    return IsParallelPortOpen() ? Opened::Yes : Opened::NoPort;
}

StartOutcome DetectOpenBoard() {
    const Detection detection = DetectBoard();
    switch (detection.outcome) {
        case Detected::Ready:
            return {Outcome::Found, detection.chain};
        case Detected::NotSupported:
            return {Outcome::NotSupported, detection.chain};
        case Detected::NothingAnswering:
            return {Outcome::NothingAnswering, detection.chain};
        case Detected::Blank:
            return {Outcome::Blank, detection.chain};
        case Detected::OtherDesign:
            return {Outcome::OtherDesign, detection.chain};
        case Detected::CableFailed:
            break;
    }
    // Detected::CableFailed, and any value outside the cases, reaches this shared return.
    return {Outcome::CableFailed, detection.chain};
}

StartOutcome StartBoard(const BoardDescription& board, XvcCable* cable) {
    // An XVC description with a null cable falls back to OpenBoard and the printer port.
    const Opened opened =
        board.UsesXvc() && cable != nullptr ? ConnectBoard(board, *cable) : OpenBoard(board);
    if (opened != Opened::Yes) return FromOpened(opened);
    return DetectOpenBoard();
}

StartOutcome DetectAfterReset() {
    TapReset();
    return DetectOpenBoard();
}

void SelectPortBase(std::uint16_t base) {
    SelectParallelPort(base);
}

void ResetBoardTap() {
    TapReset();
}

void ReleaseCable() {
    UseCable(nullptr);
}

void ClosePort() {
    ClosePortDriver();
}

void StopCableWaitsOn(bool (*stopRequested)()) {
    SetCableStopCheck(stopRequested);
}
