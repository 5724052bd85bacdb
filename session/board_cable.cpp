// SPDX-License-Identifier: MIT
#include "session/board_cable.h"

#include "port/port.h"

BoardCable::BoardCable(const BoardDescription& board, bool trace) : board_(board) {
    if (board.HoldsCable()) held_ = std::make_unique<HeldCable>(board, trace);
    // The trace echoes on standard output, which then carries nothing else.
    if (trace) SetPortTrace(true);
}

BoardCable::~BoardCable() {
    // The cable out of use and the port closed before the board goes away.
    held_.reset();
    UseCable(nullptr);
    ClosePortDriver();
    SetPortTrace(false);
}

Opened BoardCable::Open() {
    return held_ != nullptr ? held_->Open() : OpenBoard(board_);
}

StartOutcome BoardCable::Start() {
    const Opened opened = Open();
    if (opened != Opened::Yes)
        return {opened == Opened::NoPort ? Outcome::NoPort : Outcome::CableFailed};
    return DetectOpenBoard();
}
