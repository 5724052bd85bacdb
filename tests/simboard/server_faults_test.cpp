// The board server under clients and users that misbehave: stop signals in every state,
// the socket file it made and nothing else, stale and live sockets at its path, silent
// clients and clients that stop reading. The same code serves remote_bitbang and XVC.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ClosedByPeer;
using simboard_test::ConnectUnix;
using simboard_test::Exchange;
using simboard_test::Fd;
using simboard_test::RunningServer;
using simboard_test::StartServer;

constexpr std::chrono::seconds Deadline(10);
// The server looks at its stop flag every 100 ms; this leaves room for a loaded machine
// while still catching a server that only notices when its client moves.
constexpr std::chrono::seconds StopDeadline(2);

// A fresh directory for socket files, removed with whatever is left in it.
class SocketDir {
  public:
    SocketDir() {
        char name[] = "/tmp/simboard-faults-XXXXXX";
        if (mkdtemp(name) != nullptr) dir_ = name;
    }
    ~SocketDir() {
        for (const char* leaf : {"a.sock", "b.sock"}) unlink(Path(leaf).c_str());
        rmdir(dir_.c_str());
    }
    std::string Path(const char* leaf) const { return dir_ + "/" + leaf; }

  private:
    std::string dir_;
};

bool IsSocket(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// What a killed server leaves: a socket file that nobody listens on.
bool MakeStaleSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// A request that gets a short answer: a TDO sample, or the server's XVC info line.
std::string Request(bool xvc) {
    return xvc ? "getinfo:" : "R";
}

// Sends requests without ever reading an answer until the kernel's buffers are full
// both ways, so the server can no longer hand over its answers.
void FloodWithoutReading(int fd, bool xvc) {
    std::string burst;
    while (burst.size() < 65536) burst += Request(xvc);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        if (send(fd, burst.data(), burst.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) return;
            usleep(20000);
        }
    }
}

TEST(SimboardServerFaults, EveryStopSignalEndsItPromptlyAndRemovesItsSocket) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SocketDir dir;
        const std::string path = dir.Path("a.sock");
        RunningServer server = StartServer({"--unix", path});
        ASSERT_EQ(server.address, path) << server.process->Output();
        Fd client(ConnectUnix(path));  // a client connected and silent
        ASSERT_GE(client.get(), 0);
        server.process->Signal(c.signal);
        ASSERT_TRUE(server.process->WaitForExit(StopDeadline)) << "still running";
        EXPECT_EQ(server.process->ExitCode(), 0);
        EXPECT_FALSE(Exists(path)) << "socket file left behind";
    }
}

TEST(SimboardServerFaults, RemovesOnlyTheSocketItMade) {
    SocketDir dir;
    const std::string path = dir.Path("a.sock");

    // Someone put a file where the socket was.
    RunningServer first = StartServer({"--unix", path});
    ASSERT_EQ(first.address, path) << first.process->Output();
    unlink(path.c_str());
    std::ofstream(path).put('x');
    first.process->Terminate();
    ASSERT_TRUE(first.process->WaitForExit(Deadline));
    EXPECT_TRUE(Exists(path) && !IsSocket(path)) << "the file was removed";
    unlink(path.c_str());

    // Another server took the path over.
    RunningServer old = StartServer({"--unix", path});
    ASSERT_EQ(old.address, path) << old.process->Output();
    unlink(path.c_str());
    RunningServer successor = StartServer({"--unix", path});
    ASSERT_EQ(successor.address, path) << successor.process->Output();
    old.process->Terminate();
    ASSERT_TRUE(old.process->WaitForExit(Deadline));
    ASSERT_TRUE(IsSocket(path)) << "the other server's socket was removed";
    Fd client(ConnectUnix(path));
    ASSERT_GE(client.get(), 0);
    EXPECT_EQ(Exchange(client.get(), "R", 1).size(), 1u);
}

TEST(SimboardServerFaults, StaleSocketIsReplacedALiveOneRefused) {
    SocketDir dir;
    const std::string path = dir.Path("a.sock");
    ASSERT_TRUE(MakeStaleSocket(path));
    RunningServer server = StartServer({"--unix", path});
    ASSERT_EQ(server.address, path) << server.process->Output();

    RunningServer second = StartServer({"--unix", path, "--xvc"});
    EXPECT_TRUE(second.address.empty());
    ASSERT_TRUE(second.process->WaitForExit(Deadline));
    EXPECT_EQ(second.process->ExitCode(), 2);
    EXPECT_NE(second.process->Stderr().find("another server is listening there"), std::string::npos)
        << second.process->Stderr();

    Fd client(ConnectUnix(path));
    ASSERT_GE(client.get(), 0);
    EXPECT_EQ(Exchange(client.get(), "R", 1).size(), 1u) << "the live server lost its socket";
}

TEST(SimboardServerFaults, SilentClientIsDroppedAfterTheIdleTimeout) {
    for (bool xvc : {false, true}) {
        SCOPED_TRACE(xvc ? "XVC" : "remote_bitbang");
        SocketDir dir;
        const std::string path = dir.Path("a.sock");
        std::vector<std::string> options{"--unix", path, "--idle-timeout", "1"};
        if (xvc) options.push_back("--xvc");
        RunningServer server = StartServer(options);
        ASSERT_EQ(server.address, path) << server.process->Output();
        {
            Fd silent(ConnectUnix(path));
            ASSERT_GE(silent.get(), 0);
            EXPECT_TRUE(server.process->WaitForStderr("client sent nothing for 1 s", Deadline))
                << server.process->Stderr();
            EXPECT_TRUE(ClosedByPeer(silent.get()));
        }
        Fd next(ConnectUnix(path));
        ASSERT_GE(next.get(), 0);
        EXPECT_FALSE(Exchange(next.get(), Request(xvc), 1).empty()) << "the board stayed held";
    }
}

TEST(SimboardServerFaults, ClientThatStopsReadingIsDroppedAndNeverHoldsOffAStop) {
    for (bool xvc : {false, true}) {
        SCOPED_TRACE(xvc ? "XVC" : "remote_bitbang");
        SocketDir dir;
        const std::string path = dir.Path("a.sock");
        std::vector<std::string> options{"--unix", path, "--idle-timeout", "0"};
        if (xvc) options.push_back("--xvc");
        RunningServer server = StartServer(options);
        ASSERT_EQ(server.address, path) << server.process->Output();
        {
            Fd stalled(ConnectUnix(path));
            ASSERT_GE(stalled.get(), 0);
            FloodWithoutReading(stalled.get(), xvc);
            // A newcomer is turned away at once, not left waiting behind the stall.
            Fd newcomer(ConnectUnix(path));
            ASSERT_GE(newcomer.get(), 0);
            EXPECT_TRUE(ClosedByPeer(newcomer.get()));
            EXPECT_TRUE(server.process->WaitForStderr("left its answers unread for 5 s", Deadline))
                << server.process->Stderr();
        }
        Fd next(ConnectUnix(path));
        ASSERT_GE(next.get(), 0);
        EXPECT_FALSE(Exchange(next.get(), Request(xvc), 1).empty()) << "the board stayed held";

        Fd stalled(ConnectUnix(path));
        ASSERT_GE(stalled.get(), 0);
        FloodWithoutReading(stalled.get(), xvc);
        server.process->Terminate();
        ASSERT_TRUE(server.process->WaitForExit(StopDeadline)) << "held off by the stalled client";
        EXPECT_EQ(server.process->ExitCode(), 0);
        EXPECT_FALSE(Exists(path));
    }
}

}  // namespace
