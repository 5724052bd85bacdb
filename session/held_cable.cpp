// SPDX-License-Identifier: MIT
#include "session/held_cable.h"

#include "session/ftdi_cable_name.h"

// Holds one of two cables, chosen once from the board description: an XVC connection, or an MPSSE
// cable over a new FTDI transport. Open reconnects it and makes it the cable in use. The failure
// queries report whichever kind exists, and a failed FTDI open takes precedence over the cable's
// own later failure.
HeldCable::HeldCable(const BoardDescription& board, bool trace) : board_(board) {
    if (board.UsesFtdi()) {
        ftdi_ = std::make_unique<MpsseCable>(MakeFtdiTransport());
    } else {
        xvc_ = std::make_unique<XvcConnection>(trace);
    }
}

HeldCable::~HeldCable() {
    UseCable(nullptr);
}

Opened HeldCable::Open() {
    failureShown = false;
    if (xvc_ != nullptr) return ConnectBoard(board_, *xvc_);

    // Takes the FTDI cable out of use before closing it, so a failed open below leaves the
    // printer-port cable in use.
    UseCable(nullptr);
    ftdi_->Close();
    FtdiCableName name;
    if (ParseFtdiCableName(board_.ftdi, name, ftdiWhy_) != FtdiNameParse::Parsed) {
        // The command line and the settings check the name before it comes here.
        ftdiFailure_ = FtdiFailure::NoDevice;
        return Opened::CableFailed;
    }
    ftdiFailure_ = ftdi_->Open(name.target, name.layout, name.tckHz);
    if (ftdiFailure_ != FtdiFailure::None) return Opened::CableFailed;
    UseCable(ftdi_.get());
    TapReset();
    return Opened::Yes;
}

bool HeldCable::Failed() const {
    return IsFtdi() ? FtdiFailureKind() != FtdiFailure::None : xvc_->Failure() != XvcFailure::None;
}

XvcFailure HeldCable::XvcFailureKind() const {
    return xvc_ != nullptr ? xvc_->Failure() : XvcFailure::None;
}

FtdiFailure HeldCable::FtdiFailureKind() const {
    if (ftdi_ == nullptr) return FtdiFailure::None;
    // After a successful open ftdiFailure_ is None, so from then on the cable's own failure shows.
    return ftdiFailure_ != FtdiFailure::None ? ftdiFailure_ : ftdi_->Failure();
}

const std::string& HeldCable::FailureText() const {
    if (xvc_ != nullptr) return xvc_->FailureText();
    return ftdiFailure_ != FtdiFailure::None && !ftdiWhy_.empty() ? ftdiWhy_ : ftdi_->FailureText();
}
