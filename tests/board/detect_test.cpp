#include "board/detect.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // the status word of the alive check (lengths of the chain that the capture shows).
    bool Detect(std::uint32_t id, std::uint32_t status, int ir, int dr) {
        ScriptCapture(id, 32);
        ScriptCapture(0, ir);
        ScriptCapture(status, dr);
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
        int ir, dr;         // lengths left behind (start: 14, 25)
        std::size_t scans;  // identification, plus USER1 and status when alive is asked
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
         3},
        // Bits 8-13 are the XCF's own capture bits past its 1, 0: never examined.
        {"xcf, capture bits 8-13 set",
         OnesFrom14 | (0x3Fu << 8) | XcfIr | FpgaDone,
         Alive,
         true,
         {"status Spartan3とXCFが見つかりました"},
         14,
         25,
         3},
        {"FPGA alone, working and busy",
         OnesFrom6 | FpgaDone,
         0x800000 | Alive,
         true,
         {"status Spartan3が見つかりました"},
         6,
         24,
         3},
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
        if (c.scans == 3) {
            EXPECT_EQ(static_cast<int>(scans[1].bits.size()), c.ir);
        }
    }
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
