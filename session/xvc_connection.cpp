// SPDX-License-Identifier: MIT
#include "session/xvc_connection.h"

// Wraps an XvcCable as a Cable and counts the deliveries that carried operations since the window
// last processed messages. Every operation marks the queue, and Deliver turns a marked queue into
// one counted exchange.
XvcFailure XvcConnection::Open(const std::string& host, std::uint16_t port) {
    cable_.Close();
    queued_ = false;
    // A new connection starts with nothing queued and no exchanges counted.
    exchanges_ = 0;
    return cable_.Open(host, port);
}

void XvcConnection::Reset() {
    queued_ = true;
    cable_.Reset();
}

void XvcConnection::GoIdle() {
    queued_ = true;
    cable_.GoIdle();
}

void XvcConnection::Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
                         int count) {
    queued_ = true;
    cable_.Scan(instruction, bits, captured, count);
}

bool XvcConnection::Idle(int clocks) {
    queued_ = true;
    return cable_.Idle(clocks);
}

bool XvcConnection::ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count,
                               bool enter, bool leave) {
    queued_ = true;
    return cable_.ScanDrPart(bits, captured, count, enter, leave);
}

bool XvcConnection::Deliver() {
    // A failed cable exchanges nothing more: the count stays at the exchange that failed.
    if (queued_ && cable_.Failure() == XvcFailure::None) ++exchanges_;
    queued_ = false;
    // The exchange is counted before it is attempted, so one that fails as Closed counts too: a
    // first delivery that fails leaves the count at 1.
    return cable_.Deliver();
}
