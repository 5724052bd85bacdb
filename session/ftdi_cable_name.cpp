// SPDX-License-Identifier: MIT
#include "session/ftdi_cable_name.h"

#include <charconv>

#include "jtag/ftdi_presets.h"

namespace {

constexpr std::string_view Scheme = "ftdi://";

// Accepts only text that from_chars consumes entirely in the given base and that does not exceed
// max, with no sign, spaces or 0x prefix: "0x1a" in base 16 stops after the 0 and fails, and so
// does "10000" against 0xFFFF.
bool ParseNumber(std::string_view text, int base, std::uint32_t max, std::uint32_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value <= max;
}

bool ParseQuery(std::string_view query, FtdiCableName& name, std::string& error) {
    bool seenSerial = false, seenInterface = false, seenTck = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // A trailing '&' leaves the rest empty and is caught here; "a=1&&b=2" instead yields an
        // empty pair, which the KEY=VALUE check rejects.
        if (amp != std::string_view::npos && query.empty()) {
            error = "'&' with nothing after it";
            return false;
        }
        // The key ends at the first '=', so a value may hold more: serial=a=b gives the serial
        // a=b.
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (equals == std::string_view::npos || value.empty()) {
            error = "'" + std::string(pair) + "' is not KEY=VALUE";
            return false;
        }
        bool* seen = key == "serial"      ? &seenSerial
                     : key == "interface" ? &seenInterface
                     : key == "tck"       ? &seenTck
                                          : nullptr;
        if (seen == nullptr) {
            error = "unknown key '" + std::string(key) + "'";
            return false;
        }
        if (*seen) {
            error = "'" + std::string(key) + "' given twice";
            return false;
        }
        *seen = true;
        if (key == "serial") {
            name.target.serial = std::string(value);
        } else if (key == "interface") {
            if (value.size() != 1 || value[0] < 'A' || value[0] > 'D') {
                error = "interface '" + std::string(value) + "' is not A, B, C or D";
                return false;
            }
            // A gives channel 0 and D gives channel 3; this replaces a preset's own channel.
            name.target.channel = value[0] - 'A';
        } else {
            std::uint32_t hz = 0;
            // Decimal hertz from 1000 to 1e9: tck=999 fails, tck=1e6 fails at the 'e', and
            // tck=1000000 passes.
            if (!ParseNumber(value, 10, 1'000'000'000, hz) || hz < 1000) {
                error = "tck '" + std::string(value) + "' is not a frequency in Hz of 1000 or more";
                return false;
            }
            name.tckHz = hz;
        }
    }
    return true;
}

}  // namespace

FtdiNameParse ParseFtdiCableName(std::string_view text, FtdiCableName& name, std::string& error) {
    const std::size_t question = text.find('?');
    const std::string_view head = text.substr(0, question);
    FtdiCableName parsed;
    if (head == "ftdi") {
        parsed.preset = "ftdi";
    } else if (const auto preset = FindFtdiPreset(head)) {
        parsed.preset = std::string(preset->name);
        // A preset fills in the USB ids, channel and pin layout; the serial stays empty for the
        // query to set.
        parsed.target = {preset->vendorId, preset->productId, {}, preset->channel};
        parsed.layout = {preset->value, preset->direction};
    } else if (head.starts_with(Scheme)) {
        const std::string_view ids = head.substr(Scheme.size());
        const std::size_t colon = ids.find(':');
        std::uint32_t vendor = 0, product = 0;
        if (colon == std::string_view::npos ||
            !ParseNumber(ids.substr(0, colon), 16, 0xFFFF, vendor) ||
            !ParseNumber(ids.substr(colon + 1), 16, 0xFFFF, product) || vendor == 0) {
            error = "'" + std::string(ids) + "' is not VID:PID in hexadecimal";
            return FtdiNameParse::Malformed;
        }
        parsed.target.vendorId = static_cast<std::uint16_t>(vendor);
        parsed.target.productId = static_cast<std::uint16_t>(product);
    } else {
        return FtdiNameParse::NotFtdi;
    }
    if (question != std::string_view::npos) {
        const std::string_view query = text.substr(question + 1);
        // ft232h? with nothing after it is Malformed rather than taken as having no query.
        if (query.empty()) {
            error = "'?' with nothing after it";
            return FtdiNameParse::Malformed;
        }
        if (!ParseQuery(query, parsed, error)) return FtdiNameParse::Malformed;
    }
    name = parsed;
    return FtdiNameParse::Parsed;
}
