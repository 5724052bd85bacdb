// SPDX-License-Identifier: MIT
// The FFT design's USER1 register protocol: every exchange is one data-register scan
// of one 24-bit command word, after an instruction scan that loads USER1. Every
// operation ends with its scans delivered, so it runs the same on any cable, and says
// whether the cable delivered them: a network cable that failed on the way delivered
// zeros, which say nothing of the board.
#pragma once

#include <cstdint>

// Board memories, chosen by the memory select of the set-address word.
constexpr int MEM_INPUT = 0;   // the input frame: 1024 words, 512 complex samples
constexpr int MEM_OUTPUT = 1;  // the result frame: 512 words, 256 complex bins
constexpr int MEM_COEF = 3;    // the coefficient image: 1024 words

// Command word fields.
constexpr std::int32_t CMD_SET_ADDRESS = 0x100000;
constexpr int MEM_SELECT_SHIFT = 16;  // memory select in bits 16-17 of a set-address word
constexpr std::int32_t MEM_SELECT_MASK = 3;
constexpr std::int32_t ADDRESS_MASK = 0x3FF;  // word address in bits 0-9
constexpr std::int32_t CMD_WRITE = 0x80000;   // data in bits 0-15
constexpr std::int32_t CMD_READ = 0x40000;
constexpr std::int32_t CMD_START = 0x800000;
constexpr std::int32_t CMD_FROM_ADC = 0x200000;  // with CMD_START: sample the A/D converter
constexpr std::int32_t RATE_CODE_MASK = 0x7F;    // A/D rate code in bits 0-6 of a start word
// The code BoardStart takes for a transform of MEM_INPUT, and the low bits its start
// word carries instead of a rate code.
constexpr int START_ON_INPUT = -1;
constexpr std::int32_t START_ON_INPUT_BITS = 0x7F;
// Status word (the capture of a data scan).
constexpr std::int32_t STATUS_SIGNATURE = 0x50000;  // bits 16-18 read 101
constexpr std::int32_t STATUS_SIGNATURE_MASK = 0x70000;
constexpr std::int32_t STATUS_BUSY = 0x800000;
constexpr std::int32_t STATUS_DATA_MASK = 0xFFFF;  // the word at the current read address
// The FPGA's USER1 register; the XCF in BYPASS adds one bit ahead of it.
constexpr int USER1_WIDTH = 24;

// The instruction-register length of the chain in use (14 with the XCF, 6 without).
int IrLength();
// The data-register length of USER1 in the chain in use (25 with the XCF, 24 without).
int DrLength();

// Sets IrLength and DrLength for the chain with or without the XCF; makes no scan.
void SetChainConfig(bool withXcf);
// Writes words[0..count-1] to memory mem from address addr; they are in the board when it
// returns true (USER1 has no answer of its own: true is the cable's delivery).
bool BoardWriteBlock(int mem, int addr, int count, const std::int16_t* words);
// Fills words[0..count-1] with memory mem from address addr; false when the cable failed,
// and the words are not the board's.
bool BoardReadBlock(int mem, int addr, int count, std::int16_t* words);
// Starts one transform: of MEM_INPUT for START_ON_INPUT, else of an A/D frame at the rate
// code; false when the cable failed.
bool BoardStart(int code);
// Sends one command word through USER1 (a stream command, say); false when the cable
// failed.
bool BoardCommand(std::int32_t word);
// How a wait for the transform ended.
enum class WaitResult {
    Done,         // a status word with the signature and busy clear
    NoAnswer,     // a status word without the signature: nothing drives TDO any more (a stuck
                  // line reads all zeros or all ones), so the board has gone
    StillBusy,    // busy with the signature for the whole bound: a design that never finishes
    CableFailed,  // the cable failed on a poll: nothing known of the board
};
// Polls until the design no longer reports busy, or answers without its signature, or
// the bound has passed (with a busy poll begun near its end). Anything but Done ends the
// run.
WaitResult BoardWaitDone();
// True when the design's signature reads 101 in status bits 16-18.
bool BoardIsAlive();

// The clock that bounds BoardWaitDone, in nanoseconds; steady_clock unless replaced
// (tests hand in the simulated board's clock). Null restores the default.
using BoardClock = std::int64_t (*)();
// Replaces the clock that bounds BoardWaitDone.
void SetBoardClock(BoardClock clock);
// That clock's time now: what bounds other waits for the design (a stream's frames).
std::int64_t BoardNowNs();
constexpr std::int64_t BoardWaitBoundNs = 2'000'000'000;
// The wait gives up on a busy status only from a poll that began at most this long before
// the bound ran out. A printer-port poll takes well under a millisecond, so there the poll
// that first sees the bound passed decides; after a network round trip longer than this,
// whose status may have been sampled at its start, one more poll decides.
constexpr std::int64_t BoardWaitPollSlackNs = 100'000'000;
