#include "jtag/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

std::string Errno(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; 0 when it passed.
int Wait(int fd, short events, Clock::time_point deadline, short& revents) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, MsLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        revents = p.revents;
        return n;
    }
}

}  // namespace

TcpLink::~TcpLink() {
    Close();
}

void TcpLink::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

LinkFailure TcpLink::Connect(const std::string& host, std::uint16_t port, int timeoutMs,
                             std::string& why) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0) {
        why = "cannot resolve the host: " + std::string(gai_strerror(resolved));
        return LinkFailure::Unreachable;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    LinkFailure failure = LinkFailure::Unreachable;
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
        const int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            why = Errno("socket");
            continue;
        }
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            why = Errno("connect");
            close(fd);
            continue;
        }
        short revents = 0;
        if (Wait(fd, POLLOUT, deadline, revents) == 0) {
            why = "no answer to the connection within " + std::to_string(timeoutMs) + " ms";
            failure = LinkFailure::Timeout;
            close(fd);
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            errno = error;
            why = Errno("connect");
            close(fd);
            continue;
        }
        // Every message waits for its answer: Nagle's delay would add to each one.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        fd_ = fd;
    }
    freeaddrinfo(found);
    return fd_ >= 0 ? LinkFailure::None : failure;
}

LinkFailure TcpLink::Exchange(const std::uint8_t* out, std::size_t outCount, std::uint8_t* in,
                              std::size_t inCount, int timeoutMs, std::string& why) {
    std::size_t sent = 0;
    std::size_t received = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (sent < outCount || received < inCount) {
        short revents = 0;
        const short events =
            static_cast<short>((sent < outCount ? POLLOUT : 0) | (received < inCount ? POLLIN : 0));
        if (Wait(fd_, events, deadline, revents) == 0) {
            why = "no answer within " + std::to_string(timeoutMs) + " ms (" +
                  std::to_string(received) + " of " + std::to_string(inCount) + " bytes received)";
            return LinkFailure::Timeout;
        }
        if ((revents & POLLOUT) && sent < outCount) {
            const ssize_t n = send(fd_, out + sent, outCount - sent, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                why = Errno("send");
                return LinkFailure::Closed;
            }
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        if ((revents & (POLLIN | POLLHUP | POLLERR)) && received < inCount) {
            if (!ReceiveSome(in + received, inCount - received, received, why)) {
                return LinkFailure::Closed;
            }
        }
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return LinkFailure::None;
}

LinkFailure TcpLink::ReceiveLine(std::string& in, std::size_t max, char stop, int timeoutMs,
                                 std::string& why) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (in.size() < max && (in.empty() || in.back() != stop)) {
        short revents = 0;
        if (Wait(fd_, POLLIN, deadline, revents) == 0) {
            why = "no answer within " + std::to_string(timeoutMs) + " ms";
            return LinkFailure::Timeout;
        }
        // One byte at a time: nothing past the line may be taken from the stream.
        std::uint8_t byte = 0;
        std::size_t got = 0;
        if (!ReceiveSome(&byte, 1, got, why)) return LinkFailure::Closed;
        if (got > 0) in.push_back(static_cast<char>(byte));
    }
    return LinkFailure::None;
}

bool TcpLink::ReceiveSome(std::uint8_t* into, std::size_t max, std::size_t& received,
                          std::string& why) {
    const ssize_t n = recv(fd_, into, max, 0);
    if (n == 0) {
        why = "the server closed the connection";
        return false;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        why = Errno("recv");
        return false;
    }
    if (n > 0) received += static_cast<std::size_t>(n);
    return true;
}
