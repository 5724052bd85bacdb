// SPDX-License-Identifier: MIT
// The FFT design's bulk register behind USER2, driven from the pins with the host's
// format (board/bulk.h): blocks both ways against USER1, the capture value, refused
// headers and writes cut short.
#include "board/bulk.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/port_board.h"
#include "tests/sim/bulk_host.h"
#include "tests/sim/cable.h"

namespace {

using simtest::BulkScan;
using Words = std::vector<std::uint16_t>;

constexpr int kInput = 0, kOutput = 1, kCoef = 3;

Words Pattern(int count, std::uint32_t seed) {
    Words v(static_cast<std::size_t>(count));
    for (auto& w : v) {
        seed = seed * 1103515245u + 12345u;
        w = static_cast<std::uint16_t>(seed >> 16);
    }
    return v;
}

std::uint32_t Accepted(std::uint32_t header) {
    return BULK_ACK_ACCEPTED | header >> BULK_CHECK_SHIFT;
}

// A board of a model, its pins, and both registers' protocols.
struct Bench {
    explicit Bench(const char* model = "xcf", bool withXcf = true)
        : board(sim::MakeBoard(model, clock)),
          cable(*board),
          user1(cable, withXcf),
          bulk(cable, withXcf) {
        cable.GoIdle();
    }
    sim::FftDesign& Design() { return *dynamic_cast<sim::PortBoard&>(*board).Fft(); }

    sim::SteppedClock clock{0};  // still unless advanced
    std::unique_ptr<sim::Board> board;
    simtest::Cable cable;
    simtest::User1Host user1;
    simtest::BasicBulkHost<simtest::Cable> bulk;
};

class BulkBlocks : public testing::TestWithParam<bool> {};

TEST_P(BulkBlocks, WordsGoBothWaysAndAgreeWithUser1) {
    const bool withXcf = GetParam();
    Bench b(withXcf ? "xcf" : "fpga", withXcf);
    const Words coef = Pattern(1024, 1), input = Pattern(1024, 2), output = Pattern(512, 3);
    b.bulk.SelectUser2();
    EXPECT_EQ(b.bulk.Write(kCoef, 0, coef).ack, Accepted(BulkHeader(kCoef, 0, 1024, true)));
    EXPECT_EQ(b.bulk.Write(kInput, 0, input).ack, Accepted(BulkHeader(kInput, 0, 1024, true)));
    b.bulk.Write(kOutput, 0, output);
    // Through USER1, each memory holds what the bulk scans wrote.
    Words back(1024);
    b.user1.ReadBlock(kCoef, 0, back.data(), 1024);
    EXPECT_EQ(back, coef);
    b.user1.ReadBlock(kInput, 0, back.data(), 1024);
    EXPECT_EQ(back, input);
    // USER1 writes come back through a bulk read, at the end of the address range too,
    // and MEM_OUTPUT's upper half mirrors its lower.
    const Words tail = Pattern(24, 4);
    b.user1.WriteBlock(kInput, 1000, tail.data(), 24);
    b.bulk.SelectUser2();
    const BulkScan read = b.bulk.Read(kInput, 1000, 24);
    EXPECT_EQ(read.ack, Accepted(BulkHeader(kInput, 1000, 24, false)));
    EXPECT_EQ(read.words, tail);
    EXPECT_EQ(b.bulk.Read(kOutput, 0, 512).words, output);
    EXPECT_EQ(b.bulk.Read(kOutput, 512, 512).words, output);
    EXPECT_EQ(b.bulk.Read(kCoef, 0, 1024).words, coef);
    // A single word, and the USER1 address counter left where it was.
    b.user1.SelectUser1();
    b.user1.SetAddress(kCoef, 7);
    b.bulk.SelectUser2();
    b.bulk.Write(kCoef, 700, {0x8001});
    b.user1.SelectUser1();
    EXPECT_EQ(b.user1.Word(0x40000) & 0xFFFF, coef[7]);
    EXPECT_EQ(b.Design().CoefMemory()[700], 0x8001);
}

INSTANTIATE_TEST_SUITE_P(Chains, BulkBlocks, testing::Bool(),
                         [](const auto& info) { return info.param ? "xcf" : "fpga"; });

TEST(BulkCapture, CarriesSignatureVersionAndBusy) {
    Bench b;
    b.bulk.SelectUser2();
    const std::uint32_t idle = b.bulk.Probe();
    EXPECT_TRUE(BulkCaptureIsOurs(idle)) << std::hex << idle;
    EXPECT_EQ(idle & BULK_FLAGS_MASK, 0u);
    // Busy from a start until the transform is done, as USER1's status says.
    b.user1.Start(-1);
    b.bulk.SelectUser2();
    EXPECT_EQ(b.bulk.Probe() & BULK_FLAGS_MASK, BULK_FLAG_BUSY);
    b.clock.Advance(sim::kMemoryTransformNs);
    EXPECT_EQ(b.bulk.Probe() & BULK_FLAGS_MASK, 0u);
}

TEST(BulkCapture, NoOtherBoardShowsIt) {
    // Without the register USER2 is a one-bit bypass: the probe reads zeros.
    for (const char* model : {"nobulk", "blank", "otherdesign"}) {
        SCOPED_TRACE(model);
        Bench b(model);
        b.bulk.SelectUser2();
        EXPECT_FALSE(BulkCaptureIsOurs(b.bulk.Probe()));
    }
    // All zeros, all ones, and every USER1 status word, busy or not, whatever follows it.
    EXPECT_FALSE(BulkCaptureIsOurs(0));
    EXPECT_FALSE(BulkCaptureIsOurs(0xFFFFFFFF));
    for (std::uint32_t high : {0u, 0xFFu}) {
        for (std::uint32_t data = 0; data <= 0xFFFF; ++data) {
            for (std::uint32_t busy : {0u, 0x800000u}) {
                ASSERT_FALSE(BulkCaptureIsOurs(high << 24 | busy | 0x50000 | data));
            }
        }
    }
}

TEST(BulkHeaders, WrongOnesAreRefusedAndMoveNothing) {
    const std::uint32_t good = BulkHeader(kInput, 16, 4, true);
    struct Case {
        const char* name;
        std::uint32_t header;
        bool busy;
    };
    const Case cases[] = {
        {"check value off by one bit", good ^ 1u << 30, false},
        {"a field bit flipped", good ^ 1u << 3, false},
        {"count 0", BulkHeader(kInput, 16, 0, true), false},
        {"count 1025", BulkHeader(kInput, 0, 1025, true), false},
        {"past address 1023", BulkHeader(kInput, 1021, 4, true), false},
        {"select 2", BulkHeader(2, 16, 4, true), false},
        {"a write while busy", good, true},
        {"all ones", 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        if (c.busy) b.user1.Start(-1);
        b.bulk.SelectUser2();
        const BulkScan scan = b.bulk.Scan(b.bulk.WriteBits(c.header, {1, 2, 3, 4}));
        EXPECT_EQ(scan.ack, BULK_ACK_REFUSED | c.header >> 24);
        const auto& input = b.Design().InputMemory();
        for (int i = 0; i < 1024; ++i) ASSERT_EQ(input[static_cast<std::size_t>(i)], 0) << i;
        EXPECT_EQ(b.bulk.Probe() & (BULK_FLAG_REFUSED | BULK_FLAG_CUT), BULK_FLAG_REFUSED);
        // The probe itself had no header: the flag is gone again.
        EXPECT_EQ(b.bulk.Probe() & BULK_FLAG_REFUSED, 0u);
    }
    // A read is taken while a transform runs (nothing is written).
    Bench b;
    b.user1.Start(-1);
    b.bulk.SelectUser2();
    EXPECT_EQ(b.bulk.Read(kCoef, 0, 2).ack, Accepted(BulkHeader(kCoef, 0, 2, false)));
}

TEST(BulkWrites, ACutWriteLeavesTheMemoryUntouched) {
    const Words before = Pattern(64, 5), words = Pattern(64, 6);
    // Cut before the header ends, in the middle of a word, right before the last bit.
    const std::uint32_t header = BulkHeader(kCoef, 100, 64, true);
    for (int keep : {20, 33 + 16 * 10 + 7, 1 + 32 + 16 * 64 - 1}) {
        SCOPED_TRACE(keep);
        Bench b;
        b.user1.WriteBlock(kCoef, 100, before.data(), 64);
        b.bulk.SelectUser2();
        simtest::Bits bits = b.bulk.WriteBits(header, words);
        bits.resize(static_cast<std::size_t>(keep + b.bulk.Lead()));
        b.bulk.Scan(bits);
        EXPECT_EQ(b.bulk.Read(kCoef, 100, 64).words, before);
        // The flag says so only when the header was whole.
        EXPECT_EQ(b.bulk.Probe() & BULK_FLAG_CUT, 0u) << "the read in between clears it";
        b.bulk.Scan(bits);
        EXPECT_EQ(b.bulk.Probe() & BULK_FLAG_CUT, keep > 33 ? BULK_FLAG_CUT : 0u);
    }
    // The whole scan, and the memory holds the words.
    Bench b;
    b.bulk.SelectUser2();
    b.bulk.Write(kCoef, 100, words);
    EXPECT_EQ(b.bulk.Probe() & BULK_FLAGS_MASK, 0u);
    EXPECT_EQ(b.bulk.Read(kCoef, 100, 64).words, words);
}

}  // namespace
