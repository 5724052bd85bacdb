// SPDX-License-Identifier: MIT
// Block transfers through the bulk register, checked at the pins: the bits each scan
// shifts in, the TDO reads the printer port makes, and what the transfer makes of the
// design's answers.
#include "board/bulk_path.h"

#include <cstdint>
#include <vector>

#include "board/bulk.h"
#include "tests/board/board_fixture.h"

namespace {

constexpr std::uint32_t Ours = BULK_SIGNATURE | BULK_VERSION << BULK_VERSION_SHIFT;

class BulkPathTest : public RecordingBoardTest {
  protected:
    static std::uint32_t Ack(std::uint32_t header) {
        return BULK_ACK_ACCEPTED | header >> BULK_CHECK_SHIFT;
    }
    static std::vector<std::uint8_t> Bits(std::uint64_t value, int n) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) bits[static_cast<std::size_t>(i)] = (value >> i) & 1;
        return bits;
    }
    static std::vector<std::uint8_t> User2(int ir) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(ir), 1);
        bits[2] = bits[3] = bits[4] = bits[5] = 0;  // 000011, bit 0 first
        return bits;
    }
    static int Reads() {
        int reads = 0;
        for (const auto& a : recording::Log) reads += a.kind == 'r';
        return reads;
    }
};

TEST_F(BulkPathTest, AWriteIsOneScanOfStartBitHeaderAndWordsThenTheCaptureValue) {
    const std::int16_t words[3] = {0x1234, -1, static_cast<std::int16_t>(0x8000)};
    for (const bool xcf : {true, false}) {
        SCOPED_TRACE(xcf ? "with the XCF" : "FPGA alone");
        SetUp();
        SetChainConfig(xcf);
        const int ir = xcf ? 14 : 6;
        const int lead = xcf ? 1 : 0;
        const std::uint32_t header = BulkHeader(MEM_COEF, 5, 3, true);
        // USER2, then TDO of the write: only the acknowledge word is read; then the
        // capture value, every bit.
        ScriptCapture(0, ir);
        ScriptCapture(Ack(header), BULK_ACK_BITS);
        ScriptCapture(Ours, BULK_CAPTURE_BITS);
        EXPECT_EQ(BulkWriteBlock(MEM_COEF, 5, 3, words), BulkAnswer::Moved);
        EXPECT_EQ(Reads(), ir + BULK_ACK_BITS + BULK_CAPTURE_BITS);

        std::vector<std::uint8_t> shifted{1};
        const auto append = [&shifted](const std::vector<std::uint8_t>& b) {
            shifted.insert(shifted.end(), b.begin(), b.end());
        };
        append(Bits(header, 32));
        append(Bits(0x1234, 16));
        append(Bits(0xFFFF, 16));
        append(Bits(0x8000, 16));
        // Zeros after the words: the tail that gives the commit its time, and the bit the
        // XCF's bypass holds back.
        shifted.resize(static_cast<std::size_t>(BulkWriteScanBits(3, lead)), 0);
        EXPECT_EQ(shifted.size(), 1u + 32 + 48 + BulkWriteTailBits(3) + lead);
        const auto scans = Scans();
        ASSERT_EQ(scans.size(), 3u);
        EXPECT_TRUE(scans[0].instruction);
        EXPECT_EQ(scans[0].bits, User2(ir));
        EXPECT_EQ(scans[1].bits, shifted);
        EXPECT_EQ(static_cast<int>(scans[1].bits.size()), BulkWriteScanBits(3, lead));
        EXPECT_EQ(scans[2].bits, std::vector<std::uint8_t>(32, 0));
    }
}

TEST_F(BulkPathTest, AReadShiftsItsHeaderAndTakesTheWordsAfterTheAcknowledge) {
    for (const bool xcf : {true, false}) {
        SCOPED_TRACE(xcf ? "with the XCF" : "FPGA alone");
        SetUp();
        SetChainConfig(xcf);
        const int ir = xcf ? 14 : 6;
        const int lead = xcf ? 1 : 0;
        const std::uint32_t header = BulkHeader(MEM_OUTPUT, 0, 4, false);
        ScriptCapture(0, ir);
        ScriptCapture(Ack(header), BULK_ACK_BITS);
        const std::uint16_t board[4] = {0x0001, 0xFFFF, 0x8000, 0x7ABC};
        for (const std::uint16_t w : board) ScriptCapture(w, BULK_WORD_BITS);
        std::int16_t words[4] = {};
        EXPECT_EQ(BulkReadBlock(MEM_OUTPUT, 0, 4, words), BulkAnswer::Moved);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<std::uint16_t>(words[i]), board[i]);
        // TDO from the acknowledge word to the end of the scan, nothing before it.
        EXPECT_EQ(Reads(), ir + BULK_ACK_BITS + 4 * BULK_WORD_BITS);

        std::vector<std::uint8_t> shifted = Bits(header, 32);
        shifted.insert(shifted.begin(), 1);
        shifted.resize(static_cast<std::size_t>(BulkReadScanBits(4, lead)), 0);
        const auto scans = Scans();
        ASSERT_EQ(scans.size(), 2u);
        EXPECT_EQ(scans[0].bits, User2(ir));
        EXPECT_EQ(scans[1].bits, shifted);
    }
}

// What the design answers decides whether a block moved; anything but its own acceptance
// of this header, and for a write a capture value without a refused or cut flag, is a
// board that is not there any more. A refusal that echoes the header's check value, with
// the busy flag up after it, is a design that is there and busy.
TEST_F(BulkPathTest, TheDesignsAnswerDecidesWhetherTheBlockMoved) {
    const std::uint32_t header = BulkHeader(MEM_INPUT, 0, 2, true);
    const std::uint32_t readHeader = BulkHeader(MEM_INPUT, 0, 2, false);
    constexpr std::uint32_t Refused = Ours | BULK_FLAG_REFUSED;
    constexpr std::uint32_t Busy = BULK_FLAG_BUSY;
    const auto refusal = [](std::uint32_t h) { return BULK_ACK_REFUSED | h >> BULK_CHECK_SHIFT; };
    using A = BulkAnswer;
    const struct {
        const char* name;
        std::uint32_t ack, value;  // the write's
        A write;
        std::uint32_t readAck, readValue;  // the read's
        A read;
    } cases[] = {
        {"accepted", Ack(header), Ours, A::Moved, Ack(readHeader), 0, A::Moved},
        {"accepted, then busy committing", Ack(header), Ours | Busy, A::Moved, Ack(readHeader), 0,
         A::Moved},
        {"refused while busy", refusal(header), Refused | Busy, A::Busy, refusal(readHeader),
         Refused | Busy, A::Busy},
        {"refused, not busy: the header was spoilt", refusal(header), Refused, A::Lost,
         refusal(readHeader), Refused, A::Lost},
        {"refused with another check value, busy", refusal(header) ^ 1, Refused | Busy, A::Lost,
         refusal(readHeader) ^ 1, Refused | Busy, A::Lost},
        {"refused while busy, then the register is gone", refusal(header), Busy, A::Lost,
         refusal(readHeader), Busy, A::Lost},
        {"accepted with another check value", BULK_ACK_ACCEPTED | ((header >> 24) ^ 1), Ours,
         A::Lost, BULK_ACK_ACCEPTED | ((readHeader >> 24) ^ 1), Ours, A::Lost},
        {"accepted, but cut before the last word", Ack(header), Ours | BULK_FLAG_CUT, A::Lost,
         Ack(readHeader), 0, A::Moved},
        {"accepted, then the register is gone", Ack(header), 0, A::Lost, Ack(readHeader), 0,
         A::Moved},
        {"TDO stuck low", 0, 0, A::Lost, 0, 0, A::Lost},
        {"TDO stuck high", 0xFFFF, 0xFFFFFFFF, A::Lost, 0xFFFF, 0xFFFFFFFF, A::Lost},
    };
    const std::int16_t words[2] = {1, 2};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ScriptCapture(0, 14);
        ScriptCapture(c.ack, BULK_ACK_BITS);
        ScriptCapture(c.value, BULK_CAPTURE_BITS);
        EXPECT_EQ(BulkWriteBlock(MEM_INPUT, 0, 2, words), c.write);

        SetUp();
        ScriptCapture(0, 14);
        ScriptCapture(c.readAck, BULK_ACK_BITS);
        // The words of an accepted read; a refused one reads the capture value after it.
        ScriptCapture(0, 2 * BULK_WORD_BITS);
        ScriptCapture(c.readValue, BULK_CAPTURE_BITS);
        std::int16_t read[2];
        EXPECT_EQ(BulkReadBlock(MEM_INPUT, 0, 2, read), c.read);
    }
}

TEST_F(BulkPathTest, ABlockOutsideOneToAWholeMemoryIsNotShifted) {
    std::int16_t words[1] = {};
    EXPECT_EQ(BulkWriteBlock(MEM_INPUT, 0, 0, words), BulkAnswer::Lost);
    EXPECT_EQ(BulkReadBlock(MEM_INPUT, 0, 1025, words), BulkAnswer::Lost);
    EXPECT_TRUE(recording::Log.empty());
}

}  // namespace
