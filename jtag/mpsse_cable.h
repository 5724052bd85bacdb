// SPDX-License-Identifier: MIT
// A JTAG cable through an FTDI chip's MPSSE engine. TAP operations become MPSSE commands,
// queued and written when a capture is asked for (Deliver), each batch in as few USB
// writes as the chip's buffers allow, each followed by one read of all its captures.
//
//   0x4B n b       TMS out, n+1 clocks (at most 7), TMS bits b0.., TDI held at b7
//   0x6B n b       the same, TDO read on each rising edge: one byte, the bits at the top
//   0x19 n n' ...  TDI bytes out, n+1 of them, LSB first, changing on the falling edge
//   0x39 n n' ...  the same, TDO read on the rising edge: n+1 bytes
//   0x1B n b       TDI bits out, n+1 (at most 8)
//   0x3B n b       the same with TDO: one byte, the bits at the top
//   0x80 v d       low byte pins: levels, directions   0x82 v d  the high byte
//   0x86 l h       clock divisor                        0x87      send the replies now
//   0x8A 0x97 0x8D divide-by-5, adaptive and three-phase clocking off (high-speed chips)
//   0xAA           a bad command: the engine answers 0xFA 0xAA
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jtag/cable.h"
#include "jtag/ftdi_transport.h"

// TCK when none is asked for: under the design's ceiling on the high-speed chips, and the
// FT2232D's fastest.
inline constexpr std::uint32_t MpsseHighSpeedTckHz = 15'000'000;
inline constexpr std::uint32_t MpsseFullSpeedTckHz = 6'000'000;
// The fastest TCK the FFT design follows (a 60 ns period, a third of its 50 MHz clock).
inline constexpr std::uint32_t MpsseMaxTckHz = 16'666'666;

struct MpsseLayout {
    std::uint16_t value = 0x0008;      // pin levels, high byte in bits 8-15
    std::uint16_t direction = 0x000B;  // 1 = output
};

struct MpsseCounts {
    std::int64_t roundTrips = 0;  // reads that wait for the engine's answer
    std::int64_t writes = 0;
    std::int64_t bytesSent = 0;
    std::int64_t bytesReceived = 0;
    std::int64_t clocks = 0;  // TCK cycles written
};

// The engine's clock divisor for a TCK of at most hz: a high-speed chip with divide-by-5
// off clocks TCK at 30 MHz / (1 + divisor), the FT2232D at 6 MHz / (1 + divisor).
std::uint16_t MpsseDivisor(bool highSpeed, std::uint32_t hz);
std::uint32_t MpsseTckHz(bool highSpeed, std::uint16_t divisor);

class MpsseCable final : public Cable {
  public:
    explicit MpsseCable(std::unique_ptr<FtdiTransport> transport)
        : transport_(std::move(transport)) {}
    ~MpsseCable() override { Close(); }

    // Opens the device, sets up the engine and the pins and checks that the engine answers.
    // tckHz 0: the chip's default. On failure the cable stays failed and closed.
    FtdiFailure Open(const FtdiTarget& target, MpsseLayout layout, std::uint32_t tckHz = 0);
    // Lets go of the device (its pins go back to inputs), so other programs can use it.
    void Close();

    void Reset() override;
    void GoIdle() override;
    void Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
              int count) override;
    bool Deliver() override;
    bool Idle(int clocks) override;
    bool ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                    bool leave) override;

    FtdiFailure Failure() const { return failure_; }
    // What failed, in English, with the library's reason.
    const std::string& FailureText() const { return why_; }
    FtdiChip Chip() const { return chip_; }
    std::uint32_t TckHz() const { return tckHz_; }
    // The MPSSE clocks TCK from its divisor, so a count of clocks measures time; rounded
    // up, so that a wait counted in clocks is never short.
    std::int64_t TckPeriodNs() const override {
        return tckHz_ == 0 ? 0 : (1'000'000'000 + tckHz_ - 1) / tckHz_;
    }
    const MpsseCounts& Counts() const { return counts_; }

  private:
    struct PendingCapture {
        std::uint8_t* captured;
        int count;
        std::size_t replyBit;  // position of the first captured bit in the batch's replies
    };
    // A stretch of the batch written at once and answered by one read.
    struct Piece {
        std::size_t commandEnd;
        std::size_t replyEnd;
        std::int64_t clocks;
    };

    void Tms(int clocks, std::uint8_t levels, bool tdi, std::uint8_t* captured = nullptr,
             int capturedClock = 0);
    void Shift(const std::uint8_t* bits, std::uint8_t* captured, int count);
    void ScanPart(bool instruction, const std::uint8_t* bits, std::uint8_t* captured, int count,
                  bool enter, bool leave);
    // Makes room for a command of commandBytes that brings replyBytes back: a new piece when
    // the chip could not take the command in while it waits for the host to read.
    void Reserve(std::size_t replyBytes, std::size_t commandBytes);
    void ClosePiece();
    FtdiFailure Fail(FtdiFailure failure, const std::string& why);
    void Discard();

    std::unique_ptr<FtdiTransport> transport_;
    bool open_ = false;
    FtdiFailure failure_ = FtdiFailure::NoDevice;  // not open yet
    std::string why_ = "not opened";
    FtdiChip chip_ = FtdiChip::Unknown;
    std::uint32_t tckHz_ = 0;
    std::size_t replyWindow_ = 0;   // the chip's buffer for replies
    std::size_t commandSlack_ = 0;  // commands one piece may hold past a full reply buffer
    bool tapIdle_ = false;

    std::vector<std::uint8_t> commands_;
    std::vector<Piece> pieces_;
    std::size_t replyBytes_ = 0;    // replies of the whole batch so far
    std::size_t pieceReplyAt_ = 0;  // where the open piece's replies begin
    std::int64_t pieceClocks_ = 0;
    static constexpr std::size_t NoStall = static_cast<std::size_t>(-1);
    std::size_t stallAt_ = NoStall;  // where the open piece's replies pass the buffer
    std::vector<std::uint8_t> reply_;
    std::vector<PendingCapture> pending_;
    MpsseCounts counts_;
};
