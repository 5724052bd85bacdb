// SPDX-License-Identifier: MIT
#include "jtag/mpsse_cable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t TmsOut = 0x4B;
constexpr std::uint8_t TmsOutTdoIn = 0x6B;
constexpr std::uint8_t BytesOut = 0x19;
constexpr std::uint8_t BytesOutIn = 0x39;
constexpr std::uint8_t BitsOut = 0x1B;
constexpr std::uint8_t BitsOutIn = 0x3B;
constexpr std::uint8_t SetLowByte = 0x80;
constexpr std::uint8_t SetHighByte = 0x82;
constexpr std::uint8_t LoopbackOff = 0x85;
constexpr std::uint8_t SetDivisor = 0x86;
constexpr std::uint8_t SendImmediate = 0x87;
constexpr std::uint8_t DivideBy5Off = 0x8A;
constexpr std::uint8_t AdaptiveOff = 0x97;
constexpr std::uint8_t ThreePhaseOff = 0x8D;
constexpr std::uint8_t BadCommand = 0xAA;
constexpr std::uint8_t BadCommandAnswer = 0xFA;
// One byte command carries at most 65536 bytes.
constexpr std::size_t MaxBytesPerCommand = 65536;

// TCK over 1 + divisor: the high-speed chips' 60 MHz engine clock (divide-by-5 off) and the
// FT2232D's 12 MHz, each halved for the two edges of a TCK period.
std::uint32_t TckBase(bool highSpeed) {
    return highSpeed ? 30'000'000 : 6'000'000;
}

// The chip's buffers for one channel, in bytes: replies waiting for the host, and commands
// waiting for the engine. An engine whose reply buffer is full stops until the host
// reads; the host's write then goes on only as far as the command buffer takes it. So a
// piece of the batch, written at once and then read, may go past a full reply buffer by
// no more commands than the command buffer holds (half of it, for a margin).
struct ChipBuffers {
    std::size_t toHost;
    std::size_t fromHost;
};
ChipBuffers Buffers(FtdiChip chip) {
    switch (chip) {
        case FtdiChip::Ft2232H:
            return {4096, 4096};
        case FtdiChip::Ft4232H:
            return {2048, 2048};
        case FtdiChip::Ft232H:
            return {1024, 1024};
        default:  // the FT2232D's smaller buffer both ways
            return {128, 128};
    }
}

std::string Mhz(std::uint32_t hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MHz", hz / 1e6);
    return text;
}

std::uint8_t PackByte(const std::uint8_t* bits, int count) {
    std::uint8_t byte = 0;
    if (bits == nullptr) return 0;
    for (int i = 0; i < count; ++i) byte |= static_cast<std::uint8_t>((bits[i] & 1) << i);
    return byte;
}

}  // namespace

std::uint16_t MpsseDivisor(bool highSpeed, std::uint32_t hz) {
    const std::uint32_t base = TckBase(highSpeed);
    if (hz == 0) return 0xFFFF;
    const std::uint32_t ratio = (base + hz - 1) / hz;  // at least 1 + divisor
    return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(ratio, 1, 65536) - 1);
}

std::uint32_t MpsseTckHz(bool highSpeed, std::uint16_t divisor) {
    return TckBase(highSpeed) / (1u + divisor);
}

FtdiFailure MpsseCable::Fail(FtdiFailure failure, const std::string& why) {
    failure_ = failure;
    why_ = why;
    Discard();
    if (open_) transport_->Close();
    open_ = false;
    return failure;
}

void MpsseCable::Discard() {
    commands_.clear();
    pieces_.clear();
    pending_.clear();
    replyBytes_ = 0;
    pieceReplyAt_ = 0;
    pieceClocks_ = 0;
    stallAt_ = NoStall;
}

void MpsseCable::Close() {
    Discard();
    if (open_) transport_->Close();
    open_ = false;
    if (failure_ == FtdiFailure::None) {
        failure_ = FtdiFailure::NoDevice;
        why_ = "not opened";
    }
}

FtdiFailure MpsseCable::Open(const FtdiTarget& target, MpsseLayout layout, std::uint32_t tckHz) {
    Close();
    tapIdle_ = false;
    // A faster TCK than the design follows can return each status or word one read late.
    if (tckHz > MpsseMaxTckHz) {
        return Fail(FtdiFailure::TckTooFast, "TCK of " + Mhz(tckHz) +
                                                 " asked for; the FFT design needs a period of 60 "
                                                 "ns or longer (up to " +
                                                 Mhz(MpsseMaxTckHz) + "): ask for a slower TCK");
    }
    std::string why;
    FtdiChip chip = FtdiChip::Unknown;
    const FtdiFailure opened = transport_->Open(target, chip, why);
    if (opened != FtdiFailure::None) return Fail(opened, why);
    open_ = true;
    chip_ = chip;
    if (!HasMpsse(chip)) {
        return Fail(FtdiFailure::NoMpsse,
                    std::string("the ") + FtdiChipName(chip) +
                        " has no MPSSE engine: use a cable with an FT2232H, FT232H, FT4232H "
                        "or FT2232D");
    }
    const bool highSpeed = IsHighSpeed(chip);
    const std::uint16_t divisor = MpsseDivisor(highSpeed, tckHz != 0  ? tckHz
                                                          : highSpeed ? MpsseHighSpeedTckHz
                                                                      : MpsseFullSpeedTckHz);
    tckHz_ = MpsseTckHz(highSpeed, divisor);
    const ChipBuffers buffers = Buffers(chip);
    replyWindow_ = buffers.toHost;
    commandSlack_ = buffers.fromHost / 2;

    // The FT2232D knows none of the high-speed chips' clock commands and would answer each
    // as a bad command.
    std::vector<std::uint8_t> setup;
    if (highSpeed) setup = {DivideBy5Off, AdaptiveOff, ThreePhaseOff};
    setup.insert(setup.end(), {LoopbackOff, SetDivisor, static_cast<std::uint8_t>(divisor),
                               static_cast<std::uint8_t>(divisor >> 8), SetLowByte,
                               static_cast<std::uint8_t>(layout.value),
                               static_cast<std::uint8_t>(layout.direction)});
    if ((layout.direction >> 8) != 0) {
        setup.insert(setup.end(), {SetHighByte, static_cast<std::uint8_t>(layout.value >> 8),
                                   static_cast<std::uint8_t>(layout.direction >> 8)});
    }
    // The engine answers a bad command with 0xFA and the command: proof that the channel is
    // in MPSSE mode and that nothing stale waits in the read buffer.
    setup.insert(setup.end(), {BadCommand, SendImmediate});
    FtdiFailure io = transport_->Write(setup.data(), setup.size(), why);
    std::uint8_t answer[2] = {};
    if (io == FtdiFailure::None)
        io = transport_->Read(answer, sizeof answer, FtdiUsbTimeoutMs, why);
    ++counts_.writes;
    ++counts_.roundTrips;
    counts_.bytesSent += static_cast<std::int64_t>(setup.size());
    if (io != FtdiFailure::None) return Fail(io, why);
    counts_.bytesReceived += 2;
    if (answer[0] != BadCommandAnswer || answer[1] != BadCommand) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "the MPSSE engine answered %02x %02x to a bad command, not fa aa", answer[0],
                      answer[1]);
        return Fail(FtdiFailure::NotSynchronised, text);
    }
    failure_ = FtdiFailure::None;
    why_.clear();
    return FtdiFailure::None;
}

void MpsseCable::Reserve(std::size_t replyBytes, std::size_t commandBytes) {
    if (stallAt_ == NoStall) {
        if (replyBytes_ - pieceReplyAt_ + replyBytes <= replyWindow_) return;
        stallAt_ = commands_.size();  // the engine would wait for the host from here
    }
    if (commands_.size() + commandBytes - stallAt_ > commandSlack_) ClosePiece();
}

void MpsseCable::ClosePiece() {
    const std::size_t begin = pieces_.empty() ? 0 : pieces_.back().commandEnd;
    if (commands_.size() == begin) return;
    // Without Send Immediate the chip holds a short reply until its latency timer runs out.
    if (replyBytes_ > pieceReplyAt_) commands_.push_back(SendImmediate);
    pieces_.push_back({commands_.size(), replyBytes_, pieceClocks_});
    pieceReplyAt_ = replyBytes_;
    pieceClocks_ = 0;
    stallAt_ = NoStall;
}

void MpsseCable::Tms(int clocks, std::uint8_t levels, bool tdi, std::uint8_t* captured,
                     int capturedClock) {
    Reserve(captured != nullptr ? 1 : 0, 3);
    if (captured != nullptr) {
        // The clocks' TDO bits enter the reply byte from the top.
        pending_.push_back(
            {captured, 1, replyBytes_ * 8 + static_cast<std::size_t>(8 - clocks + capturedClock)});
        ++replyBytes_;
    }
    commands_.insert(commands_.end(), {captured != nullptr ? TmsOutTdoIn : TmsOut,
                                       static_cast<std::uint8_t>(clocks - 1),
                                       static_cast<std::uint8_t>(levels | (tdi ? 0x80 : 0))});
    pieceClocks_ += clocks;
}

void MpsseCable::Shift(const std::uint8_t* bits, std::uint8_t* captured, int count) {
    int at = 0;
    while (count - at >= 8) {
        std::size_t bytes =
            std::min<std::size_t>(static_cast<std::size_t>(count - at) / 8, MaxBytesPerCommand);
        // Up to a full reply buffer exactly; past it, pieces of a command buffer's slack.
        const std::size_t free = replyWindow_ - std::min(replyWindow_, replyBytes_ - pieceReplyAt_);
        if (captured != nullptr && stallAt_ == NoStall && free > 0)
            bytes = std::min(bytes, free);
        else if (captured != nullptr || stallAt_ != NoStall)
            bytes = std::min(bytes, commandSlack_ / 2);
        Reserve(captured != nullptr ? bytes : 0, 3 + bytes);
        if (captured != nullptr) {
            pending_.push_back({captured + at, static_cast<int>(bytes * 8), replyBytes_ * 8});
            replyBytes_ += bytes;
        }
        commands_.insert(commands_.end(), {captured != nullptr ? BytesOutIn : BytesOut,
                                           static_cast<std::uint8_t>(bytes - 1),
                                           static_cast<std::uint8_t>((bytes - 1) >> 8)});
        for (std::size_t i = 0; i < bytes; ++i)
            commands_.push_back(PackByte(bits == nullptr ? nullptr : bits + at + 8 * i, 8));
        at += static_cast<int>(bytes * 8);
        pieceClocks_ += static_cast<std::int64_t>(bytes * 8);
    }
    const int rest = count - at;
    if (rest == 0) return;
    Reserve(captured != nullptr ? 1 : 0, 3);
    if (captured != nullptr) {
        pending_.push_back(
            {captured + at, rest, replyBytes_ * 8 + static_cast<std::size_t>(8 - rest)});
        ++replyBytes_;
    }
    commands_.insert(commands_.end(), {captured != nullptr ? BitsOutIn : BitsOut,
                                       static_cast<std::uint8_t>(rest - 1),
                                       PackByte(bits == nullptr ? nullptr : bits + at, rest)});
    pieceClocks_ += rest;
}

void MpsseCable::Reset() {
    if (failure_ != FtdiFailure::None) return;
    Tms(5, 0x1F, false);
    tapIdle_ = false;
}

void MpsseCable::GoIdle() {
    if (failure_ != FtdiFailure::None) return;
    Tms(6, 0x1F, false);  // five clocks high, one low
    tapIdle_ = true;
}

void MpsseCable::Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
                      int count) {
    ScanPart(instruction, bits, captured, count, true, true);
}

bool MpsseCable::ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                            bool leave) {
    ScanPart(false, bits, captured, count, enter, leave);
    return true;
}

void MpsseCable::ScanPart(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
                          int count, bool enter, bool leave) {
    if (count <= 0) return;
    std::memset(captured, 0, static_cast<std::size_t>(count));
    if (failure_ != FtdiFailure::None) return;
    if (enter) {
        if (!tapIdle_) GoIdle();
        // Select-DR-Scan [Select-IR-Scan], Capture, Shift.
        if (instruction)
            Tms(4, 0x03, false);
        else
            Tms(3, 0x01, false);
        tapIdle_ = false;
    }
    if (!leave) return Shift(bits, captured, count);
    Shift(bits, captured, count - 1);
    // The last bit leaves for Exit1 with TMS high, then Update and Run-Test/Idle, TDI held at
    // the last bit throughout; only the first clock's TDO is a captured bit.
    Tms(3, 0x03, bits[count - 1] != 0, captured + count - 1, 0);
    tapIdle_ = true;
}

bool MpsseCable::Idle(int clocks) {
    if (failure_ != FtdiFailure::None) return true;
    if (!tapIdle_) GoIdle();
    // TMS stays low from the walk into Run-Test/Idle; data clocks with TDI low move nothing.
    Shift(nullptr, nullptr, clocks);
    return true;
}

bool MpsseCable::Deliver() {
    if (failure_ != FtdiFailure::None) {
        Discard();
        return false;
    }
    ClosePiece();
    reply_.resize(replyBytes_);
    std::size_t commandAt = 0;
    std::size_t replyAt = 0;
    std::string why;
    for (const Piece& piece : pieces_) {
        FtdiFailure io =
            transport_->Write(commands_.data() + commandAt, piece.commandEnd - commandAt, why);
        ++counts_.writes;
        counts_.bytesSent += static_cast<std::int64_t>(piece.commandEnd - commandAt);
        counts_.clocks += piece.clocks;
        if (io == FtdiFailure::None && piece.replyEnd > replyAt) {
            // The bound covers the USB call and the shifting at the slowest TCK granted.
            const std::int64_t shiftMs = piece.clocks * 1000 / tckHz_ + 1;
            io = transport_->Read(reply_.data() + replyAt, piece.replyEnd - replyAt,
                                  FtdiUsbTimeoutMs + static_cast<int>(shiftMs), why);
            ++counts_.roundTrips;
            if (io == FtdiFailure::None)
                counts_.bytesReceived += static_cast<std::int64_t>(piece.replyEnd - replyAt);
        }
        if (io != FtdiFailure::None) {
            Fail(io == FtdiFailure::NoDevice ? FtdiFailure::Lost : io, why);
            return false;
        }
        commandAt = piece.commandEnd;
        replyAt = piece.replyEnd;
    }
    for (const PendingCapture& p : pending_) {
        for (int i = 0; i < p.count; ++i) {
            const std::size_t bit = p.replyBit + static_cast<std::size_t>(i);
            p.captured[i] = (reply_[bit / 8] >> (bit % 8)) & 1;
        }
    }
    Discard();
    return true;
}
