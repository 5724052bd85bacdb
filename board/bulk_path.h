// SPDX-License-Identifier: MIT
// Block transfers through the design's bulk register behind USER2 (format in bulk.h): one
// data scan per block, 16 TCK a word, where USER1 takes a 24/25-bit scan per word. A
// design without the register is reached through USER1 alone, as before.
#pragma once

#include <cstdint>

#include "board/bulk.h"

// Loads USER2 and reads its capture value (one instruction scan and one 32-bit data scan
// of zeros): true when the design's signature and version are there. Records the answer
// for BulkPathInUse; a cable that failed reads as no register.
bool ProbeBulkPath();
// The answer of the last probe since the program started (or since ForgetBulkPath).
bool BulkPathInUse();
// The last probe found version 2: the design streams and its ring can be read.
bool RingPathInUse();
// No bulk path until the next probe finds it: a detection that fails, a board replaced.
void ForgetBulkPath();

// What became of a block.
enum class BulkAnswer {
    Moved,        // the design took the whole block
    Busy,         // the design echoed the header's check value but refused it, with its busy flag
                  // up: a transform still runs (or a write is still being committed). Nothing
                  // moved; the design is there
    Lost,         // anything else: no answer, a header that arrived spoilt, a write cut short.
                  // Nothing moved, and the board is taken for lost
    CableFailed,  // the cable failed on the way: nothing known of the board or the block
};

// Writes words[0..count-1] (1 to 1024 words) to memory mem from address addr in one scan,
// then reads the register's capture value to see that the design took the whole block.
// Unless Moved, the memory is as it was.
BulkAnswer BulkWriteBlock(int mem, int addr, int count, const std::int16_t* words);
// Fills words[0..count-1] (1 to 1024 words) with memory mem from address addr in one
// scan. Unless Moved, words are not the board's.
BulkAnswer BulkReadBlock(int mem, int addr, int count, std::int16_t* words);

// What one ring scan brought back (the words in bulk.h).
struct RingScan {
    int readable = 0;        // frames readable when the header arrived
    bool streaming = false;  // a stream runs
    std::uint32_t dropped = 0;
    std::uint16_t tag = 0;  // the stream's rate code and window tag
    int frames = 0;         // frames sent: the readable ones, at most as many as asked
    std::uint32_t seq[RING_FRAMES] = {};
    std::uint16_t frameTag[RING_FRAMES] = {};
    std::int16_t words[RING_FRAMES][512] = {};
};
// One ring scan asking for up to want frames (0 to RING_FRAMES; 0 reads the state
// alone). Unless Moved, scan is not the board's.
BulkAnswer ReadRing(int want, RingScan& scan);
