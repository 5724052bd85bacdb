// SPDX-License-Identifier: MIT
// The start of a run, the same for every front end: open the board a description names,
// reset the TAP, identify the chain, and say how it went as a value.
#pragma once

#include "board/detect.h"
#include "jtag/jtag.h"
#include "jtag/xvc_cable.h"
#include "session/board_description.h"

enum class Outcome {
    Found,             // the FFT design answers; chain says whether the XCF is there
    NotSupported,      // a device that is neither the FPGA nor the XCF is on the chain
    NothingAnswering,  // no device answers: wiring or power
    Blank,             // the FPGA is not configured
    OtherDesign,       // the FPGA runs a design other than the FFT
    NoPort,            // no printer port could be opened
    CableFailed,       // the network cable failed; its own failure text says why
};

struct StartOutcome {
    Outcome outcome;
    BoardChain chain = BoardChain::Unknown;  // known also when a later step failed
};

enum class Opened { Yes, NoPort, CableFailed };

// The printer port at board.BaseToOpen() (the simulated board or the ppdev device when they
// are attached), then a TAP reset. NoPort when no back-end could be opened.
Opened OpenBoard(const BoardDescription& board);

// Connects an XVC cable (XvcCable, or a connection built around one) to the server the
// description names, makes it the cable in use and resets the TAP.
template <typename XvcLink>
Opened ConnectBoard(const BoardDescription& board, XvcLink& cable) {
    if (cable.Open(board.xvcHost, board.xvcPort) != XvcFailure::None) return Opened::CableFailed;
    UseCable(&cable);
    TapReset();
    return Opened::Yes;
}

// The detection on the cable in use.
StartOutcome DetectOpenBoard();
// The TAP reset on the cable in use, then the detection.
StartOutcome DetectAfterReset();

// The printer port the port group shows from here on (its data and status registers).
void SelectPortBase(std::uint16_t base);
// The TAP reset on the cable in use: a new start on a cable that stays open.
void ResetBoardTap();
// The printer-port cable in use again: the network cable of a run is given back.
void ReleaseCable();
// The port back-end closed until the next start.
void ClosePort();
// A stop request (Ctrl-C) that ends a network cable's waits at once: the cable then
// fails as interrupted. Null: never.
void StopCableWaitsOn(bool (*stopRequested)());

// OpenBoard (or ConnectBoard with cable when the description names an XVC cable), then
// the detection when that opened.
StartOutcome StartBoard(const BoardDescription& board, XvcCable* cable);
