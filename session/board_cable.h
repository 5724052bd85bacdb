// SPDX-License-Identifier: MIT
// The cable a board description names, for a program that holds it for one run
// (lamero-capture): the printer port at the description's base (or its ppdev device), the
// network cable or the FTDI cable. While it lives the trace is on when asked for; when it goes the
// printer-port cable is back in use, the port closed and the trace off.
#pragma once

#include <memory>
#include <string>

#include "session/board_description.h"
#include "session/held_cable.h"
#include "session/session.h"

class BoardCable {
  public:
    // trace: every port access, or every network message, on standard output.
    BoardCable(const BoardDescription& board, bool trace);
    ~BoardCable();
    BoardCable(const BoardCable&) = delete;
    BoardCable& operator=(const BoardCable&) = delete;

    // Opens the cable, makes it the cable in use and resets the TAP.
    Opened Open();
    // Open, then the detection when that opened.
    StartOutcome Start();
    // The network or USB cable; null for the printer port.
    const HeldCable* Held() const { return held_.get(); }

  private:
    BoardDescription board_;
    std::unique_ptr<HeldCable> held_;
};
