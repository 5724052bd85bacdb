#include "sim/server/server_options.h"

namespace simboard {
namespace {

bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= max;
}

}  // namespace

bool ParsePort(std::string_view text, std::uint16_t& port) {
    std::uint64_t value = 0;
    if (!ParseDecimal(text, 65535, value)) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool ParseVectorBytes(std::string_view text, std::uint32_t& bytes) {
    std::uint64_t value = 0;
    if (!ParseDecimal(text, MaxVectorBytes, value) || value < MinVectorBytes) return false;
    bytes = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace simboard
