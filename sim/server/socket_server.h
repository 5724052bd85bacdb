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

class ListeningSocket {
  public:
    // Port 0 lets the system pick a free port; Address() tells which.
    static std::unique_ptr<ListeningSocket> OpenTcp(std::uint16_t port, std::string& error);
    // The socket file is created for the owner only and removed again on destruction;
    // an existing file at path is never replaced.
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
};

// Serves clients one after another until stop becomes nonzero. While a client is
// connected a second one is accepted and closed at once. A client that ends its session,
// hangs up or sends something that is no request loses its connection; the server goes
// on. Log lines go to log, each after the program's name. Returns false if the listening
// socket fails.
bool Serve(ListeningSocket& listener, ClientProtocol& protocol, std::FILE* log, const char* program,
           const volatile std::sig_atomic_t& stop);

}  // namespace simboard
