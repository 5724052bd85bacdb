// SPDX-License-Identifier: MIT
#include "tests/simboard/running_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace simboard_test {
namespace {

// Bounds the wait for the server's first line, each Exchange, ClosedByPeer's poll and
// EndsAfterItsAnswers.
constexpr int DeadlineMs = 10000;

}  // namespace

RunningServer StartServer(const std::vector<std::string>& options,
                          const std::vector<std::string>& launcher, ChildProcess::ErrorOutput log) {
    // The launcher's words come first, so a program such as setpriv runs the server with the
    // options after it.
    std::vector<std::string> argv = launcher;
    argv.push_back(SIMBOARD_SERVER);
    argv.insert(argv.end(), options.begin(), options.end());
    RunningServer server;
    server.process = std::make_unique<ChildProcess>(argv, log);
    // On a start failure or no full line in time, the process is kept for its output while address
    // stays empty and port 0.
    if (!server.process->Started() ||
        !server.process->WaitForStdout("\n", std::chrono::milliseconds(DeadlineMs))) {
        return server;
    }
    const std::string& line = server.process->Stdout();
    const std::string marker = "listening on ";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) return server;
    server.address = line.substr(at + marker.size(), line.find('\n') - at - marker.size());
    const std::string tcp = "127.0.0.1:";
    if (server.address.rfind(tcp, 0) == 0) {
        server.port = static_cast<std::uint16_t>(std::stoi(server.address.substr(tcp.size())));
    }
    return server;
}

int ConnectTcp(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A socket that fails to connect is closed here, so the caller only ever owns a descriptor
    // that returned.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) close(fd);
    return -1;
}

int ConnectUnix(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size-1 bytes keeps the last byte of the zeroed struct, so a too-long path is
    // cut short but stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) close(fd);
    return -1;
}

std::string Exchange(int fd, const std::string& request, std::size_t answerLength) {
    // An empty request only reads; MSG_NOSIGNAL turns a closed peer into an error return instead
    // of SIGPIPE.
    if (!request.empty() && send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        return {};
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    // Reads of up to 256 bytes can overshoot answerLength, and a timeout or end of stream returns
    // fewer, so callers check the size.
    while (answer.size() < answerLength) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        // The remaining time is recomputed on each pass, so all polls together stay within one
        // deadline.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[256];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

bool ClosedByPeer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, DeadlineMs) <= 0) return false;
    char byte;
    const ssize_t n = recv(fd, &byte, 1, 0);
    // Only an orderly close or a reset counts; a data byte, another error or a timeout gives
    // false.
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

bool EndsAfterItsAnswers(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // Pending answers are read and thrown away; only the end of the stream or a reset counts
        // as ending.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        if (n < 0) return false;
    }
}

}  // namespace simboard_test
