// SPDX-License-Identifier: MIT
#include "session/board_cable.h"

#include "jtag/xvc_cable.h"
#include "port/port.h"

BoardCable::BoardCable(const BoardDescription& board, bool trace) : board_(board) {
    if (board.UsesXvc()) xvc_ = std::make_unique<XvcCable>(trace);
    // The trace echoes on standard output, which then carries nothing else.
    if (trace) SetPortTrace(true);
}

BoardCable::~BoardCable() {
    // The cable out of use and the port closed before the board goes away.
    UseCable(nullptr);
    ClosePortDriver();
    SetPortTrace(false);
}

Opened BoardCable::Open() {
    return xvc_ != nullptr ? ConnectBoard(board_, *xvc_) : OpenBoard(board_);
}

StartOutcome BoardCable::Start() {
    return StartBoard(board_, xvc_.get());
}

std::string BoardCable::FailureText() const {
    return xvc_ != nullptr ? xvc_->FailureText() : "the cable failed";
}
