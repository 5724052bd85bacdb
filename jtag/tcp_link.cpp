#include "jtag/tcp_link.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

#if defined(_WIN32)
using Socket = SOCKET;
using Transferred = int;
constexpr int SendFlags = 0;
constexpr int InProgress = WSAEWOULDBLOCK;  // a non-blocking connect under way
constexpr int WouldBlock = WSAEWOULDBLOCK;
constexpr int Interrupted = WSAEINTR;

int LastError() {
    return WSAGetLastError();
}
void SetLastError(int error) {
    WSASetLastError(error);
}

std::string ErrorText(int error) {
    char text[256] = {};
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string message(text, n);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : message;
}

// Winsock serves a process only after WSAStartup; it stays started until the process ends.
bool StartSockets(std::string& why) {
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) why = "WSAStartup: " + ErrorText(started);
    return started == 0;
}

Socket OpenSocket(const addrinfo* a) {
    const Socket s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    u_long on = 1;
    if (s != INVALID_SOCKET) ioctlsocket(s, FIONBIO, &on);
    return s;
}
int PollOne(pollfd* p, int ms) {
    return WSAPoll(p, 1, ms);
}
void CloseSocket(Socket s) {
    closesocket(s);
}
#else
using Socket = int;
using Transferred = ssize_t;
constexpr int SendFlags = MSG_NOSIGNAL;  // a closed peer is an error here, not SIGPIPE
constexpr int InProgress = EINPROGRESS;
constexpr int WouldBlock = EAGAIN;
constexpr int Interrupted = EINTR;
constexpr Socket INVALID_SOCKET = -1;

int LastError() {
    return errno;
}
void SetLastError(int error) {
    errno = error;
}
std::string ErrorText(int error) {
    return std::strerror(error);
}
bool StartSockets(std::string&) {
    return true;
}
Socket OpenSocket(const addrinfo* a) {
    return socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
}
int PollOne(pollfd* p, int ms) {
    return poll(p, 1, ms);
}
void CloseSocket(Socket s) {
    close(s);
}
#endif

Socket AsSocket(std::intptr_t fd) {
    return static_cast<Socket>(fd);
}

std::string Errno(const char* call) {
    return std::string(call) + ": " + ErrorText(LastError());
}

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; 0 when it passed.
int Wait(std::intptr_t fd, short events, Clock::time_point deadline, short& revents) {
    for (;;) {
        pollfd p{AsSocket(fd), events, 0};
        const int n = PollOne(&p, MsLeft(deadline));
        if (n < 0 && LastError() == Interrupted) continue;
        revents = p.revents;
        return n;
    }
}

}  // namespace

TcpLink::~TcpLink() {
    Close();
}

void TcpLink::Close() {
    if (fd_ >= 0) CloseSocket(AsSocket(fd_));
    fd_ = -1;
}

LinkFailure TcpLink::Connect(const std::string& host, std::uint16_t port, int timeoutMs,
                             std::string& why) {
    Close();
    if (!StartSockets(why)) return LinkFailure::Unreachable;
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
        const Socket s = OpenSocket(a);
        if (s == INVALID_SOCKET) {
            why = Errno("socket");
            continue;
        }
        const auto fd = static_cast<std::intptr_t>(s);
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 &&
            LastError() != InProgress) {
            why = Errno("connect");
            CloseSocket(s);
            continue;
        }
        short revents = 0;
        if (Wait(fd, POLLOUT, deadline, revents) == 0) {
            why = "no answer to the connection within " + std::to_string(timeoutMs) + " ms";
            failure = LinkFailure::Timeout;
            CloseSocket(s);
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
        if (error != 0) {
            SetLastError(error);
            why = Errno("connect");
            CloseSocket(s);
            continue;
        }
        // Every message waits for its answer: Nagle's delay would add to each one.
        const int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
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
            const Transferred n = send(AsSocket(fd_), reinterpret_cast<const char*>(out + sent),
                                       static_cast<int>(outCount - sent), SendFlags);
            if (n < 0 && LastError() != WouldBlock && LastError() != Interrupted) {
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
    const Transferred n =
        recv(AsSocket(fd_), reinterpret_cast<char*>(into), static_cast<int>(max), 0);
    if (n == 0) {
        why = "the server closed the connection";
        return false;
    }
    if (n < 0 && LastError() != WouldBlock && LastError() != Interrupted) {
        why = Errno("recv");
        return false;
    }
    if (n > 0) received += static_cast<std::size_t>(n);
    return true;
}
