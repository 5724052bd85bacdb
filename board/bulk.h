// SPDX-License-Identifier: MIT
// The FFT design's bulk register behind USER2: one data-register scan moves a block of
// up to 1024 words between the host and one board memory, 16 TCK a word, either way.
//
// The FPGA counts bit positions from its first Shift-DR edge. Bits from TDI reach it
// after the devices in BYPASS between TDI and the FPGA (the XCF: one bit), so it waits
// for a start bit, 1, ahead of the header; everything it sends comes out on TDO at once,
// the FPGA being nearest TDO. With `lead` = DrLength() - USER1_WIDTH bypass bits ahead,
// in host bit positions (bit 0 shifted first):
//
//   TDI: 0        start bit 1
//        1..32    header word, bit 0 first
//        33..     a write's words, 16 bits each, bit 0 first, back to back, then a tail
//                 of BulkWriteTailBits(count) zeros
//   TDO: 0..31    capture value, bit 0 first
//        lead+33  acknowledge word (16 bits): the header accepted or refused
//        lead+49  a read's words, 16 bits each, back to back: the design reads each word
//                 ahead while the one before it shifts out, so the host just shifts
//
// Every other TDI bit is 0. A write stages its words and commits them to the memory once
// the last one has arrived, one word per design clock; the tail gives the commit that
// time at the fastest TCK (a third of the design clock), so that whatever the host sends
// next finds the memory written. A scan that ends before the last word writes nothing.
// Bits after the last word (or after the tail) are ignored. A scan of 32 zero bits reads
// the capture value and does nothing else.
#pragma once

#include <cstdint>

// USER2 in the FPGA's instruction register, most significant bit first (USER1 is
// 000010); the XCF gets BYPASS as for USER1.
constexpr char USER2_OPCODE_TEXT[] = "000011";

// ---- Capture value: the first 32 bits on TDO ----
constexpr int BULK_CAPTURE_BITS = 32;
// Bits 8-31. Bits 16-18 read 0 1 0 (bit 16 first) and bit 22 is set, where every USER1
// status word has 1 0 1 and 0; a register of constant bits, or one that passes TDI
// through while the host shifts zeros, cannot show it either.
constexpr std::uint32_t BULK_SIGNATURE = 0x4C42A500;
constexpr std::uint32_t BULK_SIGNATURE_MASK = 0xFFFFFF00;
constexpr int BULK_VERSION_SHIFT = 4;  // bits 4-7
constexpr std::uint32_t BULK_VERSION_MASK = 0xF0;
constexpr std::uint32_t BULK_VERSION = 1;
// Version 2 is version 1 and the ring scan of the streaming mode (below).
constexpr std::uint32_t BULK_RING_VERSION = 2;
// Flags, bits 0-2.
constexpr std::uint32_t BULK_FLAG_BUSY = 1;  // a transform runs, or a write is being committed
// Of the last USER2 scan that went through Update-DR (a scan without a header clears both):
constexpr std::uint32_t BULK_FLAG_REFUSED = 2;  // its header was refused
constexpr std::uint32_t BULK_FLAG_CUT = 4;      // a write that ended before its last word
constexpr std::uint32_t BULK_FLAGS_MASK = 7;

constexpr std::uint32_t BulkCaptureVersion(std::uint32_t capture) {
    return (capture & BULK_VERSION_MASK) >> BULK_VERSION_SHIFT;
}
// True when a capture value comes from a design with this register, of a version this
// program knows.
constexpr bool BulkCaptureIsOurs(std::uint32_t capture) {
    return (capture & BULK_SIGNATURE_MASK) == BULK_SIGNATURE &&
           (BulkCaptureVersion(capture) == BULK_VERSION ||
            BulkCaptureVersion(capture) == BULK_RING_VERSION) &&
           (capture & 8) == 0;
}
// True when the design also offers the streaming mode and its ring scan.
constexpr bool BulkCaptureHasRing(std::uint32_t capture) {
    return BulkCaptureIsOurs(capture) && BulkCaptureVersion(capture) == BULK_RING_VERSION;
}

// ---- Header word: 32 bits after the start bit ----
constexpr int BULK_HEADER_BITS = 32;
constexpr std::uint32_t BULK_ADDRESS_MASK = 0x3FF;  // bits 0-9: first word address
constexpr int BULK_SELECT_SHIFT = 10;               // bits 10-11: MEM_INPUT, MEM_OUTPUT or
constexpr std::uint32_t BULK_SELECT_MASK = 3;       // MEM_COEF (2 is refused)
constexpr int BULK_COUNT_SHIFT = 12;                // bits 12-22: word count, 1-1024, and
constexpr std::uint32_t BULK_COUNT_MASK = 0x7FF;    // address + count at most 1024
constexpr std::uint32_t BULK_WRITE = 1u << 23;      // bit 23: host to board; clear: read
constexpr int BULK_CHECK_SHIFT = 24;                // bits 24-31: BulkCheck of bits 0-23
constexpr int BULK_MAX_WORDS = 1024;

// The check value: CRC-8, polynomial x^8 + x^2 + x + 1, register preset to all ones, over
// header bits 0-23 in shift order (bit 0 first), no final inversion. All-zero and all-one
// headers fail it.
constexpr std::uint32_t BulkCheck(std::uint32_t fields) {
    std::uint32_t crc = 0xFF;
    for (int i = 0; i < 24; ++i) {
        const std::uint32_t feedback = ((crc >> 7) ^ (fields >> i)) & 1;
        crc = (crc << 1) & 0xFF;
        if (feedback != 0) crc ^= 0x07;
    }
    return crc;
}

// The header for a block of count words of memory mem from address addr.
constexpr std::uint32_t BulkHeader(int mem, int addr, int count, bool write) {
    const std::uint32_t fields =
        (static_cast<std::uint32_t>(addr) & BULK_ADDRESS_MASK) |
        ((static_cast<std::uint32_t>(mem) & BULK_SELECT_MASK) << BULK_SELECT_SHIFT) |
        ((static_cast<std::uint32_t>(count) & BULK_COUNT_MASK) << BULK_COUNT_SHIFT) |
        (write ? BULK_WRITE : 0);
    return fields | BulkCheck(fields) << BULK_CHECK_SHIFT;
}

// A header is refused when its check value is wrong, its count is 0 or above 1024,
// address + count passes 1024, its select is 2, or it is a write while the design is
// busy (a transform runs: nothing is written while busy), or it comes while a write is
// still being committed (only a host that skips the tail can see that). A refused scan
// moves no word.

// ---- Acknowledge word: 16 bits on TDO right after the header ----
constexpr int BULK_ACK_BITS = 16;
constexpr std::uint32_t BULK_ACK_ACCEPTED = 0xC300;  // | the header's check value
constexpr std::uint32_t BULK_ACK_REFUSED = 0x3C00;   // | the header's check value as received

constexpr int BULK_WORD_BITS = 16;

// Scan lengths and TDO positions in host bits, lead = bypass bits between TDI and the
// FPGA (DrLength() - USER1_WIDTH).
// The commit takes at most count + 12 design clocks from the last word's TCK edge.
constexpr int BulkWriteTailBits(int count) {
    return (count + 14) / 3;
}
constexpr int BulkWriteScanBits(int count, int lead) {
    return lead + 1 + BULK_HEADER_BITS + BULK_WORD_BITS * count + BulkWriteTailBits(count);
}
constexpr int BulkReadScanBits(int count, int lead) {
    return lead + 1 + BULK_HEADER_BITS + BULK_ACK_BITS + BULK_WORD_BITS * count;
}
constexpr int BulkAckPosition(int lead) {
    return lead + 1 + BULK_HEADER_BITS;
}
constexpr int BulkReadWordPosition(int k, int lead) {
    return lead + 1 + BULK_HEADER_BITS + BULK_ACK_BITS + BULK_WORD_BITS * k;
}

// ---- The streaming mode (version 2) ----
// USER1 command word: bit 22 with bit 23 clear. Bit 21 set: stream from the A/D converter
// at the rate code in bits 0-6, the window tag in bits 8-15 coming back with every frame;
// clear: stop. A stream command, a start or any write to MEM_COEF ends a running stream
// (the window, rate or source changes); a stream starts afresh, its ring empty, sequence
// and drop count at 0. While it runs the converter is sampled without a break: frame n
// holds samples 512 n to 512 n + 511. A frame whose last sample finds the ring full is
// dropped and counted; the frames in the ring are never overwritten.
constexpr std::uint32_t STREAM_COMMAND = 1u << 22;
constexpr std::uint32_t STREAM_FROM_ADC = 1u << 21;
constexpr int STREAM_TAG_SHIFT = 8;
constexpr std::uint32_t StreamStartWord(int rateCode, int windowTag) {
    return STREAM_COMMAND | STREAM_FROM_ADC | (static_cast<std::uint32_t>(rateCode) & 0x7F) |
           (static_cast<std::uint32_t>(windowTag) & 0xFF) << STREAM_TAG_SHIFT;
}
constexpr std::uint32_t STREAM_STOP_WORD = STREAM_COMMAND;

// The ring scan: a read header with select 2, address 0 and count = the frames wanted,
// 0 to RING_FRAMES. After the acknowledge word, in read-word slots:
//   0      frames readable at the header (bits 0-2); bit 15: streaming
//   1, 2   frames dropped since the stream started, low and high half
//   3      the stream's tag word: rate code bits 0-6, window tag bits 8-15
//   then each frame sent, oldest first (readable ones, at most as many as asked):
//   +0, +1 sequence number, low and high half (0: the stream's first frame)
//   +2     the tag word it was taken with
//   +3..   its 256 bins, (re, im) pairs, as MEM_OUTPUT holds a pass's result
// Slots after the frames sent read 0. The frames shifted out whole leave the ring at
// Update-DR; a scan cut short leaves the rest in it.
constexpr int RING_FRAMES = 4;
constexpr int RING_SELECT = 2;
constexpr int RING_STATE_WORDS = 4;
constexpr int RING_FRAME_HEAD_WORDS = 3;
constexpr int RING_FRAME_WORDS = RING_FRAME_HEAD_WORDS + 512;
constexpr std::uint32_t RING_READABLE_MASK = 7;
constexpr std::uint32_t RING_STREAMING = 0x8000;
constexpr int RingScanWords(int frames) {
    return RING_STATE_WORDS + RING_FRAME_WORDS * frames;
}
constexpr std::uint32_t RingHeader(int frames) {
    return BulkHeader(RING_SELECT, 0, frames, false);
}
