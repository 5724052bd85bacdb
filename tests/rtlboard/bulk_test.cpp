// SPDX-License-Identifier: MIT
// The Verilog design's bulk register behind USER2, bit for bit against the simulated
// board: every scan goes to both boards, and every bit either shifts out must agree.
#include "board/bulk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "fpga/rtlboard/rtl_board.h"
#include "sim/port_board.h"
#include "tests/rtlboard/frames.h"
#include "tests/rtlboard/rtl_host.h"
#include "tests/sim/bulk_host.h"
#include "tests/sim/cable.h"

namespace {

using simtest::Bits;
using Words = std::vector<std::uint16_t>;

// A cable to the Verilated board and to the simulated board of the same chain at once.
class BothBoards {
  public:
    explicit BothBoards(bool withXcf, int clocksPerTck = rtlboard::kDefaultClocksPerTck)
        : rtl_(withXcf, clocksPerTck),
          rtlCable_(rtl_),
          simBoard_(std::make_unique<sim::PortBoard>(clock_, 0x378, ModelConfig(withXcf))),
          simCable_(*simBoard_) {
        rtlCable_.Reset();
        simCable_.GoIdle();
    }

    std::uint64_t Ir(std::uint64_t bits, int count) {
        const std::uint64_t rtl = rtlCable_.Ir(bits, count);
        Compare(rtl, simCable_.Ir(bits, count), "instruction scan");
        return rtl;
    }
    std::uint64_t Dr(std::uint64_t bits, int count) {
        const std::uint64_t rtl = rtlCable_.Dr(bits, count);
        Compare(rtl, simCable_.Dr(bits, count), "data scan");
        return rtl;
    }
    Bits DrBits(const Bits& bits) {
        const Bits rtl = rtlCable_.DrBits(bits);
        const Bits model = simCable_.DrBits(bits);
        ++scans_;
        if (rtl != model && mismatches_++ < 5) {
            const auto at =
                std::mismatch(rtl.begin(), rtl.end(), model.begin()).first - rtl.begin();
            ADD_FAILURE() << "scan " << scans_ << " of " << bits.size()
                          << " bits: TDO differs first at bit " << at << " (RTL "
                          << int{rtl[static_cast<std::size_t>(at)]} << ")";
        }
        return rtl;
    }

    rtlboard::RtlBoard& Rtl() { return rtl_; }
    sim::FftDesign& Model() { return *dynamic_cast<sim::PortBoard&>(*simBoard_).Fft(); }

  private:
    // The design in fpga/rtl does not stream yet: it is the model's design before
    // streaming, whose bulk register is of version 1.
    static sim::BoardConfig ModelConfig(bool withXcf) {
        sim::BoardConfig config;
        config.withXcf = withXcf;
        config.stream = false;
        return config;
    }

    void Compare(std::uint64_t rtl, std::uint64_t model, const char* what) {
        ++scans_;
        if (rtl != model && mismatches_++ < 5) {
            ADD_FAILURE() << what << ' ' << scans_ << ": RTL 0x" << std::hex << rtl
                          << ", the model 0x" << model;
        }
    }

    rtlboard::RtlBoard rtl_;
    rtltest::RtlCable rtlCable_;
    sim::InstantClock clock_;
    std::unique_ptr<sim::Board> simBoard_;
    simtest::Cable simCable_;
    int scans_ = 0;
    int mismatches_ = 0;
};

class RtlBulk : public testing::TestWithParam<bool> {};

// Writes, reads, spoilt headers, writes cut short and probes, between USER1 commands, in
// every memory and at the ends of the address range.
TEST_P(RtlBulk, RandomStreamsShiftOutWhatTheModelDoes) {
    const bool withXcf = GetParam();
    BothBoards both(withXcf);
    simtest::BasicBulkHost<BothBoards> bulk(both, withXcf);
    simtest::BasicUser1Host<BothBoards> user1(both, withXcf);
    std::mt19937 random(withXcf ? 7 : 8);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int mems[] = {0, 1, 2, 3};
    // The whole of MEM_COEF both ways first.
    Words all(1024);
    for (auto& w : all) w = static_cast<std::uint16_t>(random());
    bulk.SelectUser2();
    bulk.Write(3, 0, all);
    EXPECT_EQ(bulk.Read(3, 0, 1024).words, all);
    for (int step = 0; step < 150; ++step) {
        const int mem = mems[pick(4)];
        const int count = 1 + pick(pick(4) == 0 ? 300 : 12);
        const int addr = pick(2) == 0 ? 1024 - count : pick(1024 - count + 1);
        Words words(static_cast<std::size_t>(count));
        for (auto& w : words) w = static_cast<std::uint16_t>(random());
        switch (pick(8)) {
            case 0:
                user1.SelectUser1();
                user1.SetAddress(mem, addr);
                user1.Word(0x80000u + words[0]);
                user1.Word(0x40000);
                bulk.SelectUser2();
                break;
            case 1: {  // a spoilt header: one bit flipped
                const std::uint32_t header = BulkHeader(mem, addr, count, pick(2) == 0);
                bulk.Scan(bulk.WriteBits(header ^ 1u << pick(32), words), count);
                break;
            }
            case 2: {  // a write cut short anywhere before its last bit
                Bits bits = bulk.WriteBits(BulkHeader(mem, addr, count, true), words);
                bits.resize(static_cast<std::size_t>(1 + pick(bulk.Lead() + 32 + 16 * count)));
                bulk.Scan(bits);
                break;
            }
            case 3:
                bulk.Probe();
                break;
            case 4:
            case 5:
                bulk.Read(mem, addr, count);
                break;
            default:
                bulk.Write(mem, addr, words);
                break;
        }
    }
    bulk.Probe();
}

INSTANTIATE_TEST_SUITE_P(Chains, RtlBulk, testing::Bool(),
                         [](const auto& info) { return info.param ? "xcf" : "fpga"; });

// At the fastest TCK a start comes right behind the write of the frame: the write's tail
// has given its commit the time, and the result is sim's transform of the frame.
TEST(RtlBulkFrames, AStartRightAfterABulkWriteTransformsTheWholeFrame) {
    BothBoards both(true, rtlboard::kMinClocksPerTck);
    simtest::BasicBulkHost<BothBoards> bulk(both, true);
    simtest::BasicUser1Host<BothBoards> user1(both, true);
    const rtltest::CoefWords coef = rtltest::ProgramCoefficients(Hanning);
    for (int source : {Sine, Pwm}) {
        SCOPED_TRACE(source);
        const rtltest::InputWords input = rtltest::ProgramFrame(source, 2);
        bulk.SelectUser2();
        bulk.Write(3, 0, Words(coef.begin(), coef.end()));
        bulk.Write(0, 0, Words(input.begin(), input.end()));
        user1.Start(-1);
        // The model's transform is done at once; the Verilog's takes its clocks.
        both.Rtl().RunClocks(6000);
        ASSERT_FALSE(both.Rtl().Busy());
        bulk.SelectUser2();
        const Words out = bulk.Read(1, 0, 512).words;
        const rtltest::OutputWords expected = rtltest::SimTransform(input, coef);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()));
    }
}

// A host that leaves out a write's tail sends its next header while the commit runs: the
// header is refused and the capture shows busy, and the commit still completes.
TEST(RtlBulkCommit, AHeaderDuringACommitIsRefusedAndTheBlockStillLands) {
    rtlboard::RtlBoard board(true, rtlboard::kMinClocksPerTck);
    rtltest::RtlCable cable(board);
    simtest::BasicBulkHost<rtltest::RtlCable> bulk(cable, true);
    cable.Reset();
    Words block(1024);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint16_t>(i * 40503u);
    bulk.SelectUser2();
    Bits bits = bulk.WriteBits(BulkHeader(3, 0, 1024, true), block);
    bits.resize(static_cast<std::size_t>(bulk.Lead() + 1 + 32 + 16 * 1024));  // no tail
    bulk.Scan(bits);
    const std::uint32_t header = BulkHeader(0, 0, 4, true);
    const simtest::BulkScan refused = bulk.Scan(bulk.WriteBits(header, {1, 2, 3, 4}));
    EXPECT_EQ(refused.capture & BULK_FLAG_BUSY, BULK_FLAG_BUSY);
    EXPECT_EQ(refused.ack, BULK_ACK_REFUSED | header >> 24);
    board.RunClocks(2000);
    EXPECT_EQ(bulk.Probe() & BULK_FLAGS_MASK, BULK_FLAG_REFUSED);
    EXPECT_EQ(bulk.Read(3, 0, 1024).words, block);
    EXPECT_EQ(bulk.Read(0, 0, 4).words, Words(4, 0));
}

TEST(RtlBulkModels, WithoutTheRegisterUser2ShowsNoSignature) {
    for (bool withXcf : {true, false}) {
        rtlboard::RtlBoard board(withXcf, rtlboard::kDefaultClocksPerTck, /*blank=*/false,
                                 /*withBulk=*/false);
        rtltest::RtlCable cable(board);
        simtest::BasicBulkHost<rtltest::RtlCable> bulk(cable, withXcf);
        cable.Reset();
        bulk.SelectUser2();
        EXPECT_EQ(bulk.Probe(), 0u);
        // USER1 works as ever.
        rtltest::RtlHost user1(board);
        user1.SelectUser1();
        EXPECT_EQ(user1.Word(0) & 0x70000, 0x50000u);
    }
}

}  // namespace
