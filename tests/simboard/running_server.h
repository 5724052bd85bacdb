// SPDX-License-Identifier: MIT
// lamero-simboard started as a child process for a test, and client sockets to it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/simboard/child_process.h"

namespace simboard_test {

struct RunningServer {
    std::unique_ptr<ChildProcess> process;
    std::string address;     // "127.0.0.1:PORT" or the socket path, as the server printed it
    std::uint16_t port = 0;  // 0 for a Unix socket
};

// A socket closed when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Starts the server with the given options and waits until it prints its address.
// On failure process is still set (to show what the server said) and address is empty.
// A launcher (setpriv and its arguments, say) runs the server when given.
RunningServer StartServer(const std::vector<std::string>& options,
                          const std::vector<std::string>& launcher = {},
                          ChildProcess::ErrorOutput log = ChildProcess::ErrorOutput::Pipe);

// Connects to 127.0.0.1:port or to a Unix socket path; -1 on failure.
int ConnectTcp(std::uint16_t port);
int ConnectUnix(const std::string& path);

// Sends request and reads until answerLength bytes or end of stream or deadline.
std::string Exchange(int fd, const std::string& request, std::size_t answerLength);
// True when the peer closes the connection (no more bytes) before the deadline.
bool ClosedByPeer(int fd);
// The same for a connection with answers still unread: true when the stream ends (after
// whatever the peer had sent) before the deadline.
bool EndsAfterItsAnswers(int fd);

}  // namespace simboard_test
