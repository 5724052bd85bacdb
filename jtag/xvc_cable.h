// SPDX-License-Identifier: MIT
// The XVC 1.0 network cable: TAP operations become TMS/TDI vectors, queued and sent as
// `shift:` messages only when a capture is asked for (DeliverCaptures).
//
//   getinfo:                                  -> "xvcServer_v1.0:<vector bytes>\n"
//   settck:<period ns, 4 bytes LE>            -> the period granted, 4 bytes LE
//   shift:<bits, 4 bytes LE><TMS><TDI>        -> the TDO bytes
//
// Vectors go least significant bit first, one TCK cycle per bit. The announced size
// covers the TMS and TDI vectors of one shift together, as the reference server counts it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "jtag/cable.h"
#include "jtag/tcp_link.h"

// What ended a network cable, for the message that says what to check.
enum class XvcFailure {
    None,
    Unreachable,     // no such host, no route, or nobody listens at the port
    Timeout,         // the server did not answer within the bound
    Stalled,         // an exchange began but did not finish within the bound
    Closed,          // the server closed the connection
    Malformed,       // an answer that is too short or not XVC 1.0
    VectorTooSmall,  // the server's vectors cannot hold the longest scan
    TckTooFast,      // the server set a TCK faster than the design can follow
    Interrupted,     // the stop check asked for an end while the cable waited
};

inline constexpr std::uint16_t DefaultXvcPort = 2542;
// Bounds on the network: for the connection (shared among the host's addresses), and for
// each whole exchange of a message batch with its answer, however the bytes trickle.
inline constexpr int XvcConnectTimeoutMs = 3000;
inline constexpr int XvcReplyTimeoutMs = 5000;
// Each operation that fits in one message goes whole into one; a longer scan is split
// across messages. The longest the detection and board/ make, the detection's 32-bit
// instruction scan with the way to Run-Test/Idle before it, takes 44 clocks: 8 bytes of
// TMS and 8 of TDI leave room.
inline constexpr std::uint32_t XvcMinVectorBytes = 8;
// TCK period asked for: 6 MHz, which the usual USB cables and the FPGA's JTAG port run.
inline constexpr std::uint32_t XvcTckPeriodNs = 166;
// The shortest TCK period the design follows. Between an Update-DR and the next
// Capture-DR (2.5 TCK cycles at the least) the design clock must make about six cycles
// for the command to cross into its domain and the status word to come back: TCK up to
// a third of the 50 MHz design clock, 16.7 MHz.
inline constexpr std::uint32_t XvcMinTckPeriodNs = 60;

// Takes "xvc://HOST[:PORT]" ("[v6 address]" in brackets); false when text is not such an
// address. The port is DefaultXvcPort when left out.
bool ParseXvcAddress(std::string_view text, std::string& host, std::uint16_t& port);

// The bounds in use; tests shorten them.
struct XvcTimeouts {
    int connectMs = XvcConnectTimeoutMs;
    int replyMs = XvcReplyTimeoutMs;
};

struct XvcCounts {
    std::int64_t roundTrips = 0;  // waits for answers: one per message batch
    std::int64_t messages = 0;    // getinfo, settck and shift messages
    std::int64_t bytesSent = 0;
    std::int64_t bytesReceived = 0;
};

class XvcCable final : public Cable {
  public:
    // trace: one line per message on standard output, with the answer.
    explicit XvcCable(bool trace = false, XvcTimeouts timeouts = {})
        : trace_(trace), timeouts_(timeouts) {}

    // Connects, asks the server for its vector size and sets TCK. On failure the cable
    // stays failed and closed.
    XvcFailure Open(const std::string& host, std::uint16_t port);
    void Close() { link_.Close(); }

    void Reset() override;
    void GoIdle() override;
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override;
    bool Deliver() override;
    bool Idle(int clocks) override;
    // The parts go into the messages one after the other, each message filled to the
    // vector size, so a long scan takes whole vectors and stays in Shift-DR across them.
    bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                    bool leave) override;

    XvcFailure Failure() const { return failure_; }
    // What failed, in English, with the system's reason.
    const std::string& FailureText() const { return why_; }
    std::uint32_t VectorBytes() const { return vectorBytes_; }
    const XvcCounts& Counts() const { return counts_; }
    // The period the server granted.
    std::int64_t TckPeriodNs() const override { return period_; }

  private:
    struct PendingCapture {
        std::uint8_t* captured;
        int count;
        std::size_t replyBit;  // position of the first captured bit in the TDO stream
    };

    void Clock(bool tms, bool tdi);
    void ScanPart(bool instruction, const std::uint8_t* bits, std::uint8_t* captured, int count,
                  bool enter, bool leave);
    // Makes room for an operation of clocks bits in the message being built.
    void Reserve(int clocks);
    void CloseMessage();
    XvcFailure Fail(XvcFailure failure, const std::string& why);
    std::int64_t period_ = 0;
    XvcFailure FailLink(LinkFailure failure, const std::string& why);
    void Trace(const std::string& line) const;

    bool trace_;
    XvcTimeouts timeouts_;
    TcpLink link_;
    XvcFailure failure_ = XvcFailure::Unreachable;  // not open yet
    std::string why_ = "not connected";
    std::uint32_t vectorBytes_ = 0;  // per vector: half the announced size
    bool tapIdle_ = false;

    // The message being built, bit by bit, and the whole batch of closed messages.
    std::vector<std::uint8_t> tms_;
    std::vector<std::uint8_t> tdi_;
    std::uint32_t bits_ = 0;
    std::vector<std::uint8_t> batch_;
    std::vector<std::uint32_t> batchBits_;  // bits of each message in the batch
    std::size_t replyBytes_ = 0;            // TDO bytes the closed messages will bring
    std::vector<std::uint8_t> reply_;
    std::vector<PendingCapture> pending_;
    XvcCounts counts_;
};
