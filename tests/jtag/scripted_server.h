// A one-connection TCP server on 127.0.0.1 for network-cable tests: it accepts one client
// and runs a script against it on its own thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class ScriptedServer {
  public:
    // script runs with the client's socket once one connects; the server closes it after.
    explicit ScriptedServer(std::function<void(int client)> script) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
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
        thread_.join();
        close(listener_);
    }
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
