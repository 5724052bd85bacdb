// SPDX-License-Identifier: MIT
// The listening side of the board's remote_bitbang server: a TCP socket on the loopback
// interface or a Unix socket, and the loop that serves one client at a time.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sim/server/protocol.h"

namespace simboard {

// A client that leaves an answer unread for this long is dropped, so that it cannot
// hold the board (or the server's shutdown) for good.
inline constexpr int StallTimeoutSeconds = 5;
// A client that sends nothing for this long, or takes this long over one request, is
// dropped unless told otherwise.
inline constexpr int DefaultIdleTimeoutSeconds = 60;
// The longest the server goes without looking at its stop flag.
inline constexpr int StopCheckMilliseconds = 100;

class ListeningSocket {
  public:
    // Port 0 lets the system pick a free port; Address() tells which.
    static std::unique_ptr<ListeningSocket> OpenTcp(std::uint16_t port, std::string& error);
    // The socket file is created for the owner only and removed again on destruction,
    // but only while it is still the one this server made (same device and inode). A
    // stale socket at path, one whose connect is refused, is replaced; a live one, one
    // that cannot be probed (another user's) or any other file is never touched.
    static std::unique_ptr<ListeningSocket> OpenUnix(const std::string& path, std::string& error);
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    int Fd() const { return fd_; }
    // "127.0.0.1:PORT" or the socket path.
    const std::string& Address() const { return address_; }

  private:
    ListeningSocket(int fd, std::string address, std::string socketPath);
    int fd_;
    std::string address_;
    std::string socketPath_;
    // The socket file this server made.
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
};

struct ServeLimits {
    // Sending nothing for this long, or taking this long from the first byte of a
    // request to its last: the client is dropped (0: no limit).
    int idleSeconds = DefaultIdleTimeoutSeconds;
    // Leaving a byte of an answer unread for this long: the client is dropped.
    int unreadSeconds = StallTimeoutSeconds;
};

// Serves clients one after another until stop becomes nonzero, which it notices within
// StopCheckMilliseconds (plus one slice of protocol work) whatever the client does. While
// a client is connected a second one is accepted and closed at once. A client that ends
// its session, hangs up, sends something that is no request or breaks one of the limits
// loses its connection; the server goes on. What the client has read is asked of the
// kernel (peer_queue.h); where it cannot tell, a client is seen to leave its answers
// unread only once the socket buffers are full. Log lines go to log, each after the
// program's name. Returns false if the listening socket fails.
bool Serve(ListeningSocket& listener, ClientProtocol& protocol, std::FILE* log, const char* program,
           const volatile std::sig_atomic_t& stop, const ServeLimits& limits = {});

}  // namespace simboard
