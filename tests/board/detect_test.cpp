// SPDX-License-Identifier: MIT
#include "board/detect.h"

#include <cstdint>
#include <string>
#include <vector>

#include "board/bulk.h"
#include "board/bulk_path.h"
#include "tests/board/board_fixture.h"
#include "tests/board/reporter.h"

namespace {

// Identification captures, bit 0 first: FPGA instruction capture in bits 0-5 (bit 5 is
// its configuration-done flag), the XCF's in 6-13 when present, then the ones shifted in.
constexpr std::uint32_t FpgaDone = 0x31;    // 1,0,0,0,1,1
constexpr std::uint32_t FpgaBlank = 0x11;   // 1,0,0,0,1,0
constexpr std::uint32_t XcfIr = 0x01 << 6;  // 1,0,0,0,0,0,0,0 at bits 6-13
constexpr std::uint32_t OnesFrom14 = 0xFFFFC000;
constexpr std::uint32_t OnesFrom6 = 0xFFFFFFC0;
constexpr std::uint32_t Alive = 0x050000;

const std::string UnsupportedBox = "box 対応していないデバイスの接続です | エラー";
const std::string NoDevice = "status デバイスが見つかりません";
const std::string WiringBox =
    "box ターゲットボードの配線と電源を確認してください | デバイスが見つかりません";

class DetectTest : public RecordingBoardTest {
  protected:
    void SetUp() override {
        RecordingBoardTest::SetUp();
        reporter = RecordingReporter{};
    }
    // Scripts the identification capture and, after it, the USER1 instruction scan and
    // the status word of the alive check (lengths of the chain that the capture shows),
    // then the USER2 instruction scan and capture value of the bulk probe.
    bool Detect(std::uint32_t id, std::uint32_t status, int ir, int dr, std::uint32_t user2 = 0) {
        ScriptCapture(id, 32);
        ScriptCapture(0, ir);
        ScriptCapture(status, dr);
        ScriptCapture(0, ir);
        ScriptCapture(user2, BULK_CAPTURE_BITS);
        return DetectAndReport(reporter);
    }
    RecordingReporter reporter;
};

TEST_F(DetectTest, OutcomesShowTheirTextsInOrder) {
    struct Case {
        std::string name;
        std::uint32_t id;
        std::uint32_t status;
        bool result;
        std::vector<std::string> events;
        int ir, dr;  // lengths left behind (start: 14, 25)
        // identification, plus USER1 and status when alive is asked, plus USER2 and its
        // capture value when the design answers
        std::size_t scans;
    };
    std::vector<Case> cases = {
        {"stuck low: unsupported", 0, 0, false, {UnsupportedBox, NoDevice}, 14, 25, 1},
        {"stuck high: wiring and power", 0xFFFFFFFF, 0, false, {WiringBox, NoDevice}, 14, 25, 1},
        {"bit 0 reads 0",
         OnesFrom14 | XcfIr | (FpgaDone & ~1u),
         0,
         false,
         {WiringBox, NoDevice},
         14,
         25,
         1},
        {"bit 6 reads 0", OnesFrom14 | FpgaDone, 0, false, {UnsupportedBox, NoDevice}, 14, 25, 1},
        {"xcf with a blank FPGA",
         OnesFrom14 | XcfIr | FpgaBlank,
         0,
         false,
         {"status Spartan3とXCFが見つかりました",
          "box FPGAのコンフィギュレーションを行ってください | FPGAがブランクです",
          "status FPGAがコンフィギュレーションされていません"},
         14,
         25,
         1},
        {"FPGA alone, blank",
         OnesFrom6 | FpgaBlank,
         0,
         false,
         {"status Spartan3が見つかりました",
          "box FPGAのコンフィギュレーションを行ってください | FPGAがブランクです",
          "status FPGAがコンフィギュレーションされていません"},
         6,
         24,
         1},
        {"xcf, design silent",
         OnesFrom14 | XcfIr | FpgaDone,
         0x070000,
         false,
         {"status Spartan3とXCFが見つかりました", "box FPGAが正しく動作していません | エラー",
          "status FPGAが正しく動作していません"},
         14,
         25,
         3},
        {"xcf, working",
         OnesFrom14 | XcfIr | FpgaDone,
         Alive,
         true,
         {"status Spartan3とXCFが見つかりました"},
         14,
         25,
         5},
        // Bits 8-13 are the XCF's own capture bits past its 1, 0: never examined.
        {"xcf, capture bits 8-13 set",
         OnesFrom14 | (0x3Fu << 8) | XcfIr | FpgaDone,
         Alive,
         true,
         {"status Spartan3とXCFが見つかりました"},
         14,
         25,
         5},
        {"FPGA alone, working and busy",
         OnesFrom6 | FpgaDone,
         0x800000 | Alive,
         true,
         {"status Spartan3が見つかりました"},
         6,
         24,
         5},
    };
    // Every bit past the longest chain's instruction is a one shifted in at TDI: a zero
    // in any of them is a chain this program does not know.
    for (int bit = 14; bit < 32; ++bit) {
        cases.push_back({"a zero at bit " + std::to_string(bit),
                         (OnesFrom14 | XcfIr | FpgaDone) & ~(1u << bit),
                         Alive,
                         false,
                         {UnsupportedBox, NoDevice},
                         14,
                         25,
                         1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(Detect(c.id, c.status, c.ir, c.dr), c.result);
        EXPECT_EQ(reporter.events, c.events);
        EXPECT_EQ(IrLength(), c.ir);
        EXPECT_EQ(DrLength(), c.dr);
        const auto scans = Scans();
        ASSERT_EQ(scans.size(), c.scans);
        EXPECT_TRUE(scans[0].instruction);
        EXPECT_EQ(scans[0].bits, std::vector<std::uint8_t>(32, 1));
        if (c.scans >= 3) {
            EXPECT_EQ(static_cast<int>(scans[1].bits.size()), c.ir);
        }
    }
}

// A design that answers is asked once behind USER2; only the signature with its version
// turns the bulk path on, and a later detection that fails turns it off again.
TEST_F(DetectTest, AWorkingDesignIsProbedOnceBehindUser2) {
    constexpr std::uint32_t Ours = BULK_SIGNATURE | BULK_VERSION << BULK_VERSION_SHIFT;
    const struct {
        const char* name;
        std::uint32_t capture;
        bool bulk;
    } cases[] = {
        {"signature, version 1", Ours, true},
        {"signature, busy and refused flags", Ours | BULK_FLAG_BUSY | BULK_FLAG_REFUSED, true},
        {"signature, version 2 (streaming)", BULK_SIGNATURE | 2u << BULK_VERSION_SHIFT, true},
        {"signature, version 3", BULK_SIGNATURE | 3u << BULK_VERSION_SHIFT, false},
        {"stuck low", 0, false},
        {"stuck high", 0xFFFFFFFF, false},
        {"a USER1 status word", 0x850000 | 0x1234, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool xcf : {true, false}) {
            SetUp();
            const int ir = xcf ? 14 : 6;
            ASSERT_TRUE(Detect(OnesFrom14 | (xcf ? XcfIr : 0x3Fu << 6) | FpgaDone, Alive, ir,
                               xcf ? 25 : 24, c.capture));
            EXPECT_EQ(BulkPathInUse(), c.bulk);
            const auto scans = Scans();
            ASSERT_EQ(scans.size(), 5u);
            std::vector<std::uint8_t> user2(static_cast<std::size_t>(ir), 1);
            user2[2] = user2[3] = user2[4] = user2[5] = 0;  // 000011, bit 0 first
            EXPECT_TRUE(scans[3].instruction);
            EXPECT_EQ(scans[3].bits, user2);
            EXPECT_FALSE(scans[4].instruction);
            EXPECT_EQ(scans[4].bits, std::vector<std::uint8_t>(32, 0));
        }
    }
    SetUp();
    ASSERT_TRUE(Detect(OnesFrom14 | XcfIr | FpgaDone, Alive, 14, 25, Ours));
    ASSERT_TRUE(BulkPathInUse());
    recording::Install();  // a new script, the board module as the detection left it
    SelectParallelPort(0x378);
    EXPECT_FALSE(Detect(OnesFrom14 | XcfIr | FpgaBlank, 0, 14, 25));
    EXPECT_FALSE(BulkPathInUse());
}

TEST_F(DetectTest, BlankFpgaBoxIsUpWhileTheChainTextShows) {
    SetChainConfig(false);  // an earlier detection found the FPGA alone
    EXPECT_FALSE(Detect(OnesFrom14 | XcfIr | FpgaBlank, 0, 14, 25));
    ASSERT_EQ(reporter.statusWhileBoxUp.size(), 1u);
    EXPECT_EQ(reporter.statusWhileBoxUp[0], "Spartan3とXCFが見つかりました");
    EXPECT_EQ(IrLength(), 14);  // set before the blank check could fail
    EXPECT_EQ(DrLength(), 25);
}

TEST_F(DetectTest, LaterFailureKeepsTheLengthsOfTheEarlierDetection) {
    ASSERT_TRUE(Detect(OnesFrom6 | FpgaDone, Alive, 6, 24));
    for (std::uint32_t id : {0u, 0xFFFFFFFFu, OnesFrom14 | FpgaDone}) {
        SetUp();
        SetChainConfig(false);
        EXPECT_FALSE(Detect(id, 0, 6, 24));
        EXPECT_EQ(IrLength(), 6);
        EXPECT_EQ(DrLength(), 24);
    }
}

TEST_F(DetectTest, ResetsTheTapBeforeTheIdentificationScan) {
    // Leave the TAP somewhere in a scan's path; detection must start from a reset.
    SetTms(1);
    PulseTck();
    recording::Log.clear();
    Detect(0xFFFFFFFF, 0, 14, 25);
    tapdecode::Decoder d;
    for (std::uint8_t w : recording::Writes()) d.Write(w);
    // TapReset (5), TapGoIdle (6), then the IR scan path (32 + 6).
    const std::vector<std::uint8_t> prefix{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0};
    ASSERT_GE(d.tms().size(), prefix.size());
    EXPECT_EQ(std::vector<std::uint8_t>(d.tms().begin(), d.tms().begin() + 15), prefix);
    EXPECT_EQ(d.edges(), 5 + 6 + 32 + 6);
}

TEST_F(DetectTest, DummyBackEndReadsAsAnUnsupportedDevice) {
    ResetPortForTest();                  // the logging dummy: every read gives 0
    testing::internal::CaptureStdout();  // and every access prints a line
    SelectParallelPort(0x378);
    TapReset();
    const bool found = DetectAndReport(reporter);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(found);
    EXPECT_EQ(reporter.events,
              (std::vector<std::string>{"box 対応していないデバイスの接続です | エラー",
                                        "status デバイスが見つかりません"}));
    EXPECT_EQ(out.rfind("dummy input addr 378\n", 0), 0u);
}

}  // namespace
