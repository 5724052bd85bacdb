// SPDX-License-Identifier: MIT
// The cable a board description names, for a program that holds it for one run
// (lamero-capture): the printer port at the description's base (or its ppdev device), or
// the network cable. While it lives the trace is on when asked for; when it goes the
// printer-port cable is back in use, the port closed and the trace off.
#pragma once

#include <memory>
#include <string>

#include "session/board_description.h"
#include "session/session.h"

class XvcCable;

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
    // Why the network cable failed, in English with the system's reason.
    std::string FailureText() const;

  private:
    BoardDescription board_;
    std::unique_ptr<XvcCable> xvc_;
};
