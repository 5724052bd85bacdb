// SPDX-License-Identifier: MIT
// One TCP connection with bounded waits, for the network cable. POSIX sockets, or
// Winsock 2 on Windows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

enum class LinkFailure {
    None,
    Unreachable,  // no such host, no route, or the connection was refused
    Timeout,      // no answer within the bound
    Stalled,      // an exchange began but did not finish within the bound
    Closed,       // the peer closed the connection
    Interrupted,  // the stop check asked for an end (SetCableStopCheck)
};

// The bound of one whole exchange: when it ends, and its length for the reason.
struct LinkDeadline {
    std::chrono::steady_clock::time_point at;
    int ms;
    static LinkDeadline In(int ms);
};

class TcpLink {
  public:
    TcpLink() = default;
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Connects within timeoutMs, each address of the host in turn with an even share of
    // what is left; on failure why says what failed and how (for each address).
    LinkFailure Connect(const std::string& host, std::uint16_t port, int timeoutMs,
                        std::string& why);
    // Sends out and receives exactly inCount bytes into in, sending and receiving at the
    // same time so that neither side's buffers can fill up. Gives up at the deadline.
    LinkFailure Exchange(const std::uint8_t* out, std::size_t outCount, std::uint8_t* in,
                         std::size_t inCount, const LinkDeadline& deadline, std::string& why);
    // Receives up to max bytes until one equals stop; the bytes are appended to in.
    LinkFailure ReceiveLine(std::string& in, std::size_t max, char stop,
                            const LinkDeadline& deadline, std::string& why);
    void Close();

  private:
    // One recv of up to max bytes, added to received; false when the peer closed the
    // connection or it failed.
    bool ReceiveSome(std::uint8_t* into, std::size_t max, std::size_t& received, std::string& why);

    // The socket: a file descriptor, or a Winsock SOCKET (INVALID_SOCKET reads as -1).
    std::intptr_t fd_ = -1;
};

// Back to the program-start state: no stop check, no test host names (run by
// ResetJtagForTest through the cable seam).
void ResetNetworkForTest();
