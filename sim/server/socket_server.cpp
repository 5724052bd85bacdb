// SPDX-License-Identifier: MIT
#include "sim/server/socket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

#include "sim/server/peer_queue.h"

namespace simboard {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The board already has a client: a newcomer is told so by an at-once hang-up.
void RefuseNewcomer(int listenerFd, std::FILE* log, const char* program) {
    const int incoming = accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (incoming < 0) return;  // the peer gave up before we got to it
    std::fprintf(log, "%s: refused a second client: the board already has one\n", program);
    close(incoming);
}

// What the server knows of the answers it gave its client: checkpoints of the count of
// bytes sent, each with the time its first answer went out. The kernel is asked what the
// client has read only when the oldest checkpoint comes due.
class AnswerLedger {
  public:
    void Reset() {
        checkpoints_.clear();
        sent_ = 0;
    }
    void Sent(std::size_t bytes, SteadyClock::time_point now) {
        sent_ += bytes;
        // Answers sent close together share one checkpoint, so a fast client costs no
        // memory; the oldest one's time counts for all of them.
        if (!checkpoints_.empty() && now - checkpoints_.back().since < MergeWindow) {
            checkpoints_.back().end = sent_;
        } else {
            checkpoints_.push_back({sent_, now});
        }
    }
    // True when a byte of an answer sent limit or more ago is still unread.
    bool Overdue(int fd, SteadyClock::time_point now, std::chrono::seconds limit) {
        if (checkpoints_.empty() || now - checkpoints_.front().since < limit) return false;
        std::uint64_t unread = 0;
        if (!UnreadByPeer(fd, unread)) {
            // The kernel cannot tell: only a send that makes no progress shows the stall.
            checkpoints_.clear();
            return false;
        }
        const std::uint64_t read = sent_ - std::min(unread, sent_);
        while (!checkpoints_.empty() && checkpoints_.front().end <= read) checkpoints_.pop_front();
        return !checkpoints_.empty() && now - checkpoints_.front().since >= limit;
    }

  private:
    static constexpr std::chrono::milliseconds MergeWindow{100};
    struct Checkpoint {
        std::uint64_t end;  // the count of bytes sent once its answers were out
        SteadyClock::time_point since;
    };
    std::deque<Checkpoint> checkpoints_;
    std::uint64_t sent_ = 0;
};

// The one client and what the server keeps about it.
struct Client {
    int fd = -1;
    SteadyClock::time_point heard{};  // its last byte
    // The first byte of the request it has begun and not finished, if any.
    std::optional<SteadyClock::time_point> requestSince;
    AnswerLedger answers;
};

// Where the serving loop reports to, and its bounds.
struct Context {
    int listenerFd;
    const volatile std::sig_atomic_t& stop;
    std::FILE* log;
    const char* program;
    const ServeLimits& limits;
};

enum class Sent { All, Failed, Stalled, Stopped };

// Sends without ever blocking for longer than one stop check, refusing newcomers while
// the client is slow to take its answers.
Sent SendAll(Client& client, const std::string& data, const Context& context) {
    const std::chrono::seconds unreadLimit(context.limits.unreadSeconds);
    std::size_t sent = 0;
    SteadyClock::time_point progress = SteadyClock::now();
    while (sent < data.size()) {
        const ssize_t n =
            send(client.fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = SteadyClock::now();
            client.answers.Sent(static_cast<std::size_t>(n), progress);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Sent::Failed;
        if (context.stop) return Sent::Stopped;
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - progress >= unreadLimit || client.answers.Overdue(client.fd, now, unreadLimit)) {
            return Sent::Stalled;
        }
        pollfd fds[2] = {{client.fd, POLLOUT, 0}, {context.listenerFd, POLLIN, 0}};
        if (poll(fds, 2, StopCheckMilliseconds) > 0 && (fds[1].revents & POLLIN))
            RefuseNewcomer(context.listenerFd, context.log, context.program);
    }
    return Sent::All;
}

void ConfigureClient(int fd) {
    // Every TDO sample is a round trip; without this the answers wait for Nagle's timer.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails harmlessly on Unix sockets
}

void LogStalled(const Context& context) {
    std::fprintf(context.log,
                 "%s: client left its answers unread for %d s; closing the connection\n",
                 context.program, context.limits.unreadSeconds);
}

// Handles what one read from the client brought; answers go back before the next read,
// as the client waits for them only after it has sent its requests. False when the
// connection is to be closed.
bool HandleBytes(Client& client, const unsigned char* bytes, std::size_t count,
                 ClientProtocol& protocol, std::string& reply, const Context& context) {
    reply.clear();
    std::string why;
    const Session session = protocol.Take(bytes, count, reply, why);
    // A request left unfinished began in this read unless its bytes reach further back.
    const std::size_t unfinished = protocol.UnfinishedBytes();
    if (unfinished == 0) {
        client.requestSince.reset();
    } else if (!client.requestSince || unfinished <= count) {
        client.requestSince = client.heard;
    }
    const Sent sent = SendAll(client, reply, context);
    switch (session) {
        case Session::Ended:
            std::fprintf(context.log, "%s: client ended the session\n", context.program);
            return false;
        case Session::Malformed:
            std::fprintf(context.log, "%s: %s; closing the connection\n", context.program,
                         why.c_str());
            return false;
        case Session::Open:
            break;
    }
    switch (sent) {
        case Sent::All:
        case Sent::Stopped:
            return true;
        case Sent::Failed:
            std::fprintf(context.log, "%s: %s; closing the connection\n", context.program,
                         SystemError("sending to the client").c_str());
            return false;
        case Sent::Stalled:
            LogStalled(context);
            return false;
    }
    return false;
}

// The bounds a connected client can break while the server waits for it; the reason is
// logged. False when the client is to be dropped.
bool WithinBounds(Client& client, const Context& context) {
    const SteadyClock::time_point now = SteadyClock::now();
    const int idle = context.limits.idleSeconds;
    if (idle > 0 && now - client.heard >= std::chrono::seconds(idle)) {
        std::fprintf(context.log, "%s: client sent nothing for %d s; closing the connection\n",
                     context.program, idle);
        return false;
    }
    // Bytes that trickle in would otherwise hold the board for good, each one restarting
    // the idle bound.
    if (idle > 0 && client.requestSince &&
        now - *client.requestSince >= std::chrono::seconds(idle)) {
        std::fprintf(context.log,
                     "%s: client took %d s without finishing a request; closing the connection\n",
                     context.program, idle);
        return false;
    }
    if (client.answers.Overdue(client.fd, now,
                               std::chrono::seconds(context.limits.unreadSeconds))) {
        LogStalled(context);
        return false;
    }
    return true;
}

// What a connect to the Unix socket at path says about it.
enum class Probe { Stale, Live, Unknown };

Probe ProbeSocket(const sockaddr_un& address, int& error) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) {
        error = errno;
        return Probe::Unknown;
    }
    const bool answered =
        connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    error = errno;
    close(probe);
    if (answered || error == EAGAIN) return Probe::Live;  // EAGAIN: a live server's full backlog
    // Only a refusal says that nobody listens. EACCES, say, is another user's socket,
    // which may well be live.
    return error == ECONNREFUSED ? Probe::Stale : Probe::Unknown;
}

}  // namespace

ListeningSocket::ListeningSocket(int fd, std::string address, std::string socketPath)
    : fd_(fd), address_(std::move(address)), socketPath_(std::move(socketPath)) {
    struct stat made {};
    if (!socketPath_.empty() && stat(socketPath_.c_str(), &made) == 0) {
        device_ = made.st_dev;
        inode_ = made.st_ino;
    }
}

ListeningSocket::~ListeningSocket() {
    close(fd_);
    if (socketPath_.empty()) return;
    // Whatever replaced our socket since (a file, another server's socket) stays.
    struct stat now {};
    if (lstat(socketPath_.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == device_ &&
        now.st_ino == inode_) {
        unlink(socketPath_.c_str());
    }
}

std::unique_ptr<ListeningSocket> ListeningSocket::OpenTcp(std::uint16_t port, std::string& error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("socket");
        return nullptr;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = SystemError(("127.0.0.1:" + std::to_string(port)).c_str());
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<ListeningSocket>(new ListeningSocket(
        fd, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), std::string()));
}

std::unique_ptr<ListeningSocket> ListeningSocket::OpenUnix(const std::string& path,
                                                           std::string& error) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "socket path must have 1 to " + std::to_string(sizeof address.sun_path - 1) +
                " characters";
        return nullptr;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = path + ": a file that is not a socket is in the way";
            return nullptr;
        }
        int probeError = 0;
        switch (ProbeSocket(address, probeError)) {
            case Probe::Live:
                error = path + ": another server is listening there";
                return nullptr;
            case Probe::Unknown:
                error = path + ": cannot tell whether a server is listening there (" +
                        std::strerror(probeError) + "); the socket is left in place";
                return nullptr;
            case Probe::Stale:
                break;
        }
        // Left behind by a server that was killed: nobody answers on it.
        unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("socket");
        return nullptr;
    }
    // The socket file takes its mode from the umask: owner only.
    const mode_t previous = umask(0177);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0) {
        error = SystemError(path.c_str());
        close(fd);
        return nullptr;
    }
    auto listener = std::unique_ptr<ListeningSocket>(new ListeningSocket(fd, path, path));
    if (listen(fd, 4) != 0) {
        error = SystemError(path.c_str());
        return nullptr;
    }
    return listener;
}

bool Serve(ListeningSocket& listener, ClientProtocol& protocol, std::FILE* log, const char* program,
           const volatile std::sig_atomic_t& stop, const ServeLimits& limits) {
    protocol.WatchStop(&stop);
    const Context context{listener.Fd(), stop, log, program, limits};
    Client client;
    unsigned char buffer[65536];
    std::string reply;
    bool healthy = true;
    const auto drop = [&client] {
        close(client.fd);
        client.fd = -1;
    };
    while (!stop && healthy) {
        // A bounded wait: a signal that lands just before poll would otherwise go
        // unnoticed until the next client speaks.
        pollfd fds[2] = {{listener.Fd(), POLLIN, 0}, {client.fd, POLLIN, 0}};
        if (poll(fds, 2, StopCheckMilliseconds) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(log, "%s: %s\n", program, SystemError("poll").c_str());
            healthy = false;
            continue;
        }
        if (client.fd >= 0 && fds[1].revents != 0) {
            const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            bool open = false;
            if (n > 0) {
                client.heard = SteadyClock::now();
                open = HandleBytes(client, buffer, static_cast<std::size_t>(n), protocol, reply,
                                   context);
            } else {
                std::fprintf(log, "%s: client disconnected\n", program);
            }
            if (!open) drop();
        }
        // Checked on every turn, as a client that sends often never lets poll time out.
        if (client.fd >= 0 && !WithinBounds(client, context)) drop();
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            std::fprintf(log, "%s: the listening socket failed\n", program);
            healthy = false;
        } else if (fds[0].revents & POLLIN) {
            if (client.fd >= 0) {
                RefuseNewcomer(listener.Fd(), log, program);
            } else {
                client.fd = accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
                if (client.fd >= 0) {
                    client.heard = SteadyClock::now();
                    client.requestSince.reset();
                    client.answers.Reset();
                    ConfigureClient(client.fd);
                    protocol.Connected();
                    std::fprintf(log, "%s: client connected\n", program);
                }
            }
        }
        std::fflush(log);
    }
    if (client.fd >= 0) close(client.fd);
    return healthy;
}

}  // namespace simboard
