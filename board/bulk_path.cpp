// SPDX-License-Identifier: MIT
#include "board/bulk_path.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "board/bulk.h"
#include "jtag/jtag.h"

namespace {

bool InUse = false;
bool RingInUse = false;

// The longest block scan, of a whole memory with the XCF's bypass bit ahead: a write, with
// its tail, or a read, with its acknowledge word. The vectors live here, not on the
// stack, and stay valid until a network cable delivers.
constexpr int MaxScanBits =
    std::max({BulkWriteScanBits(BULK_MAX_WORDS, 1), BulkReadScanBits(BULK_MAX_WORDS, 1),
              BulkReadScanBits(RingScanWords(RING_FRAMES), 1)});
std::uint8_t Out[MaxScanBits];
std::uint8_t Captured[MaxScanBits];
std::uint8_t ValueOut[BULK_CAPTURE_BITS];
std::uint8_t ValueCaptured[BULK_CAPTURE_BITS];
// The instruction scan's too: a network cable fills its capture only when it delivers,
// after SelectUser2 has returned.
constexpr int MaxIrBits = 14;
std::uint8_t IrOut[MaxIrBits];
std::uint8_t IrCaptured[MaxIrBits];

// Bypass bits between TDI and the FPGA: the XCF's, when it is on the chain.
int Lead() {
    return DrLength() - USER1_WIDTH;
}

// Loads USER2 into the FPGA and BYPASS (all ones) into the XCF's instruction register.
void SelectUser2() {
    const int length = IrLength();
    for (int i = 0; i < length; ++i) IrOut[i] = 1;
    TextToBits(IrOut, USER2_OPCODE_TEXT, 6);
    ShiftIr(IrOut, IrCaptured, length);
}

// Queues a scan of 32 zero bits: the capture value, and nothing else done.
void QueueCaptureValue() {
    std::memset(ValueOut, 0, sizeof ValueOut);
    ShiftDr(ValueOut, ValueCaptured, BULK_CAPTURE_BITS);
}

std::uint32_t CaptureValue() {
    return static_cast<std::uint32_t>(BitsToInt(ValueCaptured, BULK_CAPTURE_BITS));
}

// The start bit and the header, then zeros up to length.
void PutHeader(std::uint32_t header, int length) {
    std::memset(Out, 0, static_cast<std::size_t>(length));
    Out[0] = 1;
    IntToBits(Out + 1, static_cast<std::int32_t>(header), BULK_HEADER_BITS);
}

std::uint32_t Ack() {
    return static_cast<std::uint32_t>(BitsToInt(Captured, BULK_ACK_BITS, BulkAckPosition(Lead())) &
                                      0xFFFF);
}

bool Accepted(std::uint32_t header) {
    return Ack() == (BULK_ACK_ACCEPTED | header >> BULK_CHECK_SHIFT);
}

// A refusal that echoes this header's check value came from the design itself; with the
// busy flag up in the capture value that follows, it refused for its state, not for a
// spoilt header.
BulkAnswer Refusal(std::uint32_t header, std::uint32_t value) {
    const bool echoed = Ack() == (BULK_ACK_REFUSED | header >> BULK_CHECK_SHIFT);
    return echoed && BulkCaptureIsOurs(value) && (value & BULK_FLAG_BUSY) != 0 ? BulkAnswer::Busy
                                                                               : BulkAnswer::Lost;
}

bool CountFits(int count) {
    return count >= 1 && count <= BULK_MAX_WORDS;
}

}  // namespace

bool ProbeBulkPath() {
    SelectUser2();
    QueueCaptureValue();
    InUse = DeliverCaptures() && BulkCaptureIsOurs(CaptureValue());
    RingInUse = InUse && BulkCaptureHasRing(CaptureValue());
    return InUse;
}

bool BulkPathInUse() {
    return InUse;
}

bool RingPathInUse() {
    return RingInUse;
}

void ForgetBulkPath() {
    InUse = false;
    RingInUse = false;
}

BulkAnswer BulkWriteBlock(int mem, int addr, int count, const std::int16_t* words) {
    if (!CountFits(count)) return BulkAnswer::Lost;
    const int lead = Lead();
    const int length = BulkWriteScanBits(count, lead);
    const std::uint32_t header = BulkHeader(mem, addr, count, true);
    PutHeader(header, length);
    std::uint8_t* at = Out + 1 + BULK_HEADER_BITS;
    for (int i = 0; i < count; ++i, at += BULK_WORD_BITS) {
        IntToBits(at, static_cast<std::uint16_t>(words[i]), BULK_WORD_BITS);
    }
    SelectUser2();
    // Of TDO only the acknowledge word: the design sends nothing else of use on a write.
    const int ack = BulkAckPosition(lead);
    ShiftDrFast(Out, Captured, length, ack, ack + BULK_ACK_BITS);
    // The next capture value says whether the write ended before its last word; on a
    // network cable it goes in the same batch as the block.
    QueueCaptureValue();
    if (!DeliverCaptures()) return BulkAnswer::CableFailed;
    const std::uint32_t value = CaptureValue();
    if (!Accepted(header)) return Refusal(header, value);
    return BulkCaptureIsOurs(value) && (value & (BULK_FLAG_REFUSED | BULK_FLAG_CUT)) == 0
               ? BulkAnswer::Moved
               : BulkAnswer::Lost;
}

BulkAnswer BulkReadBlock(int mem, int addr, int count, std::int16_t* words) {
    if (!CountFits(count)) return BulkAnswer::Lost;
    const int lead = Lead();
    const int length = BulkReadScanBits(count, lead);
    const std::uint32_t header = BulkHeader(mem, addr, count, false);
    PutHeader(header, length);
    SelectUser2();
    // TDO from the acknowledge word on; the capture value and the header's echo before it
    // are not needed.
    ShiftDrFast(Out, Captured, length, BulkAckPosition(lead), length);
    if (!DeliverCaptures()) return BulkAnswer::CableFailed;
    if (!Accepted(header)) {
        // Only a refusal asks for the capture value, to tell a busy design from a lost one.
        QueueCaptureValue();
        return DeliverCaptures() ? Refusal(header, CaptureValue()) : BulkAnswer::CableFailed;
    }
    for (int i = 0; i < count; ++i) {
        words[i] = static_cast<std::int16_t>(
            BitsToInt(Captured, BULK_WORD_BITS, BulkReadWordPosition(i, lead)));
    }
    return BulkAnswer::Moved;
}

BulkAnswer ReadRing(int want, RingScan& scan) {
    if (want < 0 || want > RING_FRAMES) return BulkAnswer::Lost;
    const int lead = Lead();
    const int words = RingScanWords(want);
    const int length = BulkReadScanBits(words, lead);
    const std::uint32_t header = RingHeader(want);
    PutHeader(header, length);
    SelectUser2();
    ShiftDrFast(Out, Captured, length, BulkAckPosition(lead), length);
    if (!DeliverCaptures()) return BulkAnswer::CableFailed;
    // The design refuses a ring header only when it has no ring: a board replaced.
    if (!Accepted(header)) return BulkAnswer::Lost;
    const auto word = [lead](int k) {
        return static_cast<std::uint16_t>(
            BitsToInt(Captured, BULK_WORD_BITS, BulkReadWordPosition(k, lead)));
    };
    scan.readable = static_cast<int>(word(0) & RING_READABLE_MASK);
    scan.streaming = (word(0) & RING_STREAMING) != 0;
    scan.dropped = word(1) | static_cast<std::uint32_t>(word(2)) << 16;
    scan.tag = word(3);
    scan.frames = std::min(scan.readable, want);
    for (int f = 0; f < scan.frames; ++f) {
        const int at = RING_STATE_WORDS + f * RING_FRAME_WORDS;
        scan.seq[f] = word(at) | static_cast<std::uint32_t>(word(at + 1)) << 16;
        scan.frameTag[f] = word(at + 2);
        for (int i = 0; i < 512; ++i) {
            scan.words[f][i] = static_cast<std::int16_t>(word(at + RING_FRAME_HEAD_WORDS + i));
        }
    }
    return BulkAnswer::Moved;
}
