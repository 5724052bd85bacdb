// SPDX-License-Identifier: MIT
#include "sim/bulk_register.h"

#include <algorithm>

namespace sim {

namespace {

// Eleven bits, so a header can carry up to 2047. Accept holds plain reads and writes to address +
// count within kBulkMaxWords.
int Count(std::uint32_t header) {
    return static_cast<int>((header >> 12) & 0x7FF);
}
int Address(std::uint32_t header) {
    return static_cast<int>(header & 0x3FF);
}
int Select(std::uint32_t header) {
    return static_cast<int>((header >> 10) & 3);
}
bool IsWrite(std::uint32_t header) {
    return (header & (1u << 23)) != 0;
}

}  // namespace

// Takes bits 0..23 from bit 0 up, with preset 0xFF. The register's top bit XORed with the incoming
// bit decides whether 0x07 is folded in after the shift.
std::uint32_t BulkHeaderCheck(std::uint32_t fields) {
    std::uint32_t crc = 0xFF;
    for (int i = 0; i < 24; ++i) {
        const bool feedback = (((crc >> 7) ^ (fields >> i)) & 1) != 0;
        crc = (crc << 1) & 0xFF;
        if (feedback) crc ^= 0x07;
    }
    return crc;
}

// A streaming design that is not busy, after a clean scan, captures 0x4C42A500 | 2 << 4 =
// 0x4C42A520. Resetting to Hunt makes leading zeros, such as other devices' bypass bits, harmless
// before the start bit.
std::uint32_t BulkRegister::Capture() {
    const std::uint32_t value = kBulkSignature |
                                (design_.Streams() ? kBulkRingVersion : kBulkVersion) << 4 |
                                flags_ | (design_.Busy() ? kBulkBusy : 0);
    out_ = value;
    phase_ = Phase::Hunt;
    headerSeen_ = false;
    accepted_ = false;
    return value;
}

bool BulkRegister::IsRingRead() const {
    return design_.Streams() && Select(header_) == MEM_NONE && !IsWrite(header_) &&
           Address(header_) == 0;
}

bool BulkRegister::Accept() const {
    const int count = Count(header_);
    // A ring read may ask for 0 frames and get only the state words.
    if (IsRingRead()) {
        return header_ >> 24 == BulkHeaderCheck(header_ & 0xFFFFFF) && count <= kRingFrames;
    }
    // For example, address 1000 with count 30 reaches 1030 and is refused, as is any write while
    // the design is busy.
    return header_ >> 24 == BulkHeaderCheck(header_ & 0xFFFFFF) && count >= 1 &&
           Address(header_) + count <= kBulkMaxWords && Select(header_) != MEM_NONE &&
           !(IsWrite(header_) && design_.Busy());
}

void BulkRegister::Shift(bool tdi) {
    // The shift comes first, so the bit just offered on TDO is consumed before this edge's phase
    // work loads anything new.
    out_ >>= 1;
    switch (phase_) {
        case Phase::Hunt:
            // Zeros are skipped. The first 1 is the start bit and is not kept in the header.
            if (tdi) {
                phase_ = Phase::Header;
                header_ = 0;
                bits_ = 0;
            }
            break;
        case Phase::Header:
            header_ |= static_cast<std::uint32_t>(tdi) << bits_;
            if (++bits_ == 32) {
                headerSeen_ = true;
                accepted_ = Accept();
                // The acknowledge word is loaded as the 32nd header bit arrives, so the next 16
                // shifts carry it. Its low byte echoes the received check value, not the computed
                // one.
                out_ = (accepted_ ? kBulkAccepted : kBulkRejected) | header_ >> 24;
                bits_ = 0;
                words_ = 0;
                word_ = 0;
                if (!accepted_) {
                    phase_ = Phase::Done;
                } else if (IsRingRead()) {
                    StartRing();
                } else {
                    phase_ = IsWrite(header_) ? Phase::Write : Phase::Read;
                }
            }
            break;
        case Phase::Write:
            word_ |= static_cast<std::uint32_t>(tdi) << bits_;
            if (++bits_ == 16) {
                staging_[static_cast<std::size_t>(words_)] = static_cast<std::uint16_t>(word_);
                word_ = 0;
                bits_ = 0;
                // Memory is written only once every word has arrived. A shorter scan leaves it
                // untouched, and Update then sets kBulkCut.
                if (++words_ == Count(header_)) {
                    // Complete: the staged words go to the memory now.
                    for (int i = 0; i < words_; ++i) {
                        design_.Poke(Select(header_), Address(header_) + i,
                                     staging_[static_cast<std::size_t>(i)]);
                    }
                    phase_ = Phase::Done;
                }
            }
            break;
        case Phase::Read:
            // The acknowledge word's slot, then one word per slot.
            if (++bits_ == 16) {
                bits_ = 0;
                // Each word is fetched as the previous slot ends. After the last fetch the phase
                // is Done, but out_ still shifts that word out.
                out_ = design_.Peek(Select(header_), Address(header_) + words_);
                if (++words_ == Count(header_)) phase_ = Phase::Done;
            }
            break;
        case Phase::Ring:
            // The acknowledge word's slot, then one word per slot; at each slot's end the
            // word before it has gone out whole.
            if (++bits_ == 16) {
                bits_ = 0;
                // This is taken before the increment, so it counts the words already shifted out
                // whole; the first slot's end gives 0 because only the acknowledge word has gone.
                wordsOut_ = words_;
                out_ = RingWord(words_++);
            }
            break;
        case Phase::Done:
            break;
    }
}

void BulkRegister::StartRing() {
    Stream& ring = design_.Ring();
    const int readable = ring.Readable();
    for (int k = 0; k < kRingStateWords; ++k) ringState_[k] = ring.StateWord(k, readable);
    // Readable 5 with count 3 sends 3 frames. The state is snapshotted here, so the frames it
    // describes stay fixed for the scan.
    ringFrames_ = std::min(readable, Count(header_));
    wordsOut_ = 0;
    phase_ = Phase::Ring;
}

std::uint16_t BulkRegister::RingWord(int k) {
    if (k < kRingStateWords) return ringState_[static_cast<std::size_t>(k)];
    const int frame = (k - kRingStateWords) / kRingFrameWords;
    // Slots beyond the sent frames shift zeros.
    if (frame >= ringFrames_) return 0;
    return design_.Ring().FrameWord(frame, (k - kRingStateWords) % kRingFrameWords);
}

void BulkRegister::Update() {
    if (phase_ == Phase::Ring) {
        // Only frames shifted out in full are released; a scan ending mid-frame leaves that frame
        // in the ring. The min keeps the zero slots from releasing frames that were never sent.
        const int whole = std::max(0, wordsOut_ - kRingStateWords) / kRingFrameWords;
        design_.Ring().Release(std::min(whole, ringFrames_));
    }
    // These flags show in the next Capture. Refused takes precedence over cut, and a scan that
    // ended before the full header sets neither.
    flags_ = 0;
    if (headerSeen_ && !accepted_) {
        flags_ = kBulkRefused;
    } else if (headerSeen_ && IsWrite(header_) && words_ < Count(header_)) {
        flags_ = kBulkCut;
    }
    // From here until the next Capture, shifts are ignored.
    phase_ = Phase::Done;
    headerSeen_ = false;
}

}  // namespace sim
