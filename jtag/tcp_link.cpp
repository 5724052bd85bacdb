// SPDX-License-Identifier: MIT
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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "jtag/cable.h"

namespace {

using Clock = std::chrono::steady_clock;

#if defined(_WIN32)
using Socket = SOCKET;
using Transferred = int;
constexpr int SendFlags = 0;
// Winsock reports a non-blocking connect under way with the same code as a blocked send or recv,
// so ConnectTo's single check against InProgress works on both platforms.
constexpr int InProgress = WSAEWOULDBLOCK;  // a non-blocking connect under way
constexpr int WouldBlock = WSAEWOULDBLOCK;
constexpr int Interrupted = WSAEINTR;

int LastError() {
    return WSAGetLastError();
}
void SetLastError(int error) {
    WSASetLastError(error);
}

// Asks the system for the code's message text and strips trailing newlines, carriage returns and
// periods, so the text can sit inside reasons joined with ": " and "; ". When the system has no
// text, it returns "error " followed by the decimal code.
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
    // A function-local static is initialised once, even with several threads, so WSAStartup runs
    // on the first call only. Its result is kept, so an early failure is reported again on every
    // later call.
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) why = "WSAStartup: " + ErrorText(started);
    return started == 0;
}

// The socket is switched to non-blocking mode, so connect, send and recv return at once and only
// the poll-based waits decide how long anything takes.
Socket OpenSocket(int family, int type, int protocol) {
    const Socket s = socket(family, type, protocol);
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
// Gives POSIX the failure value that Winsock names, so ConnectTo compares against one name on both
// platforms.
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
// The flags are set when the socket is created. Non-blocking lets the poll waits govern timing,
// and close-on-exec keeps child processes from inheriting the connection.
Socket OpenSocket(int family, int type, int protocol) {
    return socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
}
int PollOne(pollfd* p, int ms) {
    return poll(p, 1, ms);
}
void CloseSocket(Socket s) {
    close(s);
}
#endif

// fd_ is an intptr_t so that it can hold either a POSIX descriptor or a Winsock SOCKET; this
// converts it back for the socket calls.
Socket AsSocket(std::intptr_t fd) {
    return static_cast<Socket>(fd);
}

std::string Errno(const char* call) {
    return std::string(call) + ": " + ErrorText(LastError());
}

std::string Ms(int ms) {
    return std::to_string(ms) + " ms";
}

// Clamps to zero so that a deadline already passed gives a zero poll timeout, which returns at
// once. A negative timeout would make poll wait without end.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Null means no stop check. Wait then polls once for the whole time left instead of in slices.
bool (*StopRequested)() = nullptr;

// A stop request is looked at after each quiet stretch of this length: an exchange that
// keeps moving is never cut short by it.
constexpr int StopCheckMs = 100;

enum class Waited { Ready, Expired, Stopped };

// Waits for events on fd until the deadline, or until the stop check asks for an end.
Waited Wait(std::intptr_t fd, short events, Clock::time_point deadline, short& revents) {
    // With a stop check, the wait is cut into slices of at most StopCheckMs. For example, with 250
    // ms left it polls 100, 100 and 50 ms, then reports Expired.
    for (;;) {
        const int left = MsLeft(deadline);
        pollfd p{AsSocket(fd), events, 0};
        const int n = PollOne(&p, StopRequested != nullptr ? std::min(left, StopCheckMs) : left);
        if (n < 0) {
            // A signal; anything else cannot happen to one valid socket, but must not
            // outlast the bound either.
            if (LastError() != Interrupted && MsLeft(deadline) == 0) return Waited::Expired;
            continue;
        }
        if (n == 0) {
            // A zero left means the poll was already a zero-timeout look at the deadline.
            // Re-reading the clock catches a slice that ran up to the deadline. The stop check
            // runs only after a quiet slice, never while data is moving.
            if (left == 0 || MsLeft(deadline) == 0) return Waited::Expired;
            if (StopRequested != nullptr && StopRequested()) return Waited::Stopped;
            continue;
        }
        // revents can also carry POLLHUP or POLLERR, which poll reports whether or not they were
        // asked for; callers test the bits they need.
        revents = p.revents;
        return Waited::Ready;
    }
}

// One address of a host, as the resolver gave it.
struct Address {
    // The fields hold exactly what socket() and connect() take. The address is copied out of the
    // resolver's list so that it outlives freeaddrinfo.
    int family;
    int socktype;
    int protocol;
    sockaddr_storage address;
    socklen_t length;
};

// Test host names and their numeric addresses (SetHostAddressesForTest).
std::map<std::string, std::vector<std::string>>& TestHosts() {
    // A function-local static is built on first use, so it exists even when a static initialiser
    // in another file reaches it first.
    static std::map<std::string, std::vector<std::string>> hosts;
    return hosts;
}

// Appends the addresses of host (a name or a numeric address) to into; 0 or a
// getaddrinfo error.
int Resolve(const std::string& host, std::uint16_t port, int flags, std::vector<Address>& into) {
    // AF_UNSPEC asks for both IPv4 and IPv6 addresses. They are appended in the resolver's order,
    // which is the order Connect tries them in. Appending lets Connect gather several numeric test
    // addresses into one list.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0) return resolved;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        Address address{a->ai_family,
                        a->ai_socktype,
                        a->ai_protocol,
                        {},
                        static_cast<socklen_t>(a->ai_addrlen)};
        // sockaddr_storage is large enough for the address of any family, so ai_addrlen bytes
        // always fit.
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        into.push_back(address);
    }
    freeaddrinfo(found);
    return 0;
}

// "ADDRESS:PORT", an IPv6 address in brackets.
std::string AddressText(const Address& a) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    // Numeric host and service only, so building an error message never waits on a name lookup.
    // "?" stands for an address that cannot be formatted.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a.address), a.length, host, sizeof host,
                    service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return "?";
    }
    // Brackets keep the colons of an IPv6 address apart from the port's colon, e.g. "[::1]:3000".
    const std::string name = a.family == AF_INET6 ? "[" + std::string(host) + "]" : host;
    return name + ":" + service;
}

// One address's turn: a connected socket into fd, or why not.
LinkFailure ConnectTo(const Address& a, Clock::time_point deadline, int boundMs, std::intptr_t& fd,
                      std::string& why) {
    const Socket s = OpenSocket(a.family, a.socktype, a.protocol);
    if (s == INVALID_SOCKET) {
        why = Errno("socket");
        return LinkFailure::Unreachable;
    }
    // A non-blocking connect normally fails at once with InProgress, and any other error is final.
    // A connect that succeeds immediately also goes on to the wait, which then finds the socket
    // writable at once.
    if (connect(s, reinterpret_cast<const sockaddr*>(&a.address), static_cast<int>(a.length)) !=
            0 &&
        LastError() != InProgress) {
        why = Errno("connect");
        CloseSocket(s);
        return LinkFailure::Unreachable;
    }
    short revents = 0;
    // Writability marks the end of the connect attempt, whether it succeeded or failed; the
    // outcome is read from SO_ERROR below.
    const Waited waited = Wait(static_cast<std::intptr_t>(s), POLLOUT, deadline, revents);
    if (waited != Waited::Ready) {
        // The socket is closed on every failure path, so fd is written only when a connected
        // socket is handed over.
        CloseSocket(s);
        if (waited == Waited::Stopped) {
            why = "stopped while connecting";
            return LinkFailure::Interrupted;
        }
        why = "no answer to the connection within " + Ms(boundMs);
        return LinkFailure::Timeout;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the deferred result of the connect. SetLastError puts that result where Errno
    // reads it, so the message names the connect's real error.
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    if (error != 0) {
        SetLastError(error);
        why = Errno("connect");
        CloseSocket(s);
        return LinkFailure::Unreachable;
    }
    // Every message waits for its answer: Nagle's delay would add to each one.
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    fd = static_cast<std::intptr_t>(s);
    return LinkFailure::None;
}

}  // namespace

// Wait calls the function after each quiet slice; a null pointer turns the check off.
void SetCableStopCheck(bool (*stopRequested)()) {
    StopRequested = stopRequested;
}

// An empty list removes the name. A listed name is never given to the resolver: Connect resolves
// only its numeric addresses, with AI_NUMERICHOST.
void SetHostAddressesForTest(const std::string& name, std::vector<std::string> addresses) {
    if (addresses.empty()) {
        TestHosts().erase(name);
    } else {
        TestHosts()[name] = std::move(addresses);
    }
}

void ResetNetworkForTest() {
    TestHosts().clear();
    StopRequested = nullptr;
}

namespace {
const CableTestReset NetworkReset(ResetNetworkForTest);
}  // namespace

TcpLink::~TcpLink() {
    Close();
}

// Can be called any number of times; fd_ is -1 afterwards, which is also the "not connected" state
// that the destructor relies on.
void TcpLink::Close() {
    if (fd_ >= 0) CloseSocket(AsSocket(fd_));
    fd_ = -1;
}

LinkFailure TcpLink::Connect(const std::string& host, std::uint16_t port, int timeoutMs,
                             std::string& why) {
    // Any earlier connection is closed first, so a Connect that fails leaves the link closed.
    Close();
    if (!StartSockets(why)) return LinkFailure::Unreachable;
    std::vector<Address> addresses;
    int resolved = 0;
    if (const auto test = TestHosts().find(host); test != TestHosts().end()) {
        for (const std::string& numeric : test->second) {
            // Resolving stops at the first numeric address that fails. A non-zero result then
            // fails the whole Connect below, even when earlier addresses resolved.
            if (resolved == 0) resolved = Resolve(numeric, port, AI_NUMERICHOST, addresses);
        }
    } else {
        resolved = Resolve(host, port, 0, addresses);
    }
    if (resolved != 0 || addresses.empty()) {
        why = "cannot resolve the host: " +
              std::string(resolved != 0 ? gai_strerror(resolved) : "no address");
        return LinkFailure::Unreachable;
    }
    // Each address has its turn: an even share of what is left of the bound, so that a
    // dead first address (an IPv6 address behind a firewall) leaves time for the next.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool allTimedOut = true;
    std::string reasons;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const Address& a = addresses[i];
        std::string reason;
        // Worked example: with 3 addresses and 3000 ms, the first gets 1000 ms. If it is refused
        // after 100 ms, the second gets 2900 / 2 = 1450 ms, and the last gets whatever remains.
        const int share = MsLeft(deadline) / static_cast<int>(addresses.size() - i);
        const LinkFailure tried =
            ConnectTo(a, Clock::now() + std::chrono::milliseconds(share), share, fd_, reason);
        if (tried == LinkFailure::None) return LinkFailure::None;
        // A stop ends the whole Connect at once; the remaining addresses are not tried.
        if (tried == LinkFailure::Interrupted) {
            why = reason;
            return tried;
        }
        // The result is Timeout only when every address timed out. A single refusal or socket
        // error makes the whole attempt Unreachable.
        if (tried != LinkFailure::Timeout) allTimedOut = false;
        // The address prefix is added only when there are several addresses, so that the joined
        // reasons say which failure belongs to which address.
        if (addresses.size() > 1) reason = AddressText(a) + ": " + reason;
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    why = reasons;
    return allTimedOut ? LinkFailure::Timeout : LinkFailure::Unreachable;
}

// ms is kept beside the time point only so that failure messages can quote the bound.
LinkDeadline LinkDeadline::In(int ms) {
    return {Clock::now() + std::chrono::milliseconds(ms), ms};
}

LinkFailure TcpLink::Exchange(const std::uint8_t* out, std::size_t outCount, std::uint8_t* in,
                              std::size_t inCount, const LinkDeadline& deadline, std::string& why) {
    std::size_t sent = 0;
    std::size_t received = 0;
    // The single deadline bounds the whole exchange, not each wait. Each wait asks only for the
    // directions still unfinished, so an exchange with inCount 0 only sends, as getinfo does.
    while (sent < outCount || received < inCount) {
        short revents = 0;
        const short events =
            static_cast<short>((sent < outCount ? POLLOUT : 0) | (received < inCount ? POLLIN : 0));
        const Waited waited = Wait(fd_, events, deadline.at, revents);
        if (waited == Waited::Stopped) {
            why = "stopped while waiting for the server";
            return LinkFailure::Interrupted;
        }
        if (waited == Waited::Expired) {
            // Nothing back to a request that went out whole: no answer. Anything else
            // began and stopped, or crawled: a stall.
            if (sent == outCount && received == 0) {
                why = "no answer within " + Ms(deadline.ms);
                return LinkFailure::Timeout;
            }
            why = "the exchange did not finish within " + Ms(deadline.ms) + " (" +
                  std::to_string(received) + " of " + std::to_string(inCount) + " bytes received";
            if (sent < outCount) {
                why += ", " + std::to_string(sent) + " of " + std::to_string(outCount) + " sent";
            }
            why += ")";
            return LinkFailure::Stalled;
        }
        if ((revents & POLLOUT) && sent < outCount) {
            // send may take only part of the bytes. WouldBlock and Interrupted count as no
            // progress, and the loop simply waits again.
            const Transferred n = send(AsSocket(fd_), reinterpret_cast<const char*>(out + sent),
                                       static_cast<int>(outCount - sent), SendFlags);
            if (n < 0 && LastError() != WouldBlock && LastError() != Interrupted) {
                why = Errno("send");
                return LinkFailure::Closed;
            }
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        // POLLHUP and POLLERR also lead to a recv. A closed or failed peer then shows up at once
        // as recv returning 0 or an error, and the exchange ends as Closed instead of running to
        // the deadline.
        if ((revents & (POLLIN | POLLHUP | POLLERR)) && received < inCount) {
            if (!ReceiveSome(in + received, inCount - received, received, why)) {
                return LinkFailure::Closed;
            }
        }
    }
    return LinkFailure::None;
}

LinkFailure TcpLink::ReceiveLine(std::string& in, std::size_t max, char stop,
                                 const LinkDeadline& deadline, std::string& why) {
    // in may already hold bytes on entry. If it already ends with stop, or is already max long,
    // the call returns None without reading.
    while (in.size() < max && (in.empty() || in.back() != stop)) {
        short revents = 0;
        const Waited waited = Wait(fd_, POLLIN, deadline.at, revents);
        if (waited == Waited::Stopped) {
            why = "stopped while waiting for the server";
            return LinkFailure::Interrupted;
        }
        if (waited == Waited::Expired) {
            // Bytes that were in in before the call also count here, so an expiry with any content
            // is reported as Stalled.
            if (in.empty()) {
                why = "no answer within " + Ms(deadline.ms);
                return LinkFailure::Timeout;
            }
            why = "the answer did not finish within " + Ms(deadline.ms) + " (" +
                  std::to_string(in.size()) + " bytes received)";
            return LinkFailure::Stalled;
        }
        // One byte at a time: nothing past the line may be taken from the stream.
        std::uint8_t byte = 0;
        std::size_t got = 0;
        if (!ReceiveSome(&byte, 1, got, why)) return LinkFailure::Closed;
        // got stays 0 when recv would block, and the loop then waits again.
        if (got > 0) in.push_back(static_cast<char>(byte));
    }
    return LinkFailure::None;
}

bool TcpLink::ReceiveSome(std::uint8_t* into, std::size_t max, std::size_t& received,
                          std::string& why) {
    const Transferred n =
        recv(AsSocket(fd_), reinterpret_cast<char*>(into), static_cast<int>(max), 0);
    // A zero return is the peer's orderly shutdown. WouldBlock and Interrupted below return true
    // with nothing added, and the caller waits again.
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
