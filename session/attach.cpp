// SPDX-License-Identifier: MIT
#include "session/attach.h"

#include "port/port.h"

BoardAttachment::BoardAttachment(const BoardDescription& board, SimulatedClock& clock) {
    if (board.simulate) {
        board_ = sim::MakeBoard(board.model, clock, SimulatedBoardBase);
        // The port's read and write hooks reach the board through this pointer, so it is set
        // before the port is attached to them.
        sim::SetAttachedBoard(board_.get());
        AttachSimulatedPort(sim::AttachedRead, sim::AttachedWrite);
    }
    SetPortDevice(board.parport.c_str());
}

BoardAttachment::~BoardAttachment() {
    if (board_ == nullptr) return;
    // Undone in reverse: the port stops calling in before the board pointer is cleared, then
    // board_ destroys the board.
    AttachSimulatedPort(nullptr, nullptr);
    sim::SetAttachedBoard(nullptr);
}

// clock_ is declared before attachment_, so it is constructed before the attachment's board takes
// it.
ProgramBoard::ProgramBoard(const BoardDescription& board, bool trace) : attachment_(board, clock_) {
    if (trace) SetPortTrace(true);
}

ProgramBoard::~ProgramBoard() {
    SetPortTrace(false);
}
