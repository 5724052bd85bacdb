// SPDX-License-Identifier: MIT
// The XVC requests against a target that records every TCK cycle, so that the bit order
// of the vectors and the framing of the requests are checked cycle by cycle.
#include "sim/server/xvc_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Clocked {
    bool tms;
    bool tdi;
    bool operator==(const Clocked&) const = default;
};

// Answers each cycle with the next scripted TDO bit (0 once the script runs out).
class RecordingTarget final : public simboard::JtagTarget {
  public:
    std::vector<bool> tdo;
    std::vector<Clocked> cycles;
    bool Cycle(bool tms, bool tdi) override {
        cycles.push_back({tms, tdi});
        return cycles.size() <= tdo.size() && tdo[cycles.size() - 1];
    }
};

std::string Bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text.push_back(static_cast<char>(v));
    return text;
}

struct Exchange {
    simboard::Session session;
    std::string reply;
    std::string why;
};

Exchange Send(simboard::XvcProtocol& protocol, const std::string& request) {
    Exchange e;
    e.session = protocol.Take(reinterpret_cast<const unsigned char*>(request.data()),
                              request.size(), e.reply, e.why);
    return e;
}

TEST(XvcProtocol, GetinfoAnnouncesTheVectorSizeAndSettckGrantsThePeriod) {
    RecordingTarget target;
    simboard::XvcProtocol protocol(target, 2048);
    const Exchange e = Send(protocol, "getinfo:settck:" + Bytes({0xA6, 0, 0, 0}));
    EXPECT_EQ(e.session, simboard::Session::Open);
    EXPECT_EQ(e.reply, "xvcServer_v1.0:2048\n" + Bytes({0xA6, 0, 0, 0}));
    EXPECT_TRUE(target.cycles.empty());
}

TEST(XvcProtocol, ShiftClocksEveryBitLeastSignificantFirstAndAnswersTdo) {
    RecordingTarget target;
    // 10 bits: TDO 1 on cycles 0, 3 and 9.
    target.tdo = {true, false, false, true, false, false, false, false, false, true};
    simboard::XvcProtocol protocol(target, 64);
    // TMS 0b10'0000'0011, TDI 0b01'1000'0100, two bytes each.
    const std::string request = "shift:" + Bytes({10, 0, 0, 0, 0x03, 0x02, 0x84, 0x01});
    // The request arrives in three pieces, split inside the name and inside the vectors.
    Exchange first = Send(protocol, request.substr(0, 3));
    Exchange second = Send(protocol, request.substr(3, 7));
    EXPECT_TRUE(first.reply.empty());
    EXPECT_TRUE(second.reply.empty());
    const Exchange last = Send(protocol, request.substr(10));
    EXPECT_EQ(last.session, simboard::Session::Open);
    EXPECT_EQ(last.reply, Bytes({0x09, 0x02}));
    const std::vector<Clocked> expected = {{1, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 0},
                                         {0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}};
    EXPECT_EQ(target.cycles, expected);
}

TEST(XvcProtocol, RequestsThatAreNoneAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::uint32_t vectorBytes;
        std::string request;
        std::string reason;
    };
    const Case cases[] = {
        {"unknown command", 64, "gotinfo:", "'gotinfo:' is not an XVC command"},
        {"binary garbage", 64, Bytes({0x00, 0xFF}), "'\\x00\\xFF' is not an XVC command"},
        // 33 bits take 5 bytes each of TMS and TDI: 10 bytes, more than 8 announced.
        {"shift too long", 8, "shift:" + Bytes({33, 0, 0, 0}),
         "shift of 33 bits is longer than the 8 vector bytes announced (TMS and TDI together)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        simboard::XvcProtocol protocol(target, c.vectorBytes);
        const Exchange e = Send(protocol, c.request);
        EXPECT_EQ(e.session, simboard::Session::Malformed);
        EXPECT_EQ(e.why, c.reason);
        EXPECT_TRUE(target.cycles.empty());
    }
}

TEST(XvcProtocol, TheLongestShiftAnnouncedIsServedAndANewClientStartsClean) {
    RecordingTarget target;
    simboard::XvcProtocol protocol(target, 8);
    // 32 bits: 4 bytes each, exactly the 8 announced.
    const Exchange e = Send(protocol, "shift:" + Bytes({32, 0, 0, 0}) + std::string(8, '\0'));
    EXPECT_EQ(e.session, simboard::Session::Open);
    EXPECT_EQ(e.reply, std::string(4, '\0'));
    EXPECT_EQ(target.cycles.size(), 32u);

    // A client that left half a request behind does not garble the next one.
    Send(protocol, "shi");
    protocol.Connected();
    EXPECT_EQ(Send(protocol, "getinfo:").reply, "xvcServer_v1.0:8\n");
}

}  // namespace
