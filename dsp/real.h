// SPDX-License-Identifier: MIT
// How the table and waveform builders evaluate real expressions.
//
// Every intermediate value is held in Real: long double in the program (on x86-64 the
// x87 80-bit format, a 64-bit significand), double in the test build that checks which
// results do not depend on the precision. A value is rounded to double only where it
// becomes the argument of a cosine, sine or exponential, or of ToQ15; those functions
// return Real. Constants are the doubles nearest their decimals, widened exactly, so a
// constant is written as R(0.9999), never as a long double literal.
#pragma once

#include <cmath>
#include <cstdint>

namespace dsp_real {

template <typename Real>
constexpr Real R(double x) {
    return static_cast<Real>(x);
}

template <typename Real>
constexpr double ToDouble(Real x) {
    return static_cast<double>(x);
}

template <typename Real>
Real Sin(double x) {
    return std::sin(static_cast<Real>(x));
}

template <typename Real>
Real Cos(double x) {
    return std::cos(static_cast<Real>(x));
}

template <typename Real>
Real Exp(double x) {
    return std::exp(static_cast<Real>(x));
}

// ToQ15 with its three steps held in Real.
template <typename Real>
std::int16_t ToQ15In(double x) {
    if (x >= 1.0) return 32767;
    if (!(x >= -1.0)) return -32768;  // below -1, and NaN
    const Real t = (static_cast<Real>(x) + 1) * 32768 - 32768;
    // Truncation toward zero. In double precision x + 1 can round up to 2 for x just
    // below 1, which would give 32768; the word saturates instead of wrapping.
    const auto v = static_cast<std::int32_t>(t);
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v);
}

}  // namespace dsp_real
