// SPDX-License-Identifier: MIT
// Block transfers through the design's bulk register behind USER2 (format in bulk.h): one
// data scan per block, 16 TCK a word, where USER1 takes a 24/25-bit scan per word. A
// design without the register is reached through USER1 alone, as before.
#pragma once

#include <cstdint>

// Loads USER2 and reads its capture value (one instruction scan and one 32-bit data scan
// of zeros): true when the design's signature and version are there. Records the answer
// for BulkPathInUse; a cable that failed reads as no register.
bool ProbeBulkPath();
// The answer of the last probe since the program started (or since ForgetBulkPath).
bool BulkPathInUse();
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
