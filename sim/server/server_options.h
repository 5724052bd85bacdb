// Option values shared by the board servers (lamero-simboard, lamero-rtlboard).
#pragma once

#include <cstdint>
#include <string_view>

namespace simboard {

// The XVC protocol's own port.
inline constexpr std::uint16_t DefaultXvcPort = 2542;
// The shortest vector an XVC client can work with: a few bytes for TMS and TDI each.
inline constexpr std::uint32_t MinVectorBytes = 2;
inline constexpr std::uint32_t MaxVectorBytes = 1u << 24;

// A TCP port number, 0 to 65535, in decimal digits only.
bool ParsePort(std::string_view text, std::uint16_t& port);
// An XVC vector size, MinVectorBytes to MaxVectorBytes, in decimal digits only.
bool ParseVectorBytes(std::string_view text, std::uint32_t& bytes);

}  // namespace simboard
