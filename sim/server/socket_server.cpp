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
#include <cstring>
#include <utility>

namespace simboard {
namespace {

// A client that stops reading its answers is dropped after this long, so that it
// cannot hold the board for good.
constexpr int SendTimeoutSeconds = 10;

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void ConfigureClient(int fd) {
    // Every TDO sample is a round trip; without this the answers wait for Nagle's timer.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails harmlessly on Unix sockets
    timeval timeout{SendTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// Handles what one read from the client brought; answers go back before the next read,
// as the client waits for them only after it has sent its requests. False when the
// connection is to be closed.
bool HandleBytes(int client, const unsigned char* bytes, std::size_t count,
                 ClientProtocol& protocol, std::string& reply, std::FILE* log,
                 const char* program) {
    reply.clear();
    std::string why;
    const Session session = protocol.Take(bytes, count, reply, why);
    const bool sent = SendAll(client, reply);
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
    if (!sent) {
        std::fprintf(log, "%s: %s; closing the connection\n", program,
                     SystemError("sending to the client").c_str());
        return false;
    }
    return true;
}

}  // namespace

ListeningSocket::ListeningSocket(int fd, std::string address, std::string socketPath)
    : fd_(fd), address_(std::move(address)), socketPath_(std::move(socketPath)) {}

ListeningSocket::~ListeningSocket() {
    close(fd_);
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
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
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("socket");
        return nullptr;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The socket file takes its mode from the umask: owner only.
    const mode_t previous = umask(0177);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0) {
        error = SystemError(path.c_str());
        close(fd);
        return nullptr;
    }
    if (listen(fd, 4) != 0) {
        error = SystemError(path.c_str());
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<ListeningSocket>(new ListeningSocket(fd, path, path));
}

bool Serve(ListeningSocket& listener, ClientProtocol& protocol, std::FILE* log, const char* program,
           const volatile std::sig_atomic_t& stop) {
    int client = -1;
    unsigned char buffer[65536];
    std::string reply;
    bool healthy = true;
    while (!stop && healthy) {
        pollfd fds[2] = {{listener.Fd(), POLLIN, 0}, {client, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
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
                open = HandleBytes(client, buffer, static_cast<std::size_t>(n), protocol, reply,
                                   log, program);
            } else {
                std::fprintf(log, "%s: client disconnected\n", program);
            }
            if (!open) {
                close(client);
                client = -1;
            }
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            std::fprintf(log, "%s: the listening socket failed\n", program);
            healthy = false;
        } else if (fds[0].revents & POLLIN) {
            const int incoming = accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (incoming < 0) continue;  // the peer gave up before we got to it
            if (client >= 0) {
                std::fprintf(log, "%s: refused a second client: the board already has one\n",
                             program);
                close(incoming);
            } else {
                client = incoming;
                ConfigureClient(client);
                protocol.Connected();
                std::fprintf(log, "%s: client connected\n", program);
            }
        }
        std::fflush(log);
    }
    if (client >= 0) close(client);
    return healthy;
}

}  // namespace simboard
