// SPDX-License-Identifier: MIT
// An FTDI transport for tests: it records every write and read, answers the opening bad
// command as an MPSSE engine does, and either plays scripted reply bytes or runs the
// commands it is sent through a small MPSSE interpreter into a TAP decoder, answering TDO
// from a pattern over the bits shifted so far.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "jtag/ftdi_transport.h"
#include "tests/jtag/tap_decoder.h"

struct TransportScript {
    FtdiChip chip = FtdiChip::Ft2232H;
    FtdiFailure openFailure = FtdiFailure::None;
    std::vector<std::uint8_t> syncAnswer = {0xFA, 0xAA};
    bool interpret = false;   // run the commands instead of playing replies
    int failReadNumber = -1;  // this read (0 = the opening one) fails as a pulled cable
    // The chip's reply buffer, and the most command bytes of one write that came after the
    // command whose reply would not fit in it: those the chip must hold while it waits.
    std::size_t toHost = 4096;
    std::size_t commandsPastFull = 0;
    // Logged.
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<std::size_t> reads;
    int opens = 0;
    int closes = 0;
    FtdiTarget target;
    // Played to the reads after the opening answer when not interpreting.
    std::deque<std::uint8_t> replies;
    // The interpreter's TAP and the TDO it answers in Shift-xR: bit k of the shifted bits.
    tapdecode::Decoder tap;
    std::int64_t shifted = 0;
    static std::uint8_t Pattern(std::int64_t k) { return ((k * 7) % 11 + (k >> 3)) & 1; }
};

class RecordingTransport final : public FtdiTransport {
  public:
    explicit RecordingTransport(TransportScript& script) : s_(script) {}

    FtdiFailure Open(const FtdiTarget& target, FtdiChip& chip, std::string& why) override {
        ++s_.opens;
        synced_ = false;
        s_.target = target;
        chip = s_.chip;
        why = "scripted";
        return s_.openFailure;
    }
    FtdiFailure Write(const std::uint8_t* bytes, std::size_t count, std::string&) override {
        s_.writes.emplace_back(bytes, bytes + count);
        Run(s_.writes.back());
        return FtdiFailure::None;
    }
    FtdiFailure Read(std::uint8_t* bytes, std::size_t count, int, std::string& why) override {
        const int number = static_cast<int>(s_.reads.size());
        s_.reads.push_back(count);
        if (number == s_.failReadNumber) {
            why = "scripted: the cable was pulled";
            return FtdiFailure::Lost;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (pending_.empty()) {
                why = "scripted: no answer";
                return FtdiFailure::Lost;
            }
            bytes[i] = pending_.front();
            pending_.pop_front();
        }
        return FtdiFailure::None;
    }
    void Close() override { ++s_.closes; }
    FtdiFailure List(std::vector<FtdiDeviceInfo>& devices, std::string&) override {
        devices.clear();
        return FtdiFailure::None;
    }

  private:
    // One clock: TMS and TDI set before the rising edge, TDO sampled with it.
    bool Clock(bool tms, bool tdi) {
        const tapdecode::State state = s_.tap.state();
        const bool shifting =
            state == tapdecode::State::ShiftDr || state == tapdecode::State::ShiftIr;
        const bool tdo = shifting ? TransportScript::Pattern(s_.shifted++) : true;
        const auto pins = static_cast<std::uint8_t>((tdi ? 1 : 0) | (tms ? 4 : 0));
        s_.tap.Write(pins);
        s_.tap.Write(static_cast<std::uint8_t>(pins | 2));
        s_.tap.Write(pins);
        tms_ = tms;
        return tdo;
    }

    // Replies as the engine gives them: a bits command's TDO enters its byte from the top.
    void Run(const std::vector<std::uint8_t>& c) {
        std::size_t i = 0;
        std::size_t reply = 0;
        std::size_t pastFullAt = c.size();
        while (i < c.size()) {
            const std::uint8_t op = c[i];
            reply += op == 0x39                 ? c[i + 1] + (c[i + 2] << 8) + 1u
                     : op == 0x6B || op == 0x3B ? 1
                                                : 0;
            if (reply > s_.toHost && pastFullAt == c.size()) pastFullAt = i;
            if (op == 0xAA) {
                AddReply({0xFA, 0xAA});
                i += 1;
            } else if (op == 0x87 || op == 0x85 || op == 0x8A || op == 0x8D || op == 0x97) {
                i += 1;
            } else if (op == 0x80 || op == 0x82 || op == 0x86) {
                i += 3;
            } else if (op == 0x4B || op == 0x6B) {
                const int n = c[i + 1] + 1;
                std::uint8_t in = 0;
                for (int b = 0; b < n; ++b)
                    in = static_cast<std::uint8_t>(
                        (in >> 1) | (Clock((c[i + 2] >> b) & 1, c[i + 2] >> 7) << 7));
                if (op == 0x6B) AddReply({in});
                i += 3;
            } else if (op == 0x19 || op == 0x39) {
                const std::size_t n = c[i + 1] + (c[i + 2] << 8) + 1u;
                for (std::size_t k = 0; k < n; ++k) {
                    std::uint8_t in = 0;
                    for (int b = 0; b < 8; ++b)
                        in |= static_cast<std::uint8_t>(Clock(tms_, (c[i + 3 + k] >> b) & 1) << b);
                    if (op == 0x39) AddReply({in});
                }
                i += 3 + n;
            } else if (op == 0x1B || op == 0x3B) {
                const int n = c[i + 1] + 1;
                std::uint8_t in = 0;
                for (int b = 0; b < n; ++b)
                    in = static_cast<std::uint8_t>((in >> 1) |
                                                   (Clock(tms_, (c[i + 2] >> b) & 1) << 7));
                if (op == 0x3B) AddReply({in});
                i += 3;
            } else {
                AddReply({0xFA, op});
                i += 1;
            }
        }
        s_.commandsPastFull = std::max(s_.commandsPastFull, c.size() - pastFullAt);
    }

    void AddReply(std::initializer_list<std::uint8_t> bytes) {
        // The opening bad command is answered as scripted; later replies as interpreted or
        // scripted.
        if (!synced_) {
            synced_ = true;
            pending_.insert(pending_.end(), s_.syncAnswer.begin(), s_.syncAnswer.end());
            return;
        }
        if (s_.interpret) {
            pending_.insert(pending_.end(), bytes);
        } else {
            for (std::size_t k = 0; k < bytes.size() && !s_.replies.empty(); ++k) {
                pending_.push_back(s_.replies.front());
                s_.replies.pop_front();
            }
        }
    }

    TransportScript& s_;
    std::deque<std::uint8_t> pending_;
    bool synced_ = false;
    bool tms_ = true;
};
