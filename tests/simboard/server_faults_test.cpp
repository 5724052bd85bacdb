// SPDX-License-Identifier: MIT
// The board server under clients and users that misbehave: stop signals in every state,
// the socket file it made and nothing else, stale, live and other users' sockets at its
// path, silent and trickling clients and clients that stop reading. The same code serves
// remote_bitbang and XVC.
#include <gtest/gtest.h>
#include <poll.h>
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
using simboard_test::ConnectTcp;
using simboard_test::ConnectUnix;
using simboard_test::EndsAfterItsAnswers;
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

// A socket that is listening, as another user's live server's would be.
int ListenAt(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

ino_t Inode(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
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

TEST(SimboardServerFaults, AnotherUsersLiveSocketIsLeftInPlace) {
    // Connecting to another user's socket fails with EACCES. The test makes that so for
    // the server: as root, which no permission stops, the server runs as nobody; as
    // anyone else the socket's mode is 000.
    SocketDir dir;
    const std::string path = dir.Path("a.sock");
    ASSERT_EQ(chmod(path.substr(0, path.rfind('/')).c_str(), 0777), 0);  // no sticky bit
    Fd theirs(ListenAt(path));
    ASSERT_GE(theirs.get(), 0);
    const ino_t inode = Inode(path);
    std::vector<std::string> launcher;
    if (geteuid() == 0) {
        const std::string setpriv = simboard_test::FindOnPath("setpriv");
        ASSERT_FALSE(setpriv.empty()) << "setpriv (util-linux) is needed to test as root";
        launcher = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    } else {
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
    }

    RunningServer server = StartServer({"--unix", path}, launcher);
    EXPECT_TRUE(server.address.empty()) << "took the path over: " << server.process->Output();
    ASSERT_TRUE(server.process->WaitForExit(Deadline));
    EXPECT_EQ(server.process->ExitCode(), 2);
    EXPECT_NE(server.process->Stderr().find(std::strerror(EACCES)), std::string::npos)
        << server.process->Stderr();

    // Still their socket, and still answering.
    EXPECT_EQ(Inode(path), inode) << "the socket was removed";
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    Fd client(ConnectUnix(path));
    EXPECT_GE(client.get(), 0);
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

TEST(SimboardServerFaults, ARequestMustArriveWithinTheIdleBoundOfItsFirstByte) {
    SocketDir dir;
    const std::string path = dir.Path("a.sock");
    RunningServer server = StartServer({"--unix", path, "--xvc", "--idle-timeout", "1"});
    ASSERT_EQ(server.address, path) << server.process->Output();

    // Requests split across reads, each whole within the bound: served throughout.
    {
        Fd steady(ConnectUnix(path));
        ASSERT_GE(steady.get(), 0);
        const std::string info = "xvcServer_v1.0:16384\n";
        std::string answers;
        for (const char* piece : {"get", "info:get", "info:get", "info:get", "info:get", "info:"}) {
            usleep(300000);
            answers += Exchange(steady.get(), piece, std::strlen(piece) == 3 ? 0 : info.size());
        }
        EXPECT_EQ(answers, info + info + info + info + info);
    }

    // One byte every 300 ms never lets the idle bound pass, but the request does not end.
    Fd trickling(ConnectUnix(path));
    ASSERT_GE(trickling.get(), 0);
    // A 64-bit shift: its length, then 8 bytes of TMS and 8 of TDI.
    const std::string request = std::string("shift:") + '\x40' + std::string(3 + 2 * 8, '\0');
    bool dropped = false;
    for (char byte : request) {
        if (send(trickling.get(), &byte, 1, MSG_NOSIGNAL) != 1) {
            dropped = true;
            break;
        }
        pollfd p{trickling.get(), POLLIN, 0};
        if (poll(&p, 1, 300) > 0) {
            dropped = true;
            break;
        }
    }
    EXPECT_TRUE(dropped && ClosedByPeer(trickling.get())) << server.process->Stderr();
    EXPECT_TRUE(server.process->WaitForStderr("took 1 s without finishing a request", Deadline))
        << server.process->Stderr();
    Fd next(ConnectUnix(path));
    ASSERT_GE(next.get(), 0);
    EXPECT_FALSE(Exchange(next.get(), "getinfo:", 1).empty()) << "the board stayed held";
}

TEST(SimboardServerFaults, ClientThatLeavesOneAnswerUnreadIsDroppedBeforeTheBuffersFill) {
    // Its buffers have room for years of such answers, and the idle bound is off.
    for (bool xvc : {false, true}) {
        for (bool tcp : {false, true}) {
            SCOPED_TRACE(std::string(xvc ? "XVC" : "remote_bitbang") + (tcp ? " TCP" : " Unix"));
            SocketDir dir;
            const std::string path = dir.Path("a.sock");
            std::vector<std::string> options{"--idle-timeout", "0", "--unread-timeout", "1"};
            if (tcp) {
                options.insert(options.end(), {"--port", "0"});
            } else {
                options.insert(options.end(), {"--unix", path});
            }
            if (xvc) options.push_back("--xvc");
            RunningServer server = StartServer(options);
            ASSERT_FALSE(server.address.empty()) << server.process->Output();
            const auto connect = [&] { return tcp ? ConnectTcp(server.port) : ConnectUnix(path); };
            {
                Fd unread(connect());
                ASSERT_GE(unread.get(), 0);
                const std::string request = Request(xvc);
                ASSERT_EQ(send(unread.get(), request.data(), request.size(), MSG_NOSIGNAL),
                          static_cast<ssize_t>(request.size()));
                EXPECT_TRUE(
                    server.process->WaitForStderr("left its answers unread for 1 s", Deadline))
                    << server.process->Stderr();
                EXPECT_TRUE(EndsAfterItsAnswers(unread.get()));
            }
            // A client that reads its answers, however slowly, keeps the board.
            Fd next(connect());
            ASSERT_GE(next.get(), 0);
            for (int i = 0; i < 3; ++i) {
                EXPECT_FALSE(Exchange(next.get(), Request(xvc), 1).empty()) << "round " << i;
                usleep(600000);
            }
            server.process->Terminate();
            ASSERT_TRUE(server.process->WaitForExit(Deadline));
            const std::string& log = server.process->Stderr();
            EXPECT_EQ(log.find("unread", log.find("unread") + 1), std::string::npos) << log;
        }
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
