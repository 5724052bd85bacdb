// SPDX-License-Identifier: MIT
#include "board/board.h"

#include <chrono>

#include "board/board_testing.h"
#include "board/bulk_path.h"
#include "jtag/jtag.h"

namespace {

// Scan lengths of the chain: the XCF, when present, sits behind the FPGA in BYPASS and
// adds 8 instruction bits and 1 data bit. Program start assumes the two-device chain.
namespace chain {
int IrLength = 14;
int DrLength = 25;
}  // namespace chain

// Longest scan of the protocol: 14 instruction bits, 25 data bits.
constexpr int VectorBits = 25;
// Read scans queued before their captures are delivered: a whole memory in one batch.
constexpr int ReadBatch = ADDRESS_MASK + 1;
constexpr char User1Opcode[] = "000010";  // the FPGA's USER1, most significant bit first

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
BoardClock Clock = SteadyNowNs;

struct Vectors {
    std::uint8_t out[VectorBits];
    std::uint8_t cap[VectorBits];
};

// Loads USER1 into the FPGA and BYPASS (all ones) into the XCF's instruction register.
void SelectUser1(Vectors& v) {
    for (int i = 0; i < chain::IrLength; ++i) v.out[i] = 1;
    TextToBits(v.out, User1Opcode, 6);
    ShiftIr(v.out, v.cap, chain::IrLength);
}

// One word per complete scan, through Update-DR. Words never reach bit 24, so the
// XCF's bypass bit is always shifted as 0.
void SendWord(Vectors& v, std::int32_t word) {
    IntToBits(v.out, word, chain::DrLength);
    ShiftDr(v.out, v.cap, chain::DrLength);
}

std::int32_t SetAddressWord(int mem, int addr) {
    return CMD_SET_ADDRESS + ((mem & MEM_SELECT_MASK) << MEM_SELECT_SHIFT) + (addr & ADDRESS_MASK);
}

}  // namespace

int IrLength() {
    return chain::IrLength;
}
int DrLength() {
    return chain::DrLength;
}

void SetChainConfig(bool withXcf) {
    chain::IrLength = withXcf ? 14 : 6;
    chain::DrLength = withXcf ? 25 : 24;
}

bool BoardWriteBlock(int mem, int addr, int count, const std::int16_t* words) {
    Vectors v;
    SelectUser1(v);
    SendWord(v, SetAddressWord(mem, addr));
    for (int i = 0; i < count; ++i) {
        // The 16-bit pattern, never sign-extended into the command bits.
        SendWord(v, CMD_WRITE + static_cast<std::uint16_t>(words[i]));
    }
    return DeliverCaptures();
}

bool BoardReadBlock(int mem, int addr, int count, std::int16_t* words) {
    Vectors v;
    SelectUser1(v);
    SendWord(v, SetAddressWord(mem, addr));
    // Each read scan captures the word at the current address and shifts in the read
    // word that advances it: the first capture is the word the address selected.
    IntToBits(v.out, CMD_READ, chain::DrLength);
    // A network cable sends a whole batch of read scans in one go; the captures are
    // decoded once they are delivered.
    static_assert(ReadBatch * VectorBits <= 32 * 1024, "the capture batch lives on the stack");
    std::uint8_t captures[ReadBatch][VectorBits];
    bool delivered = true;
    for (int first = 0; first < count; first += ReadBatch) {
        const int batch = count - first < ReadBatch ? count - first : ReadBatch;
        for (int i = 0; i < batch; ++i) ShiftDr(v.out, captures[i], chain::DrLength);
        delivered = DeliverCaptures() && delivered;
        for (int i = 0; i < batch; ++i) {
            words[first + i] = static_cast<std::int16_t>(BitsToInt(captures[i], 16));
        }
    }
    return DeliverCaptures() && delivered;
}

bool BoardStart(int code) {
    Vectors v;
    SelectUser1(v);
    SendWord(v, code == START_ON_INPUT ? CMD_START + START_ON_INPUT_BITS
                                       : CMD_START + CMD_FROM_ADC + (code & RATE_CODE_MASK));
    return DeliverCaptures();
}

bool BoardCommand(std::int32_t word) {
    Vectors v;
    SelectUser1(v);
    SendWord(v, word);
    return DeliverCaptures();
}

WaitResult BoardWaitDone() {
    Vectors v;
    SelectUser1(v);
    SendWord(v, 0);  // its capture predates the status we wait on
    const std::int64_t since = Clock();
    std::int64_t pollBegan = since;
    for (;;) {
        // One poll, one round trip on a network cable. A cable that failed captured
        // zeros, which would read as no answer.
        ShiftDr(v.out, v.cap, chain::DrLength);
        if (!DeliverCaptures()) return WaitResult::CableFailed;
        const std::int32_t status = BitsToInt(v.cap, chain::DrLength);
        // The design drives its signature in every status word, busy or not; a stuck TDO
        // line reads signature 0 (all zeros) or 7 (all ones).
        if ((status & STATUS_SIGNATURE_MASK) != STATUS_SIGNATURE) return WaitResult::NoAnswer;
        if ((status & STATUS_BUSY) == 0) return WaitResult::Done;
        // A design that keeps busy with its signature must not hold the program forever.
        // The busy that decides must have been sampled near the bound: a slow round trip
        // that began well before it may bring back a status sampled long before.
        const std::int64_t now = Clock();
        if (now - since >= BoardWaitBoundNs &&
            pollBegan - since >= BoardWaitBoundNs - BoardWaitPollSlackNs) {
            return WaitResult::StillBusy;
        }
        pollBegan = now;
    }
}

bool BoardIsAlive() {
    Vectors v;
    SelectUser1(v);
    // Shifting zeros is no command: nothing is written, read ahead or started.
    SendWord(v, 0);
    DeliverCaptures();
    const std::int32_t status = BitsToInt(v.cap, USER1_WIDTH);
    return (status & STATUS_SIGNATURE_MASK) == STATUS_SIGNATURE;
}

std::int64_t BoardNowNs() {
    return Clock();
}

void SetBoardClock(BoardClock clock) {
    Clock = clock != nullptr ? clock : SteadyNowNs;
}

void ResetBoardForTest() {
    SetChainConfig(true);
    ForgetBulkPath();
    SetBoardClock(nullptr);
}
