// SPDX-License-Identifier: MIT
// A one-connection TCP server on the loopback for network-cable tests: it accepts one
// client and runs a script against it on its own thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace scripted {

// A listening socket at address:port (IPv4 or IPv6 numeric address; port 0 picks a free
// one), or -1 when it cannot be had.
inline int Listen(const char* address, std::uint16_t port, int backlog, std::uint16_t& bound) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        return -1;
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    bound = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return fd;
}

}  // namespace scripted

class ScriptedServer {
  public:
    // script runs with the client's socket once one connects; the server closes it after.
    explicit ScriptedServer(std::function<void(int client)> script,
                            const char* address = "127.0.0.1") {
        listener_ = scripted::Listen(address, 0, 1, port_);
        if (listener_ < 0) return;
        thread_ = std::thread([this, script] {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            script(client);
            close(client);
        });
    }
    ~ScriptedServer() {
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    // 0 when no socket could be had at the address.
    std::uint16_t Port() const { return port_; }

    // Reads exactly n bytes (less when the client closes or 10 s pass).
    static std::string Read(int fd, std::size_t n) {
        std::string in;
        while (in.size() < n) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) break;
            char buffer[4096];
            const ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n - in.size()), 0);
            if (got <= 0) break;
            in.append(buffer, static_cast<std::size_t>(got));
        }
        return in;
    }
    static void Write(int fd, const std::string& out) {
        send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    }
    // Waits until the client closes its side.
    static void WaitForClose(int fd) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return;
            char buffer[256];
            if (recv(fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// An address where a connection is never answered, as behind a firewall that drops it:
// a listener whose accept queue is full, so the kernel drops every further SYN.
class DeadListener {
  public:
    DeadListener(const char* address, std::uint16_t port) {
        listener_ = scripted::Listen(address, port, 0, port_);
        if (listener_ < 0) return;
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&storage), &length);
        filler_ = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(filler_, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
            close(listener_);
            listener_ = -1;
        }
    }
    ~DeadListener() {
        if (filler_ >= 0) close(filler_);
        if (listener_ >= 0) close(listener_);
    }
    bool Ok() const { return listener_ >= 0; }
    std::uint16_t Port() const { return port_; }

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    int filler_ = -1;
};
