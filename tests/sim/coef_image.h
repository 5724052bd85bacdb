// SPDX-License-Identifier: MIT
// A coefficient image built here from first principles (cos, sin and the window
// formulas), so the design is checked against tables it did not make.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace simtest {

inline std::uint16_t Trunc15(double x) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::trunc(x * 32768.0)));
}

enum class Win { Rectangular, Hanning };

inline std::vector<std::uint16_t> CoefImage(Win win) {
    std::vector<std::uint16_t> c(1024);
    for (int k = 0; k < 256; ++k) {
        const double a = -2.0 * std::numbers::pi * k / 512.0;
        c[2 * k] = Trunc15(std::cos(a) * 0.9999999);
        c[2 * k + 1] = Trunc15(std::sin(a) * 0.9999999);
    }
    for (int i = 0; i < 512; ++i) {
        const double h = 0.49999 - std::cos(2.0 * std::numbers::pi * i / 512.0) * 0.49999;
        c[512 + i] = win == Win::Rectangular ? 32767 : Trunc15(h);
    }
    return c;
}

inline int Rev9(int j) {
    int r = 0;
    for (int b = 0; b < 9; ++b) r |= ((j >> b) & 1) << (8 - b);
    return r;
}

}  // namespace simtest
