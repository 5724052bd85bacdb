// SPDX-License-Identifier: MIT
// The XVC connection of a run, as the board layer sees it (a Cable) and as the window
// needs to know it: whether the server dropped it while the window was busy elsewhere.
//
// The servers drop a client that has sent nothing for a while (60 s by default), so a
// box or a save dialog held open at a message-processing point can outlast the
// connection. The server has then closed it before the next exchange: the first exchange
// after the window processed messages fails as closed, and nothing of it reached the
// board. That exchange can be made again on a new connection.
#pragma once

#include <cstdint>
#include <string>

#include "jtag/cable.h"
#include "jtag/xvc_cable.h"

class XvcConnection final : public Cable {
  public:
    explicit XvcConnection(bool trace) : cable_(trace) {}

    // Connects, closing any connection held before. Every new connection may reach a
    // board that lost its memories (a restarted server, a reloaded FPGA).
    XvcFailure Open(const std::string& host, std::uint16_t port);
    XvcFailure Failure() const { return cable_.Failure(); }
    const std::string& FailureText() const { return cable_.FailureText(); }

    // The window has processed messages: exchanges count afresh from here.
    void MessagesProcessed() { exchanges_ = 0; }
    // The server closed the connection at the first exchange since the window last
    // processed messages.
    bool DroppedWhileIdle() const {
        return cable_.Failure() == XvcFailure::Closed && exchanges_ == 1;
    }

    void Reset() override;
    void GoIdle() override;
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override;
    bool Deliver() override;
    bool Idle(int clocks) override;
    bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                    bool leave) override;
    // The period the server granted: the configuration's waits are counted in its clocks.
    std::int64_t TckPeriodNs() const override { return cable_.TckPeriodNs(); }

  private:
    XvcCable cable_;
    bool queued_ = false;  // operations wait to be delivered
    int exchanges_ = 0;    // deliveries that carried operations, up to the first failure
};
