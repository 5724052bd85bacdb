#include "sim/server/socket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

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

enum class Sent { All, Failed, Stalled, Stopped };

// Sends without ever blocking for longer than one stop check, refusing newcomers while
// the client is slow to take its answers.
Sent SendAll(int fd, const std::string& data, int listenerFd,
             const volatile std::sig_atomic_t& stop, std::FILE* log, const char* program) {
    std::size_t sent = 0;
    SteadyClock::time_point progress = SteadyClock::now();
    while (sent < data.size()) {
        const ssize_t n =
            send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = SteadyClock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Sent::Failed;
        if (stop) return Sent::Stopped;
        if (SteadyClock::now() - progress >= std::chrono::seconds(StallTimeoutSeconds))
            return Sent::Stalled;
        pollfd fds[2] = {{fd, POLLOUT, 0}, {listenerFd, POLLIN, 0}};
        if (poll(fds, 2, StopCheckMilliseconds) > 0 && (fds[1].revents & POLLIN))
            RefuseNewcomer(listenerFd, log, program);
    }
    return Sent::All;
}

void ConfigureClient(int fd) {
    // Every TDO sample is a round trip; without this the answers wait for Nagle's timer.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails harmlessly on Unix sockets
}

// Handles what one read from the client brought; answers go back before the next read,
// as the client waits for them only after it has sent its requests. False when the
// connection is to be closed.
bool HandleBytes(int client, const unsigned char* bytes, std::size_t count,
                 ClientProtocol& protocol, std::string& reply, int listenerFd,
                 const volatile std::sig_atomic_t& stop, std::FILE* log, const char* program) {
    reply.clear();
    std::string why;
    const Session session = protocol.Take(bytes, count, reply, why);
    const Sent sent = SendAll(client, reply, listenerFd, stop, log, program);
    switch (session) {
        case Session::Ended:
            std::fprintf(log, "%s: client ended the session\n", program);
            return false;
        case Session::Malformed:
            std::fprintf(log, "%s: %s; closing the connection\n", program, why.c_str());
            return false;
        case Session::Open:
            break;
    }
    switch (sent) {
        case Sent::All:
        case Sent::Stopped:
            return true;
        case Sent::Failed:
            std::fprintf(log, "%s: %s; closing the connection\n", program,
                         SystemError("sending to the client").c_str());
            return false;
        case Sent::Stalled:
            std::fprintf(log,
                         "%s: client left its answers unread for %d s; closing the "
                         "connection\n",
                         program, StallTimeoutSeconds);
            return false;
    }
    return false;
}

// Whether something answers on the Unix socket at path.
bool Answers(const sockaddr_un& address) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool answered =
        connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return answered;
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
        if (Answers(address)) {
            error = path + ": another server is listening there";
            return nullptr;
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
           const volatile std::sig_atomic_t& stop, int idleSeconds) {
    protocol.WatchStop(&stop);
    int client = -1;
    SteadyClock::time_point heard{};
    unsigned char buffer[65536];
    std::string reply;
    bool healthy = true;
    while (!stop && healthy) {
        // A bounded wait: a signal that lands just before poll would otherwise go
        // unnoticed until the next client speaks.
        pollfd fds[2] = {{listener.Fd(), POLLIN, 0}, {client, POLLIN, 0}};
        if (poll(fds, 2, StopCheckMilliseconds) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(log, "%s: %s\n", program, SystemError("poll").c_str());
            healthy = false;
            continue;
        }
        if (client >= 0 && fds[1].revents != 0) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            bool open = false;
            if (n > 0) {
                heard = SteadyClock::now();
                open = HandleBytes(client, buffer, static_cast<std::size_t>(n), protocol, reply,
                                   listener.Fd(), stop, log, program);
            } else {
                std::fprintf(log, "%s: client disconnected\n", program);
            }
            if (!open) {
                close(client);
                client = -1;
            }
        } else if (client >= 0 && idleSeconds > 0 &&
                   SteadyClock::now() - heard >= std::chrono::seconds(idleSeconds)) {
            std::fprintf(log, "%s: client sent nothing for %d s; closing the connection\n", program,
                         idleSeconds);
            close(client);
            client = -1;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            std::fprintf(log, "%s: the listening socket failed\n", program);
            healthy = false;
        } else if (fds[0].revents & POLLIN) {
            if (client >= 0) {
                RefuseNewcomer(listener.Fd(), log, program);
            } else {
                client = accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    heard = SteadyClock::now();
                    ConfigureClient(client);
                    protocol.Connected();
                    std::fprintf(log, "%s: client connected\n", program);
                }
            }
        }
        std::fflush(log);
    }
    if (client >= 0) close(client);
    return healthy;
}

}  // namespace simboard
