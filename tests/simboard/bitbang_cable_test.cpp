// SPDX-License-Identifier: MIT
// The remote_bitbang requests against a board that records every port access, so that
// the pin wiring is checked byte by byte.
#include "sim/server/bitbang_cable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Defaulted equality lets a whole access log be compared as one vector.
struct Access {
    bool write;
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const Access&) const = default;
};

// A read of Base+1 returns `status` and a read of any other port returns `data`. Every read and
// write is logged in order.
class RecordingBoard final : public sim::Board {
  public:
    std::uint8_t data = 0;    // what the data register reads back
    std::uint8_t status = 0;  // what the status register shows
    std::vector<Access> log;

    std::uint8_t Read(std::uint16_t port) override {
        const std::uint8_t value = port == Base + 1 ? status : data;
        log.push_back({false, port, value});
        return value;
    }
    void Write(std::uint16_t port, std::uint8_t value) override {
        log.push_back({true, port, value});
    }
    static constexpr std::uint16_t Base = 0x278;
};

struct WriteCase {
    char request;
    std::uint8_t readBack;  // the data register's level when the cable starts
    std::uint8_t written;
};

// TDI bit 0, TCK bit 1, TMS bit 2, bit 3 low, bit 4 high, bits 5-7 as read back.
const WriteCase WriteCases[] = {
    {'0', 0x00, 0x10}, {'1', 0x00, 0x11}, {'2', 0x00, 0x14}, {'3', 0x00, 0x15},
    {'4', 0x00, 0x12}, {'5', 0x00, 0x13}, {'6', 0x00, 0x16}, {'7', 0x00, 0x17},
    {'0', 0xFF, 0xF0}, {'7', 0xFF, 0xF7}, {'4', 0xA8, 0xB2}, {'1', 0x4F, 0x51},
};

// Digit requests set TDI from bit 0 of the request's value, TMS from bit 1 and TCK from bit 2. The
// byte written also sets bit 4, clears bit 3 and keeps bits 5-7 of the data register as read back
// at construction. For example, '4' over 0xA8 gives 0xA0 + 0x10 + 0x02 = 0xB2. The log is cleared
// after construction, so exactly one write per request is expected.
TEST(BitbangCable, WriteRequestsDriveTckTmsTdiOnTheDataRegister) {
    for (const WriteCase& c : WriteCases) {
        SCOPED_TRACE(std::string("request ") + c.request + " read-back " +
                     std::to_string(c.readBack));
        RecordingBoard board;
        board.data = c.readBack;
        simboard::BitbangCable cable(board, RecordingBoard::Base);
        board.log.clear();
        std::string reply;
        EXPECT_EQ(cable.Handle(c.request, reply), simboard::Request::Handled);
        EXPECT_EQ(board.log, (std::vector<Access>{{true, RecordingBoard::Base, c.written}}));
        EXPECT_EQ(reply, "");
    }
}

// The reply is bit 4 of the status register, not inverted: 0x10 gives '1' and 0xEF gives '0'. The
// register is read once, and the answer is appended to any reply already held.
TEST(BitbangCable, ReadAnswersStatusBitFourUninverted) {
    const struct {
        std::uint8_t status;
        char answer;
    } cases[] = {{0x10, '1'}, {0xFF, '1'}, {0x00, '0'}, {0xEF, '0'}, {0x08, '0'}, {0x20, '0'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RecordingBoard board;
        board.status = c.status;
        simboard::BitbangCable cable(board, RecordingBoard::Base);
        board.log.clear();
        std::string reply = "x";
        EXPECT_EQ(cable.Handle('R', reply), simboard::Request::Handled);
        EXPECT_EQ(reply, std::string("x") + c.answer);  // appended, earlier answers kept
        EXPECT_EQ(board.log, (std::vector<Access>{{false, RecordingBoard::Base + 1, c.status}}));
    }
}

TEST(BitbangCable, BlinkResetAndSleepRequestsTouchNoPin) {
    for (char request : std::string("BbrstuZz")) {
        SCOPED_TRACE(request);
        RecordingBoard board;
        simboard::BitbangCable cable(board, RecordingBoard::Base);
        board.log.clear();
        std::string reply;
        EXPECT_EQ(cable.Handle(request, reply), simboard::Request::Handled);
        EXPECT_TRUE(board.log.empty());
        EXPECT_EQ(reply, "");
    }
}

// Only uppercase 'Q' quits; '8' is just past the digit requests. A refused byte still returns
// without any port access or reply text.
TEST(BitbangCable, QuitAndForeignBytesTouchNoPin) {
    const struct {
        unsigned char request;
        simboard::Request result;
    } cases[] = {
        {'Q', simboard::Request::Quit},
        {'8', simboard::Request::Malformed},
        {'/', simboard::Request::Malformed},
        {'\n', simboard::Request::Malformed},
        {'x', simboard::Request::Malformed},
        {'q', simboard::Request::Malformed},
        // SWD requests: this board has JTAG only
        {'c', simboard::Request::Malformed},
        {'d', simboard::Request::Malformed},
        {'O', simboard::Request::Malformed},
        {0x00, simboard::Request::Malformed},
        {0xB0, simboard::Request::Malformed},
    };
    for (const auto& c : cases) {
        // Cast to int so the trace shows the byte as a number, even when it is unprintable.
        SCOPED_TRACE(static_cast<int>(c.request));
        RecordingBoard board;
        simboard::BitbangCable cable(board, RecordingBoard::Base);
        board.log.clear();
        std::string reply;
        EXPECT_EQ(cable.Handle(c.request, reply), c.result);
        EXPECT_TRUE(board.log.empty());
        EXPECT_EQ(reply, "");
    }
}

// Hex is two uppercase digits. The character in quotes is added only for a printable byte.
TEST(BitbangCable, MalformedByteIsNamedInHex) {
    EXPECT_EQ(simboard::DescribeMalformed('x'), "byte 0x78 ('x') is not a remote_bitbang request");
    EXPECT_EQ(simboard::DescribeMalformed('\n'), "byte 0x0A is not a remote_bitbang request");
    EXPECT_EQ(simboard::DescribeMalformed(0xFF), "byte 0xFF is not a remote_bitbang request");
}

}  // namespace
