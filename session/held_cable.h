// SPDX-License-Identifier: MIT
// The cable a run holds from its Start to its end, network or USB: the XVC connection or
// the FTDI cable a board description names. Between runs it is closed, so that other tools
// can use the server or the device.
#pragma once

#include <memory>
#include <string>

#include "jtag/ftdi_transport.h"
#include "jtag/mpsse_cable.h"
#include "jtag/xvc_cable.h"
#include "session/board_description.h"
#include "session/session.h"
#include "session/xvc_connection.h"

class HeldCable {
  public:
    // board must name a held cable (HoldsCable). trace: XVC messages on standard output.
    HeldCable(const BoardDescription& board, bool trace);
    // Closed, and the printer-port cable in use again.
    ~HeldCable();
    HeldCable(const HeldCable&) = delete;
    HeldCable& operator=(const HeldCable&) = delete;

    // Opens the cable anew (closing it first), makes it the cable in use and resets the TAP.
    Opened Open();

    bool IsFtdi() const { return ftdi_ != nullptr; }
    bool Failed() const;
    // Why it failed, by kind: an XVC failure when !IsFtdi(), else an FTDI one.
    XvcFailure XvcFailureKind() const;
    FtdiFailure FtdiFailureKind() const;
    // The cable's own words on what failed, with the system's reason.
    const std::string& FailureText() const;
    // The XVC connection, whose server may drop an idle client; null for an FTDI cable.
    XvcConnection* Xvc() { return xvc_.get(); }

    // Set once the failure's box has been shown, so that a run nested in another on this
    // cable and the run around it show it once.
    bool failureShown = false;

  private:
    BoardDescription board_;
    std::unique_ptr<XvcConnection> xvc_;
    std::unique_ptr<MpsseCable> ftdi_;
    FtdiFailure ftdiFailure_ = FtdiFailure::None;  // of the open; the cable's own after it
    std::string ftdiWhy_;
};
