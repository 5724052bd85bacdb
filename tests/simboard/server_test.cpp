// SPDX-License-Identifier: MIT
// lamero-simboard as a program: options, loopback TCP and Unix sockets, one client at a
// time, and what a client that ends or misbehaves leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simboard/running_server.h"

namespace {

using simboard_test::ClosedByPeer;
using simboard_test::ConnectTcp;
using simboard_test::ConnectUnix;
using simboard_test::Exchange;
using simboard_test::Fd;
using simboard_test::StartServer;

// Upper bound for each wait on the server's stderr or exit, so a server that never writes the
// message or never stops fails the check instead of hanging the test.
constexpr std::chrono::seconds Deadline(10);

// A TDO sample is '0' or '1'.
bool IsSample(const std::string& answer) {
    // Exactly one byte: an empty reply or a longer one does not count as a sample.
    return answer.size() == 1 && (answer[0] == '0' || answer[0] == '1');
}

// The local address of the listening TCP socket on port, from the kernel's table
// (/proc/net/tcp, hex, address in network order read as a little-endian word).
std::string ListeningAddress(std::uint16_t port) {
    // Only the IPv4 table is read, so a server listening on IPv6 alone comes out as not listed.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[8];
    // For port 3335 (0x0D07) this builds ":0D07", the upper-case hex the table prints after the
    // local address's colon.
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        // The first four columns are slot, local address, remote address and state; the heading
        // line yields the state "st" and never matches.
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 8 && local.substr(8) == wanted) {
            return local.substr(0, 8);
        }
    }
    // No hex address can equal this, so the caller's comparison fails and prints it.
    return "not listed";
}

TEST(SimboardServer, ListensOnLoopbackAndRefusesASecondClient) {
    // Port 0 lets the kernel choose a free port; a port still 0 afterwards means none was
    // reported, and the server's output is printed.
    auto server = StartServer({"--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    EXPECT_EQ(ListeningAddress(server.port), "0100007F") << "not bound to 127.0.0.1 alone";
    Fd first(ConnectTcp(server.port));
    ASSERT_GE(first.get(), 0);
    // Each R asks for one TDO sample, so exactly one answer byte is awaited.
    EXPECT_TRUE(IsSample(Exchange(first.get(), "0R", 1)));

    Fd second(ConnectTcp(server.port));
    ASSERT_GE(second.get(), 0);  // the kernel completes the handshake; the server hangs up
    EXPECT_TRUE(ClosedByPeer(second.get()));
    // The refusal is reported on stderr while the first session stays open.
    EXPECT_TRUE(server.process->WaitForStderr("refused a second client", Deadline));

    EXPECT_TRUE(IsSample(Exchange(first.get(), "2R", 1))) << "the first client lost the board";
}

TEST(SimboardServer, QuitEndsTheSessionAndTheNextClientIsServed) {
    auto server = StartServer({"--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    {
        Fd client(ConnectTcp(server.port));
        ASSERT_GE(client.get(), 0);
        // Answers before the quit still arrive; nothing after it is read.
        EXPECT_EQ(Exchange(client.get(), "0R1RBbrstuQR", 3).size(), 2u);
        // Three answers are asked for but only the two R before the Q come back, and then the
        // server closes this connection.
        EXPECT_TRUE(ClosedByPeer(client.get()));
    }
    // The inner scope has closed the quitting client, and the server accepts the next one.
    Fd next(ConnectTcp(server.port));
    ASSERT_GE(next.get(), 0);
    EXPECT_TRUE(IsSample(Exchange(next.get(), "R", 1)));
}

TEST(SimboardServer, ForeignByteClosesTheConnectionWithAMessageAndTheServerGoesOn) {
    // Each case sends a valid sample request, then a foreign byte and an R that goes unanswered;
    // only a printable byte is quoted after its hex value.
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"0R8R", "byte 0x38 ('8') is not a remote_bitbang request"},
        {"0R\nR", "byte 0x0A is not a remote_bitbang request"},
        {std::string("0R\0R", 4), "byte 0x00 is not a remote_bitbang request"},
    };
    auto server = StartServer({"--port", "0"});
    ASSERT_NE(server.port, 0) << server.process->Output();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Fd client(ConnectTcp(server.port));
        ASSERT_GE(client.get(), 0);
        // Two answers are asked for and only the R before the foreign byte is answered.
        EXPECT_TRUE(IsSample(Exchange(client.get(), c.bytes, 2)));
        EXPECT_TRUE(ClosedByPeer(client.get()));
        EXPECT_TRUE(server.process->WaitForStderr(c.message, Deadline)) << server.process->Stderr();
    }
    // One server process saw every case, so a misbehaving client ends only its own connection.
    Fd after(ConnectTcp(server.port));
    ASSERT_GE(after.get(), 0);
    EXPECT_TRUE(IsSample(Exchange(after.get(), "R", 1)));
}

TEST(SimboardServer, UnixSocketIsTheOwnersAloneAndGoesAwayWithTheServer) {
    char dir[] = "/tmp/simboard-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/board.sock";
    {
        auto server = StartServer({"--unix", path});
        ASSERT_EQ(server.address, path) << server.process->Output();
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        // Masking with 0777 drops the file-type bits: read and write for the owner, nothing for
        // group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        {
            Fd client(ConnectUnix(path));
            ASSERT_GE(client.get(), 0);
            EXPECT_TRUE(IsSample(Exchange(client.get(), "4R", 1)));
        }
        // The client has already closed, so the server is idle when terminated.
        server.process->Terminate();
        ASSERT_TRUE(server.process->WaitForExit(Deadline));
        EXPECT_EQ(server.process->ExitCode(), 0);
        // A nonzero result from access means the socket path no longer exists.
        EXPECT_NE(access(path.c_str(), F_OK), 0) << "socket file left behind";
    }
    // rmdir removes only an empty directory, so a leftover socket file also leaves the directory.
    rmdir(dir);
}

TEST(SimboardServer, RefusesBadOptionsAndNeverReplacesAFile) {
    char dir[] = "/tmp/simboard-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string existing = std::string(dir) + "/existing";
    std::ofstream(existing).put('x');

    // The two runs of --unix existing alone check different messages, so that run's stderr must
    // hold both "cannot listen" and "not a socket".
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--model", "no-such-board"}, "unknown model 'no-such-board'"},
        {{"--port", "65536"}, "--port takes 0 to 65535"},
        {{"--port", "12x"}, "--port takes 0 to 65535"},
        {{"--port", "0", "--unix", existing}, "either --port or --unix"},
        {{"--unix", existing}, "cannot listen"},
        {{"--host", "0.0.0.0"}, "unknown option"},
        {{"--model"}, "missing value"},
        {{"--unix", ""}, "--unix needs a socket path"},  // an unset shell variable
        {{"--unix", "", "--port", "0"}, "--unix needs a socket path"},
        {{"--unix", existing, "--port", "3335"}, "either --port or --unix"},
        {{"--unix", existing}, "not a socket"},
        {{"--idle-timeout", "-1"}, "--idle-timeout takes 0 to 86400 seconds"},
        {{"--idle-timeout", "86401"}, "--idle-timeout takes 0 to 86400 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto server = StartServer(c.options);
        // An empty address means the server never announced a listening socket.
        EXPECT_TRUE(server.address.empty());
        ASSERT_TRUE(server.process->WaitForExit(Deadline));
        EXPECT_EQ(server.process->ExitCode(), 2);
        EXPECT_NE(server.process->Stderr().find(c.message), std::string::npos)
            << server.process->Stderr();
    }
    // The file must still be regular after every run, so no refused --unix run removed or replaced
    // it.
    struct stat info {};
    ASSERT_EQ(stat(existing.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    unlink(existing.c_str());
    rmdir(dir);
}

}  // namespace
