// One TCP connection with bounded waits, for the network cable. POSIX sockets, or
// Winsock 2 on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class LinkFailure {
    None,
    Unreachable,  // no such host, no route, or the connection was refused
    Timeout,      // no answer within the bound
    Closed,       // the peer closed the connection
};

class TcpLink {
  public:
    TcpLink() = default;
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // Connects within timeoutMs; on failure why says what failed and how.
    LinkFailure Connect(const std::string& host, std::uint16_t port, int timeoutMs,
                        std::string& why);
    // Sends out and receives exactly inCount bytes into in, sending and receiving at the
    // same time so that neither side's buffers can fill up. Gives up when nothing moves for
    // timeoutMs.
    LinkFailure Exchange(const std::uint8_t* out, std::size_t outCount, std::uint8_t* in,
                         std::size_t inCount, int timeoutMs, std::string& why);
    // Receives up to max bytes until one equals stop; the bytes are appended to in.
    LinkFailure ReceiveLine(std::string& in, std::size_t max, char stop, int timeoutMs,
                            std::string& why);
    void Close();

  private:
    // One recv of up to max bytes, added to received; false when the peer closed the
    // connection or it failed.
    bool ReceiveSome(std::uint8_t* into, std::size_t max, std::size_t& received, std::string& why);

    // The socket: a file descriptor, or a Winsock SOCKET (INVALID_SOCKET reads as -1).
    std::intptr_t fd_ = -1;
};
