// The FFT design's USER1 register protocol: every exchange is one data-register scan
// of one 24-bit command word, after an instruction scan that loads USER1.
#pragma once

#include <cstdint>

constexpr int MEM_INPUT = 0;
constexpr int MEM_OUTPUT = 1;
constexpr int MEM_COEF = 3;

constexpr std::int32_t CMD_SET_ADDRESS = 0x100000;
constexpr std::int32_t CMD_WRITE = 0x80000;
constexpr std::int32_t CMD_READ = 0x40000;
constexpr std::int32_t CMD_START = 0x800000;
constexpr std::int32_t CMD_FROM_ADC = 0x200000;
constexpr std::int32_t STATUS_SIGNATURE = 0x50000;  // bits 16-18 read 101
constexpr std::int32_t STATUS_SIGNATURE_MASK = 0x70000;
constexpr std::int32_t STATUS_BUSY = 0x800000;

// Scan lengths of the chain in use (14/25 with the XCF, 6/24 for the FPGA alone).
int IrLength();
int DrLength();

void SetChainConfig(bool withXcf);
void BoardWriteBlock(int mem, int addr, int count, const std::int16_t* words);
void BoardReadBlock(int mem, int addr, int count, std::int16_t* words);
void BoardStart(int code);
// Polls until the design no longer reports busy. False when it kept busy and its
// signature for the whole bound (a design that never finishes): the caller ends the run.
bool BoardWaitDone();
bool BoardIsAlive();

// The clock that bounds BoardWaitDone, in nanoseconds; steady_clock unless replaced
// (tests hand in the simulated board's clock). Null restores the default.
using BoardClock = std::int64_t (*)();
void SetBoardClock(BoardClock clock);
constexpr std::int64_t BoardWaitBoundNs = 2'000'000'000;
