// SPDX-License-Identifier: MIT
#include "sim/server/xvc_protocol.h"

#include <cstdio>
#include <string_view>

namespace simboard {
namespace {

// The three request prefixes, matched byte for byte, colon included, at the front of the input not
// yet consumed.
constexpr std::string_view GetInfo = "getinfo:";
constexpr std::string_view SetTck = "settck:";
constexpr std::string_view Shift = "shift:";
// Cycles of a shift between two looks at the stop flag.
constexpr std::uint32_t StopCheckBits = 1024;

// Reads bytes at..at+3 as an unsigned little-endian number, so the caller must have checked that
// all four are there; looping from byte 3 down leaves byte 0 in the low bits, e.g. 0A 00 00 00
// gives 10.
std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The start of what the client sent, printable, for the log line.
std::string Quote(std::string_view text) {
    std::string quoted;
    // At most 12 bytes are shown, and a backslash is escaped as well, so that a literal backslash
    // in the log cannot be read as the start of an escape.
    for (std::size_t i = 0; i < text.size() && i < 12; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            quoted.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        }
    }
    return quoted;
}

// True when text could still grow into command: it is a proper prefix of it.
bool Unfinished(std::string_view text, std::string_view command) {
    return text.size() < command.size() && command.substr(0, text.size()) == text;
}

}  // namespace

XvcProtocol::XvcProtocol(JtagTarget& target, std::uint32_t vectorBytes)
    : target_(target), vectorBytes_(vectorBytes) {}

Session XvcProtocol::Take(const unsigned char* bytes, std::size_t count, std::string& reply,
                          std::string& why) {
    // Whole requests are consumed in order from the front; a trailing partial request stays in
    // pending_ for the next call, and the consumed bytes are erased once at the end rather than
    // per request.
    pending_.append(reinterpret_cast<const char*>(bytes), count);
    std::size_t at = 0;
    Session session = Session::Open;
    while (at < pending_.size()) {
        const std::size_t taken = Handle(at, reply, why, session);
        // A closed or malformed session returns at once, leaving pending_ as it is.
        if (session != Session::Open) return session;
        // Zero means the request at the front is incomplete: stop and wait for more bytes.
        if (taken == 0) break;
        at += taken;
    }
    pending_.erase(0, at);
    return Session::Open;
}

std::size_t XvcProtocol::Handle(std::size_t at, std::string& reply, std::string& why,
                                Session& session) {
    const std::string_view text = std::string_view(pending_).substr(at);
    // getinfo: carries no arguments, so it is answered as soon as its 8 bytes are in.
    if (text.starts_with(GetInfo)) {
        reply += "xvcServer_v1.0:" + std::to_string(vectorBytes_) + "\n";
        return GetInfo.size();
    }
    if (text.starts_with(SetTck)) {
        // The 4 period bytes must be there too; returning 0 keeps the prefix in pending_ until
        // they arrive.
        if (text.size() < SetTck.size() + 4) return 0;
        // The simulated board follows any clock: the period asked for is granted.
        reply.append(text.substr(SetTck.size(), 4));
        return SetTck.size() + 4;
    }
    if (text.starts_with(Shift)) {
        if (text.size() < Shift.size() + 4) return 0;
        const std::uint32_t bits = LittleEndian32(pending_, at + Shift.size());
        // Bytes per vector, rounded up (10 bits take 2 bytes); the 64-bit sum cannot wrap for a
        // count near 2^32.
        const std::uint64_t vector = (std::uint64_t{bits} + 7) / 8;
        // Checked from the header alone, before the vectors arrive, so an oversized shift is
        // refused instead of being buffered; with 16384 vector bytes the limit is 8192 bytes per
        // vector, 65536 bits.
        if (2 * vector > vectorBytes_) {
            why = "shift of " + std::to_string(bits) + " bits is longer than the " +
                  std::to_string(vectorBytes_) + " vector bytes announced (TMS and TDI together)";
            session = Session::Malformed;
            return 0;
        }
        // The whole request: prefix, count, then TMS and TDI vectors, e.g. 10 bits take 6 + 4 + 2
        // + 2 = 14 bytes.
        const std::size_t length = Shift.size() + 4 + 2 * vector;
        if (text.size() < length) return 0;
        const std::size_t tms = at + Shift.size() + 4;
        const std::size_t tdi = tms + vector;
        const std::size_t out = reply.size();
        // The TDO bytes start zeroed, and only the one bits are ORed in.
        reply.append(vector, '\0');
        for (std::uint32_t i = 0; i < bits; ++i) {
            // A Verilated design takes a while per cycle: a long shift must not hold off
            // the server's shutdown.
            if (i % StopCheckBits == 0 && StopRequested()) {
                reply.resize(out);  // no half-made answer goes out
                why = "the server is stopping";
                session = Session::Malformed;
                return 0;
            }
            // Least significant bit first: bit 9 sits in byte 1 under mask 0x02 in the TMS, TDI
            // and TDO vectors alike.
            const std::size_t byte = i / 8;
            const unsigned mask = 1u << (i % 8);
            const bool tdo =
                target_.Cycle((static_cast<unsigned char>(pending_[tms + byte]) & mask) != 0,
                              (static_cast<unsigned char>(pending_[tdi + byte]) & mask) != 0);
            if (tdo) reply[out + byte] = static_cast<char>(reply[out + byte] | mask);
        }
        return length;
    }
    // A partial prefix such as "shi" may still grow into a command, so it waits; anything else is
    // rejected, with its first bytes quoted in why.
    if (Unfinished(text, GetInfo) || Unfinished(text, SetTck) || Unfinished(text, Shift)) return 0;
    why = "'" + Quote(text) + "' is not an XVC command";
    session = Session::Malformed;
    return 0;
}

}  // namespace simboard
