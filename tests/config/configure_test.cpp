// SPDX-License-Identifier: MIT
// The configuration sequences against a small chain that answers whole TAP operations:
// what reaches each device, in which order, and what each outcome leaves on the board.
#include "config/configure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jtag/jtag.h"
#include "jtag/jtag_testing.h"
#include "tests/config/bit_file_helpers.h"
#include "tests/config/fake_chain.h"

namespace {

using bitfile_test::Bitstream;

std::int64_t FakeNow = 0;
std::int64_t AdvancingClock() {
    return FakeNow += 1'000'000;  // 1 ms a look
}

BitFile File(std::size_t bytes) {
    BitFile file;
    file.part = "3s200ft256";
    file.data = Bitstream(bytes);
    return file;
}

// The bitstream as the FPGA takes it: the first bit of each byte its most significant.
std::vector<std::uint8_t> MsbFirst(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> bits;
    for (const std::uint8_t b : bytes)
        for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
    return bits;
}

std::vector<std::string> Without(std::vector<std::string> log, const std::string& prefix) {
    std::erase_if(log, [&](const std::string& s) { return s.starts_with(prefix); });
    return log;
}

class ConfigureTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetJtagForTest();
        FakeNow = 0;
        SetConfigClock(AdvancingClock);
    }
    void TearDown() override {
        UseCable(nullptr);
        SetConfigClock(nullptr);
    }
    ConfigOutcome Run(FakeChain& chain, const BitFile& file, ConfigTarget target,
                      const ConfigProgress& progress = {}) {
        UseCable(&chain);
        return ConfigureBoard(file, target, progress);
    }
};

// The bits as the FPGA receives them, in parts, behind the flash's bypass bit or alone.
TEST_F(ConfigureTest, LoadingTheFpgaShiftsTheBitstreamMostSignificantBitFirst) {
    for (const bool xcf : {true, false}) {
        FakeChain chain(xcf);
        const BitFile file = File(20000);  // three parts of the scan
        std::vector<ConfigStep> steps;
        const ConfigOutcome outcome =
            Run(chain, file, ConfigTarget::Fpga, [&](ConfigStep s, double) {
                if (steps.empty() || steps.back() != s) steps.push_back(s);
                return true;
            });
        EXPECT_EQ(outcome.result, ConfigResult::Done) << xcf;
        // Behind the XCF the FPGA first gets the bit its bypass register captured.
        std::vector<std::uint8_t> bits = MsbFirst(file.data);
        if (xcf) bits.insert(bits.begin(), 0);
        EXPECT_EQ(chain.cfgIn, bits) << xcf;
        EXPECT_EQ(steps, (std::vector<ConfigStep>{ConfigStep::Load, ConfigStep::Start}));
    }
}

// A file that does not suit the target is refused before the chain is even read; a chain
// that does not suit it after its IDCODEs alone.
TEST_F(ConfigureTest, AChainOrFileThatDoesNotFitLeavesTheBoardUntouched) {
    const struct {
        const char* what;
        std::uint32_t fpgaIdcode;
        bool xcf;
        std::string part;
        ConfigTarget target;
        std::size_t bytes;
        ConfigResult result;
    } cases[] = {
        {"another FPGA", 0x01428093, true, "3s200ft256", ConfigTarget::Fpga, 100,
         ConfigResult::NoFpga},
        {"another part in the file", 0x01414093, true, "3s400ft256", ConfigTarget::Fpga, 100,
         ConfigResult::WrongPart},
        {"no flash", 0x01414093, false, "3s200ft256", ConfigTarget::Flash, 100,
         ConfigResult::NoFlash},
        {"too large for the flash", 0x01414093, true, "3s200ft256", ConfigTarget::Flash, 262145,
         ConfigResult::TooLargeForFlash},
    };
    for (const auto& c : cases) {
        FakeChain chain(c.xcf);
        chain.fpgaIdcode = c.fpgaIdcode;
        BitFile file = File(c.bytes);
        file.part = c.part;
        EXPECT_EQ(Run(chain, file, c.target).result, c.result) << c.what;
        const bool fileAlone =
            c.result == ConfigResult::WrongPart || c.result == ConfigResult::TooLargeForFlash;
        const std::vector<std::string> touched =
            fileAlone ? std::vector<std::string>{} : std::vector<std::string>{"reset", "dr 64"};
        EXPECT_EQ(chain.log, touched) << c.what;
    }
}

// A cable that knows only complete scans cannot carry a bitstream: found out before the
// board is touched.
class WholeScansOnly final : public Cable {
  public:
    void Reset() override {}
    void GoIdle() override {}
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override {
        inner.Scan(instruction, bits, captured, count);
    }
    bool Deliver() override { return true; }
    FakeChain inner;
};

TEST_F(ConfigureTest, ACableThatCannotScanInPartsIsRefusedBeforeTheBoardIsTouched) {
    WholeScansOnly cable;
    UseCable(&cable);
    EXPECT_EQ(ConfigureBoard(File(100), ConfigTarget::Fpga, {}).result, ConfigResult::CableCannot);
    EXPECT_EQ(cable.inner.log, (std::vector<std::string>{"dr 64"}));
}

TEST_F(ConfigureTest, ABitstreamTheFpgaRefusesIsReportedAsItShows) {
    FakeChain crc;
    crc.crcError = true;
    EXPECT_EQ(Run(crc, File(100), ConfigTarget::Fpga).result, ConfigResult::CrcError);
    UseCable(nullptr);
    FakeChain cleared;
    cleared.init = false;  // INIT never rises
    // JPROGRAM in the fake raises INIT; a chain whose INIT stays low must be polled out.
    struct StuckInit final : Cable {
        FakeChain& c;
        explicit StuckInit(FakeChain& chain) : c(chain) {}
        void Reset() override { c.Reset(); }
        void GoIdle() override { c.GoIdle(); }
        void Scan(bool i, const std::uint8_t* b, std::uint8_t* cap, int n) override {
            c.Scan(i, b, cap, n);
            c.init = false;
            if (i) cap[4] = 0;
        }
        bool Deliver() override { return true; }
        bool Idle(int n) override { return c.Idle(n); }
        bool ScanDrPart(const std::uint8_t* b, std::uint8_t* cap, int n, bool e, bool l) override {
            return c.ScanDrPart(b, cap, n, e, l);
        }
    } stuck(cleared);
    UseCable(&stuck);
    EXPECT_EQ(ConfigureBoard(File(100), ConfigTarget::Fpga, {}).result, ConfigResult::NotCleared);
    EXPECT_TRUE(cleared.cfgIn.empty());
}

// Each block holds its part of the bitstream in the order the FPGA reads it.
TEST_F(ConfigureTest, WritingTheFlashPutsEachBlockWhereTheFpgaReadsIt) {
    FakeChain chain;
    chain.statusBusyPolls = 2;
    const BitFile file = File(1300);  // two whole blocks and part of a third
    std::vector<ConfigStep> steps;
    const ConfigOutcome outcome =
        Run(chain, file, ConfigTarget::Flash, [&](ConfigStep s, double f) {
            EXPECT_GE(f, 0.0);
            EXPECT_LE(f, 1.0);
            if (steps.empty() || steps.back() != s) steps.push_back(s);
            return true;
        });
    ASSERT_EQ(outcome.result, ConfigResult::Done);
    EXPECT_EQ(steps, (std::vector<ConfigStep>{ConfigStep::Erase, ConfigStep::Program,
                                              ConfigStep::Verify, ConfigStep::Start}));
    // Each block holds its 512 bytes, the first bit of each byte its most significant;
    // the last is padded with ones.
    std::vector<std::uint8_t> image = file.data;
    image.resize(3 * 512, 0xFF);
    const std::vector<std::uint8_t> bits = MsbFirst(image);
    ASSERT_EQ(chain.flash.size(), 3u);
    for (std::uint32_t b = 0; b < 3; ++b) {
        ASSERT_EQ(chain.flash.count(b * 32), 1u) << b;
        EXPECT_TRUE(std::equal(bits.begin() + b * 4096, bits.begin() + (b + 1) * 4096,
                               chain.flash[b * 32].begin()))
            << b;
    }
    EXPECT_EQ(chain.fpgaLoadsFromFlash, 1);
    EXPECT_TRUE(chain.done);
}

// After CONFIG, DONE may still be the old design's for a while: it must fall before a
// DONE high counts as the flash's design.
TEST_F(ConfigureTest, TheOldDesignsDoneIsNotTakenForTheFlashsDesign) {
    FakeChain chain;
    chain.done = true;
    chain.doneLagCaptures = 2;
    chain.loadCaptures = 3;
    EXPECT_EQ(Run(chain, File(1300), ConfigTarget::Flash).result, ConfigResult::Done);
    EXPECT_EQ(chain.fpgaLoadsFromFlash, 1);
    // A DONE that never falls: PROG did not reach the FPGA.
    FakeChain stuck;
    stuck.done = true;
    stuck.doneLagCaptures = 1'000'000;
    EXPECT_EQ(Run(stuck, File(1300), ConfigTarget::Flash).result, ConfigResult::NotCleared);
    EXPECT_EQ(stuck.fpgaLoadsFromFlash, 0);
}

TEST_F(ConfigureTest, AFlashThatReadsBackWrongIsNotLoaded) {
    FakeChain chain;
    chain.corruptAddress = 32;
    const ConfigOutcome outcome = Run(chain, File(1300), ConfigTarget::Flash);
    EXPECT_EQ(outcome.result, ConfigResult::VerifyFailed);
    EXPECT_EQ(outcome.verifyByte, 512);
    EXPECT_EQ(chain.fpgaLoadsFromFlash, 0);
    EXPECT_EQ(chain.log.back(), "idle 1");  // ISC_DISABLE, BYPASS and a clock
}

TEST_F(ConfigureTest, AFlashThatNeverReportsReadyFailsItsStep) {
    FakeChain chain;
    chain.statusBusyPolls = 1'000'000;
    EXPECT_EQ(Run(chain, File(1300), ConfigTarget::Flash).result, ConfigResult::EraseFailed);
    EXPECT_TRUE(chain.flash.empty());
    EXPECT_EQ(chain.fpgaLoadsFromFlash, 0);
}

TEST_F(ConfigureTest, ACancelWhileProgrammingStopsAfterTheBlockAndDisablesTheFlash) {
    FakeChain chain;
    int blocks = 0;
    std::vector<ConfigStep> steps;
    const ConfigOutcome outcome =
        Run(chain, File(2000), ConfigTarget::Flash, [&](ConfigStep s, double f) {
            if (s == ConfigStep::Program && f > 0) ++blocks;
            if (steps.empty() || steps.back() != s) steps.push_back(s);
            return blocks < 2;
        });
    EXPECT_EQ(outcome.result, ConfigResult::Cancelled);
    EXPECT_EQ(outcome.cancel, CancelState::FlashIncomplete);
    // Programming is what stopped: nothing shows a verify.
    EXPECT_EQ(steps, (std::vector<ConfigStep>{ConfigStep::Erase, ConfigStep::Program}));
    EXPECT_EQ(chain.flash.size(), 2u);
    EXPECT_EQ(chain.fpgaLoadsFromFlash, 0);
    const std::vector<std::string> log = Without(chain.log, "idle");
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"ir 3f f0", "ir 3f ff"}));
}

}  // namespace
