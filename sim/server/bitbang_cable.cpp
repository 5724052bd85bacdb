#include "sim/server/bitbang_cable.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace simboard {
namespace {

// Data register: TDI bit 0, TCK bit 1, TMS bit 2; bit 3 held at 0 and bit 4 at 1 (they
// power and enable the cable's buffer); bits 5 to 7 drive nothing and keep their level.
constexpr std::uint8_t TdiBit = 0x01;
constexpr std::uint8_t TckBit = 0x02;
constexpr std::uint8_t TmsBit = 0x04;
constexpr std::uint8_t HeldHigh = 0x10;
constexpr std::uint8_t UnusedBits = 0xE0;
// Status register bit 4: TDO on the select line, which the register shows uninverted.
constexpr std::uint8_t TdoBit = 0x10;

}  // namespace

BitbangCable::BitbangCable(sim::Board& board, std::uint16_t base)
    : board_(board), base_(base), heldBits_((board.Read(base) & UnusedBits) | HeldHigh) {}

std::uint8_t BitbangCable::DataByte(int tck, int tms, int tdi) const {
    return heldBits_ | (tck ? TckBit : 0) | (tms ? TmsBit : 0) | (tdi ? TdiBit : 0);
}

Request BitbangCable::Handle(unsigned char request, std::string& reply) {
    if (request >= '0' && request <= '7') {
        const int levels = request - '0';
        board_.Write(base_, DataByte(levels & 4, levels & 2, levels & 1));
        return Request::Handled;
    }
    switch (request) {
        case 'R':
            reply.push_back((board_.Read(base_ + 1) & TdoBit) ? '1' : '0');
            return Request::Handled;
        case 'Q':
            return Request::Quit;
        case 'B':  // blink on, blink off: the cable has no LED
        case 'b':
        case 'r':  // TRST and SRST levels: neither line reaches this cable's connector
        case 's':
        case 't':
        case 'u':
            return Request::Handled;
        // Newer clients pass their delays along, so that a wait falls between the same
        // two requests as it would on a local cable.
        case 'Z':
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return Request::Handled;
        case 'z':
            std::this_thread::sleep_for(std::chrono::microseconds(1));
            return Request::Handled;
        default:
            return Request::Malformed;
    }
}

std::string DescribeMalformed(unsigned char request) {
    char text[96];
    if (request >= 0x20 && request < 0x7F) {
        std::snprintf(text, sizeof text, "byte 0x%02X ('%c') is not a remote_bitbang request",
                      request, request);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X is not a remote_bitbang request", request);
    }
    return text;
}

}  // namespace simboard
