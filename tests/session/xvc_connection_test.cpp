// SPDX-License-Identifier: MIT
// The run's XVC connection tells a connection that the server dropped while the window
// processed messages (the first exchange after them finds it closed, and nothing of it
// reached the board) from one that closed later, part of the way through a step.
#include "session/xvc_connection.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/jtag/scripted_server.h"

namespace {

// A server that answers getinfo:, settck: and then `answered` shift: messages, and
// closes the connection.
void AnswerThenClose(int fd, int answered) {
    ScriptedServer::Read(fd, 8);
    ScriptedServer::Write(fd, "xvcServer_v1.0:64\n");
    const std::string settck = ScriptedServer::Read(fd, 11);
    ScriptedServer::Write(fd, settck.substr(7));
    for (int i = 0; i < answered; ++i) {
        const std::string head = ScriptedServer::Read(fd, 10);
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(head[6 + b])) << (8 * b);
        const std::size_t bytes = (bits + 7) / 8;
        ScriptedServer::Read(fd, 2 * bytes);
        ScriptedServer::Write(fd, std::string(bytes, '\0'));
    }
}

struct DropCase {
    const char* name;
    int answered;        // shift: messages the server answers before it closes
    int processedAfter;  // the window processes messages after this many exchanges
    bool droppedWhileIdle;
};
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class XvcConnectionTest : public testing::TestWithParam<DropCase> {};

TEST_P(XvcConnectionTest, OnlyTheFirstExchangeAfterMessagesIsADropWhileIdle) {
    const DropCase& c = GetParam();
    ScriptedServer server([&](int fd) { AnswerThenClose(fd, c.answered); });
    XvcConnection connection(false);
    ASSERT_EQ(connection.Open("127.0.0.1", server.Port()), XvcFailure::None)
        << connection.FailureText();
    std::uint8_t bits[8] = {1, 0, 1, 1, 0, 0, 1, 0};
    std::uint8_t captured[8] = {};
    for (int exchange = 0; exchange <= c.answered; ++exchange) {
        if (exchange == c.processedAfter) connection.MessagesProcessed();
        connection.Scan(false, bits, captured, 8);
        EXPECT_EQ(connection.Deliver(), exchange < c.answered) << "exchange " << exchange;
    }
    EXPECT_EQ(connection.Failure(), XvcFailure::Closed) << connection.FailureText();
    EXPECT_EQ(connection.DroppedWhileIdle(), c.droppedWhileIdle);
    // What the failed connection is given afterwards does not change the verdict.
    connection.Scan(false, bits, captured, 8);
    EXPECT_FALSE(connection.Deliver());
    EXPECT_EQ(connection.DroppedWhileIdle(), c.droppedWhileIdle);
}

INSTANTIATE_TEST_SUITE_P(
    , XvcConnectionTest,
    testing::Values(DropCase{"ClosedAtTheFirstExchange", 0, 0, true},
                    DropCase{"ClosedAtTheFirstExchangeAfterMessages", 2, 2, true},
                    DropCase{"ClosedAtTheSecondExchangeAfterMessages", 2, 1, false}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace
