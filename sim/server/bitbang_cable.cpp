// SPDX-License-Identifier: MIT
#include "sim/server/bitbang_cable.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace simboard {

// pins_ reads the board's data register here, so the board must already answer at base.
BitbangCable::BitbangCable(sim::Board& board, std::uint16_t base)
    : board_(board), pins_(board, base) {}

Request BitbangCable::Handle(unsigned char request, std::string& reply) {
    // The digit's bit 2 is TCK, bit 1 TMS and bit 0 TDI: '5' gives 5, so TCK 4 (nonzero, high),
    // TMS 0 and TDI 1.
    if (request >= '0' && request <= '7') {
        const int levels = request - '0';
        pins_.Drive(levels & 4, levels & 2, levels & 1);
        return Request::Handled;
    }
    switch (request) {
        case 'R':
            // The answer is only appended here; the caller sends reply.
            reply.push_back(pins_.Tdo() ? '1' : '0');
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
            // The client's wait happens in real time, and the board is told the same span so that
            // its configuration logic sees it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            board_.PassTime(1'000'000);
            return Request::Handled;
        case 'z':
            std::this_thread::sleep_for(std::chrono::microseconds(1));
            board_.PassTime(1'000);
            return Request::Handled;
        default:
            return Request::Malformed;
    }
}

// Printable ASCII bytes are shown as characters as well; all other bytes are shown in hex only.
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

// On the first batch last_ still holds the default time point, so no time is passed; later batches
// pass the real time elapsed since the previous one.
void BitbangCable::Arrived() {
    const auto now = std::chrono::steady_clock::now();
    if (last_ != std::chrono::steady_clock::time_point{})
        board_.PassTime(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count());
    last_ = now;
}

// The bytes run in order and the first Quit or malformed byte ends the batch, so the rest are
// ignored; answers already in reply for earlier 'R' requests stay there.
Session BitbangProtocol::Take(const unsigned char* bytes, std::size_t count, std::string& reply,
                              std::string& why) {
    cable_.Arrived();
    for (std::size_t i = 0; i < count; ++i) {
        switch (cable_.Handle(bytes[i], reply)) {
            case Request::Handled:
                continue;
            case Request::Quit:
                return Session::Ended;
            case Request::Malformed:
                why = DescribeMalformed(bytes[i]);
                return Session::Malformed;
        }
    }
    return Session::Open;
}

}  // namespace simboard
