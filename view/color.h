// SPDX-License-Identifier: MIT
// A colour of the canvas: 8 bits per channel, opaque.
#pragma once

#include <cstdint>

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;

    // The pixel value: 0xFFRRGGBB, as a 32-bit RGB image with an opaque alpha byte holds it.
    constexpr std::uint32_t Pixel() const {
        return 0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | std::uint32_t{b};
    }
    friend constexpr bool operator==(Color, Color) = default;
};
