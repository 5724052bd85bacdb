// SPDX-License-Identifier: MIT
// The XVC network cable against scripted servers: the bytes of each message, the batching
// of queued scans, and every way a server can fail the cable.
#include "jtag/xvc_cable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "tests/jtag/scripted_server.h"

namespace {

constexpr XvcTimeouts Short{500, 300};

std::string Le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

// Answers getinfo: and settck: as a server with the given vector size does.
void Greet(int fd, std::uint32_t vectorBytes) {
    EXPECT_EQ(ScriptedServer::Read(fd, 8), "getinfo:");
    ScriptedServer::Write(fd, "xvcServer_v1.0:" + std::to_string(vectorBytes) + "\n");
    const std::string settck = ScriptedServer::Read(fd, 11);
    EXPECT_EQ(settck.substr(0, 7), "settck:");
    ScriptedServer::Write(fd, settck.substr(7));
}

struct Shift {
    std::uint32_t bits;
    std::string tms;
    std::string tdi;
};

// Reads one shift: message.
Shift ReadShift(int fd) {
    Shift s{};
    const std::string head = ScriptedServer::Read(fd, 10);
    if (head.size() < 10 || head.substr(0, 6) != "shift:") return s;
    for (int i = 0; i < 4; ++i) {
        s.bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(head[6 + i])) << (8 * i);
    }
    const std::size_t bytes = (s.bits + 7) / 8;
    s.tms = ScriptedServer::Read(fd, bytes);
    s.tdi = ScriptedServer::Read(fd, bytes);
    return s;
}

bool Bit(const std::string& v, std::size_t i) {
    return (static_cast<unsigned char>(v[i / 8]) >> (i % 8)) & 1;
}

class XvcCableTest : public testing::Test {
  protected:
    void SetUp() override { ResetJtagForTest(); }
    void TearDown() override { UseCable(nullptr); }
};

TEST_F(XvcCableTest, OpenAsksForTheVectorSizeAndSetsTck) {
    std::string settck;
    ScriptedServer server([&](int fd) {
        EXPECT_EQ(ScriptedServer::Read(fd, 8), "getinfo:");
        ScriptedServer::Write(fd, "xvcServer_v1.0:2048\n");
        settck = ScriptedServer::Read(fd, 11);
        ScriptedServer::Write(fd, Le32(200));
        ScriptedServer::WaitForClose(fd);
    });
    XvcCable cable(false, Short);
    ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
    EXPECT_EQ(cable.VectorBytes(), 1024u);  // half of the announced size, for TMS and TDI each
    EXPECT_EQ(settck, "settck:" + Le32(XvcTckPeriodNs));
    EXPECT_EQ(cable.Counts().roundTrips, 2);
    cable.Close();
}

// An IR and a DR scan from Test-Logic-Reset go out as one message only when their
// captures are asked for, with TDO delivered into both capture vectors.
TEST_F(XvcCableTest, ScansAreQueuedAndSentTogetherWhenTheCapturesAreAsked) {
    Shift got;
    ScriptedServer server([&](int fd) {
        Greet(fd, 2048);
        got = ReadShift(fd);
        // TDO: ones exactly at the first IR bit and the last DR bit.
        std::string tdo((got.bits + 7) / 8, '\0');
        const std::size_t ones[] = {6 + 4, 6 + 4 + 6 + 2 + 3 + 7};
        for (std::size_t bit : ones)
            tdo[bit / 8] = static_cast<char>(tdo[bit / 8] | (1 << (bit % 8)));
        ScriptedServer::Write(fd, tdo);
        ScriptedServer::WaitForClose(fd);
    });
    XvcCable cable(false, Short);
    ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
    UseCable(&cable);
    const std::uint8_t ir[6] = {0, 1, 0, 0, 0, 0};
    const std::uint8_t dr[8] = {1, 1, 0, 1, 0, 0, 0, 1};
    std::uint8_t irCap[6] = {9, 9, 9, 9, 9, 9};
    std::uint8_t drCap[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ShiftIr(ir, irCap, 6);
    ShiftDr(dr, drCap, 8);
    EXPECT_EQ(cable.Counts().messages, 2);  // getinfo and settck only, so far
    ASSERT_TRUE(DeliverCaptures());
    EXPECT_EQ(cable.Counts().roundTrips, 3);
    EXPECT_EQ(cable.Counts().messages, 3);

    // Go idle (5 + 1), IR: 4 moves, 6 bits, 2 moves; DR: 3 moves, 8 bits, 2 moves.
    ASSERT_EQ(got.bits, 6u + 12 + 13);
    const std::string tms =
        "111110"
        "1100"
        "000001"
        "10"
        "100"
        "00000001"
        "10";
    std::string tdi(got.bits, '0');
    for (int i = 0; i < 6; ++i) tdi[10 + i] = static_cast<char>('0' + ir[i]);
    for (int i = 0; i < 8; ++i) tdi[6 + 12 + 3 + i] = static_cast<char>('0' + dr[i]);
    std::string sentTms, sentTdi;
    for (std::size_t i = 0; i < got.bits; ++i) {
        sentTms.push_back(Bit(got.tms, i) ? '1' : '0');
        sentTdi.push_back(Bit(got.tdi, i) ? '1' : '0');
    }
    EXPECT_EQ(sentTms, tms);
    EXPECT_EQ(sentTdi, tdi);
    const std::uint8_t irExpected[6] = {1, 0, 0, 0, 0, 0};
    const std::uint8_t drExpected[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<std::uint8_t>(irCap, irCap + 6),
              std::vector<std::uint8_t>(irExpected, irExpected + 6));
    EXPECT_EQ(std::vector<std::uint8_t>(drCap, drCap + 8),
              std::vector<std::uint8_t>(drExpected, drExpected + 8));
    UseCable(nullptr);
    cable.Close();
}

// A server with small vectors gets the queue in several messages, split between scans.
TEST_F(XvcCableTest, AQueueLongerThanOneVectorGoesInSeveralMessagesOfWholeScans) {
    std::vector<std::uint32_t> bits;
    ScriptedServer server([&](int fd) {
        Greet(fd, 16);  // 8 bytes, 64 clocks per vector
        std::uint32_t total = 0;
        while (total < 6 + 10 * 30) {
            const Shift s = ReadShift(fd);
            if (s.bits == 0) break;
            bits.push_back(s.bits);
            total += s.bits;
        }
        // Every answer after all the messages: the client must send before it reads.
        for (std::uint32_t b : bits) ScriptedServer::Write(fd, std::string((b + 7) / 8, '\xFF'));
        ScriptedServer::WaitForClose(fd);
    });
    XvcCable cable(false, Short);
    ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
    UseCable(&cable);
    std::uint8_t out[25] = {};
    std::uint8_t cap[10][25];
    for (auto& c : cap) ShiftDr(out, c, 25);
    ASSERT_TRUE(DeliverCaptures());
    // 6 to go idle, then 30 clocks per 25-bit scan: two scans per 64-clock message.
    EXPECT_EQ(bits, (std::vector<std::uint32_t>{36, 60, 60, 60, 60, 30}));
    EXPECT_EQ(cable.Counts().roundTrips, 3);
    for (auto& c : cap)
        EXPECT_EQ(std::vector<std::uint8_t>(c, c + 25), std::vector<std::uint8_t>(25, 1));
    UseCable(nullptr);
    cable.Close();
}

// A scan longer than one vector is split across messages; its TDO comes back in order.
// The server echoes TDI as TDO, so each capture must equal the bits shifted in.
TEST_F(XvcCableTest, AScanLongerThanOneVectorIsSplitAcrossMessages) {
    std::vector<Shift> shifts;
    std::atomic<std::uint32_t> total{0};
    ScriptedServer server([&](int fd) {
        Greet(fd, 16);  // 8 bytes, 64 clocks per vector
        for (;;) {
            const Shift s = ReadShift(fd);
            if (s.bits == 0) break;
            shifts.push_back(s);
            ScriptedServer::Write(fd, s.tdi);
        }
    });
    XvcCable cable(false, Short);
    ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
    UseCable(&cable);
    std::mt19937 random(7);
    const int lengths[] = {6, 1000, 25, 64, 59};
    std::vector<std::vector<std::uint8_t>> in, cap;
    for (const int n : lengths) {
        in.emplace_back(static_cast<std::size_t>(n));
        for (std::uint8_t& b : in.back()) b = static_cast<std::uint8_t>(random() & 1);
        cap.emplace_back(static_cast<std::size_t>(n), 9);
    }
    ShiftIr(in[0].data(), cap[0].data(), lengths[0]);
    for (std::size_t i = 1; i < in.size(); ++i) ShiftDr(in[i].data(), cap[i].data(), lengths[i]);
    ASSERT_TRUE(DeliverCaptures()) << cable.FailureText();
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(cap[i], in[i]) << "scan " << i;

    // Every message fits the vectors, and together they make the TAP's path.
    std::string tms;
    for (const Shift& s : shifts) {
        EXPECT_LE(s.bits, 64u);
        for (std::size_t i = 0; i < s.bits; ++i) tms.push_back(Bit(s.tms, i) ? '1' : '0');
    }
    // Go idle; each scan to Shift-IR (1100) or Shift-DR (100), its bits with TMS high on
    // the last, Update and back to Run-Test/Idle (10).
    std::string expected = "111110";
    for (std::size_t i = 0; i < in.size(); ++i) {
        expected += (i == 0 ? "1100" : "100") + std::string(in[i].size() - 1, '0') + "110";
    }
    EXPECT_EQ(tms, expected);
    UseCable(nullptr);
    cable.Close();
}

// A long data scan made in parts fills whole vectors and stays in Shift-DR across the
// messages; idle clocks follow with TMS low. The server echoes TDI as TDO.
TEST_F(XvcCableTest, ADataScanInPartsFillsWholeVectorsAndStaysInShiftDr) {
    std::vector<Shift> shifts;
    ScriptedServer server([&](int fd) {
        Greet(fd, 16);  // 8 bytes, 64 clocks per vector
        for (;;) {
            const Shift s = ReadShift(fd);
            if (s.bits == 0) break;
            shifts.push_back(s);
            ScriptedServer::Write(fd, s.tdi);
        }
    });
    XvcCable cable(false, Short);
    ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
    UseCable(&cable);
    std::mt19937 random(11);
    std::vector<std::uint8_t> in(300), cap(300, 9);
    for (std::uint8_t& b : in) b = static_cast<std::uint8_t>(random() & 1);
    ASSERT_TRUE(ShiftDrPart(in.data(), cap.data(), 130, true, false));
    ASSERT_TRUE(ShiftDrPart(in.data() + 130, cap.data() + 130, 70, false, false));
    ASSERT_TRUE(DeliverCaptures()) << cable.FailureText();  // a delivery between parts
    ASSERT_TRUE(ShiftDrPart(in.data() + 200, cap.data() + 200, 100, false, true));
    ASSERT_TRUE(TapIdleClocks(20));
    ASSERT_TRUE(DeliverCaptures()) << cable.FailureText();
    EXPECT_EQ(cap, in);

    std::string tms;
    std::vector<std::uint32_t> sizes;
    for (const Shift& s : shifts) {
        sizes.push_back(s.bits);
        for (std::size_t i = 0; i < s.bits; ++i) tms.push_back(Bit(s.tms, i) ? '1' : '0');
    }
    EXPECT_EQ(tms,
              "111110"
              "100" +
                  std::string(299, '0') + "110" + std::string(20, '0'));
    // Go idle and enter (9 clocks), 200 bits: whole vectors up to the delivery; then the
    // rest, the exit and the idle clocks: 100 + 2 + 20.
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{64, 64, 64, 17, 64, 58}));
    UseCable(nullptr);
    cable.Close();
}

// The design follows TCK up to a third of its 50 MHz clock: a faster grant is refused.
TEST_F(XvcCableTest, AGrantedTckFasterThanTheDesignFollowsIsRefused) {
    const std::uint32_t grants[] = {0, 20, 59, 60, 166, 1000};
    for (const std::uint32_t granted : grants) {
        SCOPED_TRACE(granted);
        ScriptedServer server([&](int fd) {
            ScriptedServer::Read(fd, 8);
            ScriptedServer::Write(fd, "xvcServer_v1.0:64\n");
            ScriptedServer::Read(fd, 11);
            ScriptedServer::Write(fd, Le32(granted));
            ScriptedServer::WaitForClose(fd);
        });
        XvcCable cable(false, Short);
        const XvcFailure opened = cable.Open("127.0.0.1", server.Port());
        cable.Close();
        if (granted >= XvcMinTckPeriodNs) {
            EXPECT_EQ(opened, XvcFailure::None) << cable.FailureText();
        } else {
            EXPECT_EQ(opened, XvcFailure::TckTooFast);
            EXPECT_EQ(cable.Failure(), XvcFailure::TckTooFast);
            EXPECT_NE(cable.FailureText().find("period of " + std::to_string(granted) + " ns"),
                      std::string::npos)
                << cable.FailureText();
        }
    }
}

// The bound holds for the whole exchange: a server that answers a byte at a time, each
// well within the bound, still fails the cable once the bound has passed.
TEST_F(XvcCableTest, AnAnswerTricklingInPastTheBoundStallsTheCable) {
    ScriptedServer server([](int fd) {
        Greet(fd, 64);
        const Shift s = ReadShift(fd);
        for (std::size_t i = 0; i < (s.bits + 7) / 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ScriptedServer::Write(fd, std::string(1, '\0'));
        }
        ScriptedServer::WaitForClose(fd);
    });
    XvcCable cable(false, Short);
    ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
    UseCable(&cable);
    std::uint8_t out[24] = {};
    std::uint8_t cap[24];
    ShiftDr(out, cap, 24);  // 35 clocks: 5 bytes of TDO, the last at 750 ms
    EXPECT_FALSE(DeliverCaptures());
    EXPECT_EQ(cable.Failure(), XvcFailure::Stalled);
    EXPECT_NE(cable.FailureText().find("within 300 ms"), std::string::npos) << cable.FailureText();
    UseCable(nullptr);
}

std::atomic<bool> StopAsked{false};
bool StopAskedCheck() {
    return StopAsked;
}

// The stop check ends a wait long before its bound, as a failure of its own kind: in a
// connection that is never answered, and in an exchange that the server left hanging.
TEST_F(XvcCableTest, TheStopCheckEndsAWaitAtOnce) {
    SetCableStopCheck(StopAskedCheck);
    const XvcTimeouts patient{20000, 20000};
    {
        StopAsked = false;
        ScriptedServer server([](int fd) {
            Greet(fd, 64);
            ReadShift(fd);
            StopAsked = true;  // then the answer never comes
            ScriptedServer::WaitForClose(fd);
        });
        XvcCable cable(false, patient);
        ASSERT_EQ(cable.Open("127.0.0.1", server.Port()), XvcFailure::None) << cable.FailureText();
        UseCable(&cable);
        std::uint8_t out[24] = {};
        std::uint8_t cap[24];
        ShiftDr(out, cap, 24);
        EXPECT_FALSE(DeliverCaptures());
        EXPECT_EQ(cable.Failure(), XvcFailure::Interrupted) << cable.FailureText();
        UseCable(nullptr);
    }
    {
        StopAsked = true;
        DeadListener dead("127.0.0.1", 0);
        ASSERT_TRUE(dead.Ok());
        XvcCable cable(false, patient);
        EXPECT_EQ(cable.Open("127.0.0.1", dead.Port()), XvcFailure::Interrupted)
            << cable.FailureText();
    }
    StopAsked = false;
}

// Each address of a host gets its turn within the bound: a dead first address (as an
// IPv6 address behind a firewall) leaves time for the live one after it.
TEST_F(XvcCableTest, EveryAddressOfAHostGetsItsTurnWithinTheBound) {
    ScriptedServer live([](int fd) {
        Greet(fd, 64);
        ScriptedServer::WaitForClose(fd);
    });
    DeadListener dead("127.0.0.2", live.Port());
    ASSERT_TRUE(dead.Ok());
    DeadListener dead2("127.0.0.3", live.Port());
    ASSERT_TRUE(dead2.Ok());
    SetHostAddressesForTest("dual.test", {"127.0.0.2", "127.0.0.1"});
    XvcCable cable(false, XvcTimeouts{1000, 1000});
    EXPECT_EQ(cable.Open("dual.test", live.Port()), XvcFailure::None) << cable.FailureText();
    cable.Close();

    // When none answers, the reason names each address.
    SetHostAddressesForTest("dead.test", {"127.0.0.2", "127.0.0.3"});
    XvcCable none(false, XvcTimeouts{400, 400});
    EXPECT_EQ(none.Open("dead.test", live.Port()), XvcFailure::Timeout);
    EXPECT_NE(none.FailureText().find("127.0.0.2:"), std::string::npos) << none.FailureText();
    EXPECT_NE(none.FailureText().find("127.0.0.3:"), std::string::npos) << none.FailureText();
}

// The driver's test reset reaches the network's state through the cable seam: a test
// name is forgotten, so it no longer leads to the server.
TEST_F(XvcCableTest, TheDriversTestResetForgetsTheTestNames) {
    ScriptedServer live([](int fd) {
        Greet(fd, 64);
        ScriptedServer::WaitForClose(fd);
    });
    SetHostAddressesForTest("named.test", {"127.0.0.1"});
    XvcCable named(false, XvcTimeouts{1000, 1000});
    ASSERT_EQ(named.Open("named.test", live.Port()), XvcFailure::None) << named.FailureText();
    named.Close();

    ResetJtagForTest();
    XvcCable forgotten(false, XvcTimeouts{1000, 1000});
    EXPECT_EQ(forgotten.Open("named.test", live.Port()), XvcFailure::Unreachable)
        << forgotten.FailureText();
}

// xvc://[::1]:PORT reaches a server on the IPv6 loopback.
TEST_F(XvcCableTest, ABracketedIpv6AddressReachesTheServer) {
    ScriptedServer server(
        [](int fd) {
            Greet(fd, 64);
            ScriptedServer::WaitForClose(fd);
        },
        "::1");
    if (server.Port() == 0) GTEST_SKIP() << "no IPv6 loopback here";
    std::string host;
    std::uint16_t port = 0;
    ASSERT_TRUE(ParseXvcAddress("xvc://[::1]:" + std::to_string(server.Port()), host, port));
    XvcCable cable(false, Short);
    EXPECT_EQ(cable.Open(host, port), XvcFailure::None) << cable.FailureText();
    cable.Close();
}

struct FailureCase {
    const char* name;
    std::function<void(int)> script;  // null: nobody listens at the port
    XvcFailure failure;
    const char* why;  // a part of the text
    bool duringOpen;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class XvcFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(XvcFailureTest, EndsTheCableWithTheReason) {
    const FailureCase& c = GetParam();
    ResetJtagForTest();
    std::uint16_t port = 0;
    std::unique_ptr<ScriptedServer> server;
    if (c.script) {
        server = std::make_unique<ScriptedServer>(c.script);
        port = server->Port();
    } else {
        // A port that was just free: nothing listens there.
        ScriptedServer probe([](int) {});
        port = probe.Port();
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // lets the probe end
        close(fd);
    }
    XvcCable cable(false, Short);
    const XvcFailure opened = cable.Open("127.0.0.1", port);
    if (c.duringOpen) {
        EXPECT_EQ(opened, c.failure);
    } else {
        ASSERT_EQ(opened, XvcFailure::None) << cable.FailureText();
        UseCable(&cable);
        std::uint8_t out[24] = {};
        std::uint8_t cap[24];
        std::fill(cap, cap + 24, 7);
        ShiftDr(out, cap, 24);
        EXPECT_FALSE(DeliverCaptures());
        EXPECT_EQ(std::vector<std::uint8_t>(cap, cap + 24), std::vector<std::uint8_t>(24, 0));
        // A failed cable stays failed and sends nothing more.
        ShiftDr(out, cap, 24);
        EXPECT_FALSE(DeliverCaptures());
        UseCable(nullptr);
    }
    EXPECT_EQ(cable.Failure(), c.failure);
    EXPECT_NE(cable.FailureText().find(c.why), std::string::npos) << cable.FailureText();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, XvcFailureTest,
    testing::Values(FailureCase{"refused", nullptr, XvcFailure::Unreachable, "Connection refused",
                                true},
                    FailureCase{"silent", [](int fd) { ScriptedServer::WaitForClose(fd); },
                                XvcFailure::Timeout, "no answer within 300 ms", true},
                    FailureCase{"hangs up", [](int fd) { ScriptedServer::Read(fd, 8); },
                                XvcFailure::Closed, "closed the connection", true},
                    FailureCase{"not xvc",
                                [](int fd) {
                                    ScriptedServer::Read(fd, 8);
                                    ScriptedServer::Write(fd, "SSH-2.0-OpenSSH_9.2\r\n");
                                    ScriptedServer::WaitForClose(fd);
                                },
                                XvcFailure::Malformed, "SSH-2.0", true},
                    FailureCase{"no size",
                                [](int fd) {
                                    ScriptedServer::Read(fd, 8);
                                    ScriptedServer::Write(fd, "xvcServer_v1.0:\n");
                                    ScriptedServer::WaitForClose(fd);
                                },
                                XvcFailure::Malformed, "xvcServer_v1.0:", true},
                    FailureCase{"no colon",
                                [](int fd) {
                                    ScriptedServer::Read(fd, 8);
                                    ScriptedServer::Write(fd, "xvcServer_v1.0\n");
                                    ScriptedServer::WaitForClose(fd);
                                },
                                XvcFailure::Malformed, "xvcServer_v1.0'", true},
                    FailureCase{"short settck answer",
                                [](int fd) {
                                    ScriptedServer::Read(fd, 8);
                                    ScriptedServer::Write(fd, "xvcServer_v1.0:64\n");
                                    ScriptedServer::Read(fd, 11);
                                    ScriptedServer::Write(fd, "ab");
                                },
                                XvcFailure::Closed, "closed the connection", true},
                    FailureCase{"tiny vectors",
                                [](int fd) {
                                    ScriptedServer::Read(fd, 8);
                                    ScriptedServer::Write(fd, "xvcServer_v1.0:15\n");
                                    ScriptedServer::WaitForClose(fd);
                                },
                                XvcFailure::VectorTooSmall, "vectors of 15 bytes", true},
                    FailureCase{"short shift answer",
                                [](int fd) {
                                    Greet(fd, 64);
                                    ReadShift(fd);
                                    ScriptedServer::Write(fd, "x");
                                    ScriptedServer::WaitForClose(fd);
                                },
                                XvcFailure::Stalled, "1 of 5 bytes received", false},
                    FailureCase{"hangs up in a shift",
                                [](int fd) {
                                    Greet(fd, 64);
                                    ReadShift(fd);
                                },
                                XvcFailure::Closed, "closed the connection", false}),
    [](const testing::TestParamInfo<FailureCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST(XvcAddress, TakesHostAndPortAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"xvc://127.0.0.1", true, "127.0.0.1", 2542},
        {"xvc://lab-pc.local:3000", true, "lab-pc.local", 3000},
        {"xvc://[::1]:2543", true, "::1", 2543},
        {"xvc://[::1]", true, "::1", 2542},
        {"127.0.0.1:2542", false, "", 0},
        {"xvc://", false, "", 0},
        {"xvc://host:", false, "", 0},
        {"xvc://host:0", false, "", 0},
        {"xvc://host:65536", false, "", 0},
        {"xvc://host:25x", false, "", 0},
        {"xvc://host/path", false, "", 0},
        {"xvc://[::1", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        std::uint16_t port = 0;
        EXPECT_EQ(ParseXvcAddress(c.text, host, port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

}  // namespace
