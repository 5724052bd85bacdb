// SPDX-License-Identifier: MIT
#include "jtag/xvc_cable.h"

#include <charconv>
#include <cstring>

#include "jtag/tap_walk.h"

namespace {

// Only this prefix is checked, so any minor version is accepted.
constexpr char InfoPrefix[] = "xvcServer_v1.";
// "xvcServer_v1.0:" and up to ten digits and the line end.
constexpr std::size_t MaxInfoLength = 32;

// Writes the lowest byte first, as XVC lengths and periods are sent; for example, 100 becomes 64
// 00 00 00.
void PutLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    // The top byte is widened to 32 bits before the 24-bit shift; the lower three fit in int after
    // promotion.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Two lowercase digits for each byte, in the order the bytes arrived.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(Digits[bytes[i] >> 4]);
        text.push_back(Digits[bytes[i] & 15]);
    }
    return text;
}

std::string Mhz(std::uint32_t periodNs) {
    if (periodNs == 0) return "no period";
    char text[32];
    // The period in ns becomes MHz as 1000 / period, so 100 ns gives "10.0 MHz". The zero case
    // above keeps the division defined.
    std::snprintf(text, sizeof text, "%.1f MHz", 1000.0 / periodNs);
    return text;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') continue;
        // Newlines are dropped and any other byte outside printable ASCII becomes '?', including
        // bytes of 0x80 and up, which are negative where char is signed. Server text therefore
        // cannot break a trace or error line.
        out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return out;
}

}  // namespace

bool ParseXvcAddress(std::string_view text, std::string& host, std::uint16_t& port) {
    constexpr std::string_view Scheme = "xvc://";
    if (!text.starts_with(Scheme)) return false;
    text.remove_prefix(Scheme.size());
    std::string_view portText;
    if (text.starts_with('[')) {
        const std::size_t end = text.find(']');
        if (end == std::string_view::npos) return false;
        host = std::string(text.substr(1, end - 1));
        text.remove_prefix(end + 1);
        if (!text.empty()) {
            if (text[0] != ':') return false;
            portText = text.substr(1);
            if (portText.empty()) return false;
        }
    } else {
        // Without brackets the first colon splits host from port. An unbracketed IPv6 address such
        // as "::1" therefore yields an empty host and is rejected.
        const std::size_t colon = text.find(':');
        host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = text.substr(colon + 1);
            if (portText.empty()) return false;
        }
    }
    // These characters would make the text a URL with a path, query, fragment or user part, or a
    // name holding a space.
    if (host.empty() || host.find_first_of("/?#@ ") != std::string::npos) return false;
    port = DefaultXvcPort;
    if (!portText.empty()) {
        unsigned value = 0;
        const auto [end, ec] =
            std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // from_chars takes no sign and must consume every character, so "80x" and "+80" both fail;
        // 0 and values above 65535 are refused.
        if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 ||
            value > 65535) {
            return false;
        }
        port = static_cast<std::uint16_t>(value);
    }
    return true;
}

XvcFailure XvcCable::Fail(XvcFailure failure, const std::string& why) {
    // The failure is recorded and the link closed. Every TAP operation checks failure_ and does
    // nothing afterwards, until Open starts over.
    failure_ = failure;
    why_ = why;
    link_.Close();
    return failure;
}

XvcFailure XvcCable::FailLink(LinkFailure failure, const std::string& why) {
    switch (failure) {
        case LinkFailure::None:
            return XvcFailure::None;
        case LinkFailure::Unreachable:
            return Fail(XvcFailure::Unreachable, why);
        case LinkFailure::Timeout:
            return Fail(XvcFailure::Timeout, why);
        case LinkFailure::Stalled:
            return Fail(XvcFailure::Stalled, why);
        case LinkFailure::Closed:
            return Fail(XvcFailure::Closed, why);
        case LinkFailure::Interrupted:
            return Fail(XvcFailure::Interrupted, why);
    }
    // Reached only for a value outside the listed enumerators.
    return Fail(XvcFailure::Closed, why);
}

void XvcCable::Trace(const std::string& line) const {
    if (!trace_) return;
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

XvcFailure XvcCable::Open(const std::string& host, std::uint16_t port) {
    // Open clears all batching state, so a reopened cable starts with an empty message, nothing
    // pending and the TAP position unknown. It then connects, sends getinfo: and sends settck:;
    // any failure closes the link through Fail.
    failure_ = XvcFailure::None;
    why_.clear();
    tapIdle_ = false;
    bits_ = 0;
    batch_.clear();
    batchBits_.clear();
    replyBytes_ = 0;
    pending_.clear();
    std::string why;
    LinkFailure link = link_.Connect(host, port, timeouts_.connectMs, why);
    if (link != LinkFailure::None) return FailLink(link, why);

    // getinfo: the answer is one line naming the protocol version and the vector size.
    std::string info;
    const LinkDeadline getinfo = LinkDeadline::In(timeouts_.replyMs);
    // The getinfo: answer has no fixed length. Exchange only sends the 8 bytes, and ReceiveLine
    // then reads the line under the same deadline.
    link = link_.Exchange(reinterpret_cast<const std::uint8_t*>("getinfo:"), 8, nullptr, 0, getinfo,
                          why);
    if (link == LinkFailure::None)
        link = link_.ReceiveLine(info, MaxInfoLength, '\n', getinfo, why);
    // Counters are updated even when the exchange failed; bytesReceived counts whatever part of
    // the line arrived.
    ++counts_.roundTrips;
    ++counts_.messages;
    counts_.bytesSent += 8;
    counts_.bytesReceived += static_cast<std::int64_t>(info.size());
    Trace("xvc getinfo: -> " + Printable(info));
    if (link != LinkFailure::None) return FailLink(link, why);
    const std::size_t colon = info.find(':');
    std::uint64_t announced = 0;
    bool wellFormed =
        info.starts_with(InfoPrefix) && colon != std::string::npos && info.back() == '\n';
    if (wellFormed) {
        const char* digits = info.data() + colon + 1;
        const char* end = info.data() + info.size() - 1;  // the line end
        // The number lies between the first colon and the final newline; "xvcServer_v1.0:2048\n"
        // gives 2048. digits < end rejects an empty number.
        wellFormed = digits < end && std::from_chars(digits, end, announced).ptr == end;
    }
    if (!wellFormed) {
        return Fail(XvcFailure::Malformed,
                    "the answer to getinfo: is not an XVC 1.0 server's: '" + Printable(info) + "'");
    }
    // The announced size covers TMS and TDI together, so 2048 means 1024 bytes per vector, and
    // that half must reach XvcMinVectorBytes.
    if (announced / 2 < XvcMinVectorBytes) {
        return Fail(XvcFailure::VectorTooSmall,
                    "the server takes vectors of " + std::to_string(announced) +
                        " bytes; lamero needs at least " + std::to_string(2 * XvcMinVectorBytes));
    }
    // Half for TMS, half for TDI; no message of ours needs more than 1 MiB each.
    vectorBytes_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(announced / 2, 1u << 20));

    std::vector<std::uint8_t> settck = {'s', 'e', 't', 't', 'c', 'k', ':'};
    PutLittleEndian32(settck, XvcTckPeriodNs);
    std::uint8_t granted[4] = {};
    link = link_.Exchange(settck.data(), settck.size(), granted, sizeof granted,
                          LinkDeadline::In(timeouts_.replyMs), why);
    ++counts_.roundTrips;
    ++counts_.messages;
    counts_.bytesSent += static_cast<std::int64_t>(settck.size());
    // The 4 bytes are counted only when the exchange completed, since Exchange reports no partial
    // count.
    counts_.bytesReceived += link == LinkFailure::None ? 4 : 0;
    if (link != LinkFailure::None) {
        Trace("xvc settck: " + std::to_string(XvcTckPeriodNs) + " ns -> (no answer)");
        return FailLink(link, why);
    }
    // The server answers with the period it actually set, which can differ from the one asked for.
    const std::uint32_t period = LittleEndian32(granted);
    Trace("xvc settck: " + std::to_string(XvcTckPeriodNs) + " ns -> " + std::to_string(period) +
          " ns");
    // A faster TCK than the design follows can return each status or word one read late.
    if (period < XvcMinTckPeriodNs) {
        return Fail(XvcFailure::TckTooFast,
                    "the server set TCK to a period of " + std::to_string(period) + " ns (" +
                        Mhz(period) + "); the FFT design needs " +
                        std::to_string(XvcMinTckPeriodNs) + " ns or longer (up to " +
                        Mhz(XvcMinTckPeriodNs) + "): set the server's cable to a slower TCK");
    }

    period_ = period;
    // Both vectors are sized to one message's bytes; Clock never writes past bits_ / 8, which
    // stays below vectorBytes_.
    tms_.assign(vectorBytes_, 0);
    tdi_.assign(vectorBytes_, 0);
    return XvcFailure::None;
}

// Bits are packed lowest first. Each byte is zeroed when its first bit is written, so stale bits
// from an earlier message never leak in. For example, bits_ 10 goes to byte 1 with mask 0x04.
void XvcCable::Clock(bool tms, bool tdi) {
    // Only an operation longer than a vector gets here with the message full; XVC servers
    // keep the TAP where a message left it, so it goes on in the next.
    if (bits_ == vectorBytes_ * 8) CloseMessage();
    const std::uint32_t byte = bits_ / 8;
    const auto mask = static_cast<std::uint8_t>(1u << (bits_ % 8));
    if (bits_ % 8 == 0) {
        tms_[byte] = 0;
        tdi_[byte] = 0;
    }
    if (tms) tms_[byte] |= mask;
    if (tdi) tdi_[byte] |= mask;
    ++bits_;
}

// Closes the current message early when the next clocks would not fit. An operation that fits in
// one vector is therefore never split; a longer one is split by Clock.
void XvcCable::Reserve(int clocks) {
    if (bits_ + static_cast<std::uint32_t>(clocks) > vectorBytes_ * 8) CloseMessage();
}

// Appends "shift:", the bit count, the TMS bytes and the TDI bytes to the batch; nothing is sent
// until Deliver. 13 bits give 2 bytes of each and add 2 reply bytes.
void XvcCable::CloseMessage() {
    if (bits_ == 0) return;
    const std::uint32_t bytes = (bits_ + 7) / 8;
    static const char Shift[] = "shift:";
    batch_.insert(batch_.end(), Shift, Shift + 6);
    PutLittleEndian32(batch_, bits_);
    batch_.insert(batch_.end(), tms_.begin(), tms_.begin() + bytes);
    batch_.insert(batch_.end(), tdi_.begin(), tdi_.begin() + bytes);
    batchBits_.push_back(bits_);
    replyBytes_ += bytes;
    bits_ = 0;
}

void XvcCable::Reset() {
    if (failure_ != XvcFailure::None) return;
    Reserve(TapResetClocks);
    for (int i = 0; i < TapResetClocks; ++i) Clock(true, false);
    tapIdle_ = false;
}

void XvcCable::GoIdle() {
    if (failure_ != XvcFailure::None) return;
    // Reserving all six clocks before Reset's own Reserve of five keeps the reset and its idle
    // clock in one message.
    Reserve(TapGoIdleClocks);
    Reset();
    Clock(false, false);
    tapIdle_ = true;
}

void XvcCable::Scan(bool instruction, const std::uint8_t* bits, std::uint8_t* captured, int count) {
    if (count <= 0) return;
    // The whole scan goes into one message where it fits in one, from Run-Test/Idle (or
    // Test-Logic-Reset) through Select-DR-Scan [Select-IR-Scan], Capture, Shift, Exit1 and
    // Update back to Run-Test/Idle.
    if (failure_ == XvcFailure::None)
        Reserve((tapIdle_ ? 0 : TapGoIdleClocks) + TapScanClocks(instruction, count));
    ScanPart(instruction, bits, captured, count, true, true);
}

bool XvcCable::ScanDrPart(const std::uint8_t* bits, std::uint8_t* captured, int count, bool enter,
                          bool leave) {
    ScanPart(false, bits, captured, count, enter, leave);
    // Always true: a failure surfaces only at Deliver.
    return true;
}

void XvcCable::ScanPart(bool instruction, const std::uint8_t* bits, std::uint8_t* captured,
                        int count, bool enter, bool leave) {
    if (count <= 0) return;
    // captured is zeroed first, so its bits stay 0 when the cable has failed or Deliver gets no
    // reply.
    std::memset(captured, 0, static_cast<std::size_t>(count));
    if (failure_ != XvcFailure::None) return;
    if (enter) {
        if (!tapIdle_) GoIdle();
        tapIdle_ = false;
    }
    // The TDO stream holds the message's bits after those of the closed messages, each
    // message padded to whole bytes: a scan split across messages is captured in pieces.
    WalkTapScanPart(
        instruction, count, enter, leave, [this](bool tms) { Clock(tms, false); },
        [this, bits, captured](int i, bool last) {
            if (bits_ == vectorBytes_ * 8) CloseMessage();
            // A new pending capture starts at bit 0 and wherever a new message starts. replyBit is
            // the position in the joined reply: with 3 reply bytes from closed messages and 4 bits
            // in the current one, the bit is read from reply bit 28.
            if (i == 0 || bits_ == 0)
                pending_.push_back({captured + i, 0, replyBytes_ * 8 + bits_});
            Clock(last, bits[i] != 0);
            ++pending_.back().count;
        });
    if (leave) tapIdle_ = true;
}

bool XvcCable::Idle(int clocks) {
    if (failure_ != XvcFailure::None) return true;
    if (!tapIdle_) GoIdle();
    // clocks may exceed one vector; Clock closes full messages as it goes.
    for (int i = 0; i < clocks; ++i) Clock(false, false);
    return true;
}

// Sends every queued message in one Exchange and reads all their replies in one round trip. The
// replies arrive back to back, each padded to whole bytes, matching the replyBit positions
// recorded by ScanPart.
bool XvcCable::Deliver() {
    if (failure_ != XvcFailure::None) {
        pending_.clear();
        return false;
    }
    CloseMessage();
    if (batch_.empty()) return true;
    reply_.resize(replyBytes_);
    std::string why;
    const LinkFailure link =
        link_.Exchange(batch_.data(), batch_.size(), reply_.data(), reply_.size(),
                       LinkDeadline::In(timeouts_.replyMs), why);
    ++counts_.roundTrips;
    // Counts one message for each shift: in the batch, but one round trip for the batch as a
    // whole.
    counts_.messages += static_cast<std::int64_t>(batchBits_.size());
    counts_.bytesSent += static_cast<std::int64_t>(batch_.size());
    if (trace_) {
        std::size_t at = 0;
        for (const std::uint32_t bits : batchBits_) {
            const std::size_t bytes = (bits + 7) / 8;
            Trace("xvc shift: " + std::to_string(bits) + " bits -> tdo " +
                  (link == LinkFailure::None ? Hex(reply_.data() + at, bytes) : "(no answer)"));
            at += bytes;
        }
    }
    // The batch is dropped whether or not the exchange succeeded, so a failed batch is never
    // resent.
    batch_.clear();
    batchBits_.clear();
    replyBytes_ = 0;
    if (link != LinkFailure::None) {
        pending_.clear();
        FailLink(link, why);
        return false;
    }
    counts_.bytesReceived += static_cast<std::int64_t>(reply_.size());
    for (const PendingCapture& p : pending_) {
        for (int i = 0; i < p.count; ++i) {
            const std::size_t bit = p.replyBit + static_cast<std::size_t>(i);
            // Scatters the reply bits to the callers' buffers; reply bit 19, for example, is bit 3
            // of reply_[2].
            p.captured[i] = (reply_[bit / 8] >> (bit % 8)) & 1;
        }
    }
    pending_.clear();
    return true;
}
