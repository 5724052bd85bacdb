// SPDX-License-Identifier: MIT
// The access path, the logging dummy, trace, close and the attached simulated pair.
#include "port/port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/port_testing.h"

namespace {

// Shared log of every call the recording pair receives, in order; the pair are plain functions
// with no context, so they can only record here, and SetUp clears it so each test starts empty.
std::vector<std::string> Accesses;

// Logs the port in decimal (0x379 gives "r 889") and returns a byte derived from the port, so a
// test can tell which port's value came back: 0x379 ^ 0xA5 is 0x3DC, cut to 0xDC.
std::uint8_t RecordingRead(std::uint16_t port) {
    Accesses.push_back("r " + std::to_string(port));
    return static_cast<std::uint8_t>(port ^ 0xA5);
}

// Logs port and value in decimal, so PortWrite(0x378, 7) becomes "w 888 7".
void RecordingWrite(std::uint16_t port, std::uint8_t value) {
    Accesses.push_back("w " + std::to_string(port) + " " + std::to_string(value));
}

// A fixed 0x42 that differs from RecordingRead's 0xDC on 0x379, so a read shows which attached
// pair is serving.
std::uint8_t OtherRead(std::uint16_t) {
    return 0x42;
}
void OtherWrite(std::uint16_t, std::uint8_t) {}

class PortTest : public ::testing::Test {
  protected:
    // Resets before clearing the log so a driver, trace flag or attachment from an earlier test
    // cannot reach this one.
    void SetUp() override {
        ResetPortForTest();
        Accesses.clear();
    }
    // Resetting again leaves the port state as at program start for any test that runs next.
    void TearDown() override { ResetPortForTest(); }
};

// With nothing installed, each access prints one line with address and data in hex without leading
// zeros, and every read gives 0.
TEST_F(PortTest, DummyPrintsOneLinePerAccessAndReadsZero) {
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    testing::internal::CaptureStdout();
    const std::uint8_t value = PortRead(0x378);
    PortWrite(0x378, 0x14);
    PortWrite(0x3BC, 0xFF);  // lower-case hex, no prefix
    PortRead(0xFFFF);        // the whole 16-bit port range
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "dummy input addr 378\n"
              "dummy output addr 378 data 14\n"
              "dummy output addr 3bc data ff\n"
              "dummy input addr ffff\n");
    EXPECT_EQ(value, 0);
}

// Once a pair is installed the dummy prints nothing and each access reaches the pair exactly once,
// addresses in decimal in the log.
TEST_F(PortTest, AccessesReachTheInstalledPairOnceEach) {
    InstallPortPairForTest(RecordingRead, RecordingWrite);
    EXPECT_NE(GetPortDriverKind(), PortDriverKind::None);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PortRead(0x379), 0xDC);  // (0x379 ^ 0xA5) in 8 bits
    PortWrite(0x378, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no trace, no dummy
    EXPECT_EQ(Accesses, (std::vector<std::string>{"r 889", "w 888 7"}));
}

// Trace prints after the back-end has run, so an input line carries the byte read; the dummy's own
// line comes first, and installing a pair mid-test keeps trace on.
TEST_F(PortTest, TraceEchoesEveryAccessOfEveryBackEnd) {
    SetPortTrace(true);
    testing::internal::CaptureStdout();
    PortRead(0x379);
    PortWrite(0x378, 0x14);
    InstallPortPairForTest(RecordingRead, RecordingWrite);
    PortRead(0x379);  // the byte read is 0x379 ^ 0xA5 -> 0xdc
    PortWrite(0x37A, 0xC3);
    SetPortTrace(false);
    PortWrite(0x378, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "dummy input addr 379\n"
              "trace input addr 379 data 0\n"
              "dummy output addr 378 data 14\n"
              "trace output addr 378 data 14\n"
              "trace input addr 379 data dc\n"
              "trace output addr 37a data c3\n");
    // The two traced pair accesses plus the final untraced write.
    EXPECT_EQ(Accesses.size(), 3u);  // traced accesses still reach the pair once each
}

// Closing uninstalls the pair, so later reads go to the dummy and never to the recording
// functions.
TEST_F(PortTest, CloseInstallsTheDummyAgain) {
    InstallPortPairForTest(RecordingRead, RecordingWrite);
    ClosePortDriver();
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PortRead(0x378), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dummy input addr 378\n");
    EXPECT_TRUE(Accesses.empty());
}

// A close with no driver open is allowed and keeps the dummy in place.
TEST_F(PortTest, CloseWithNothingOpenLeavesTheDummy) {
    ClosePortDriver();
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    testing::internal::CaptureStdout();
    PortWrite(0x278, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dummy output addr 278 data 3\n");
}

// Attaching only stores the pair; each OpenPortDriver installs whatever is attached at that
// moment, and only a null pair removes the attachment.
TEST_F(PortTest, AttachedPairIsChosenOnEveryOpenUntilDetached) {
    EXPECT_FALSE(OpenPortDriver(0x378));  // no system back-end in tests, nothing attached
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);

    AttachSimulatedPort(RecordingRead, RecordingWrite);
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);  // attaching installs nothing
    EXPECT_STREQ(GetPortDriverName(), "dummy");
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Simulated);
    EXPECT_STREQ(GetPortDriverName(), "simulated board");
    PortWrite(0x378, 5);
    EXPECT_EQ(Accesses, (std::vector<std::string>{"w 888 5"}));

    ClosePortDriver();  // uninstalls, but the attachment stays
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Simulated);

    AttachSimulatedPort(OtherRead, OtherWrite);  // a new pair from the next open on
    EXPECT_EQ(PortRead(0x379), 0xDC);            // (0x379 ^ 0xA5) in 8 bits
    // Reopening is what switches to the newly attached pair.
    ASSERT_TRUE(OpenPortDriver(0x378));
    EXPECT_EQ(PortRead(0x379), 0x42);

    // A null pair detaches, so after the close no back-end is left to open.
    AttachSimulatedPort(nullptr, nullptr);
    ClosePortDriver();
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

// A pair with either member null detaches completely rather than keeping the previous full pair.
TEST_F(PortTest, HalfAPairDetaches) {
    AttachSimulatedPort(RecordingRead, RecordingWrite);
    AttachSimulatedPort(RecordingRead, nullptr);
    EXPECT_FALSE(OpenPortDriver(0x378));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

// Reset clears the installed driver, the trace flag and the attachment together.
TEST_F(PortTest, ResetRestoresProgramStart) {
    AttachSimulatedPort(RecordingRead, RecordingWrite);
    SetPortTrace(true);
    ASSERT_TRUE(OpenPortDriver(0x378));
    ResetPortForTest();
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    testing::internal::CaptureStdout();
    PortRead(0x378);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dummy input addr 378\n");  // no trace
    EXPECT_FALSE(OpenPortDriver(0x378));                                          // detached
}

}  // namespace
