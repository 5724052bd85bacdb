// SPDX-License-Identifier: MIT
#include "sim/transform.h"

#include <array>

namespace sim {
namespace {

// Built at compile time, so the window loop needs no per-sample bit reversal.
constexpr std::array<std::uint16_t, kPoints> MakeReverseTable() {
    std::array<std::uint16_t, kPoints> t{};
    for (int j = 0; j < kPoints; ++j) t[j] = static_cast<std::uint16_t>(Reverse9(j));
    return t;
}
constexpr auto kReverse = MakeReverseTable();

// The 16-bit word read as a two's-complement value.
inline std::int32_t Signed(std::uint16_t w) {
    return static_cast<std::int16_t>(w);
}

// v / 2^shift rounded to nearest, ties to even: the rounding stays unbiased for
// negative and positive values alike.
inline std::int32_t RoundShift(std::int64_t v, int shift) {
    // The arithmetic shift rounds down, leaving rest in 0..2^shift-1; with shift 1, 3 gives q 1
    // and rest 1 = half, q odd, so 2, while -3 gives q -2, rest 1, q even, so -2. shift must be at
    // least 1.
    std::int64_t q = v >> shift;
    const std::int64_t rest = v - (q << shift);
    const std::int64_t half = std::int64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    return static_cast<std::int32_t>(q);
}

inline std::int32_t Saturate16(std::int32_t v) {
    return v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
}

}  // namespace

void TransformFrame(std::span<const std::uint16_t, kInputWords> input,
                    std::span<const std::uint16_t, kCoefWords> coef,
                    std::span<std::uint16_t, kOutputWords> output) {
    std::array<std::int32_t, kPoints> re;
    std::array<std::int32_t, kPoints> im;
    for (int c = 0; c < kPoints; ++c) {
        // Complex index c holds time sample Reverse9(c), so it takes that sample's window word;
        // the product is Q15 and the shift by 15 removes the scale.
        const std::int64_t w = Signed(coef[kWindowOffset + kReverse[c]]);
        re[c] = RoundShift(Signed(input[2 * c]) * w, 15);
        im[c] = RoundShift(Signed(input[2 * c + 1]) * w, 15);
    }
    // Each butterfly keeps the twiddle product at full width, adds it to the other input
    // scaled to match, and rounds once when it halves the sum.
    for (int half = 1; half < kPoints; half *= 2) {
        // Twiddle stride for this stage: half 1 uses step 256, only twiddle 0; half 256 uses step
        // 1, all 256 twiddles.
        const int step = (kPoints / 2) / half;
        for (int start = 0; start < kPoints; start += 2 * half) {
            for (int j = 0; j < half; ++j) {
                const std::int64_t wr = Signed(coef[2 * j * step]);
                const std::int64_t wi = Signed(coef[2 * j * step + 1]);
                const int p = start + j;
                const int q = p + half;
                const std::int64_t tr = re[q] * wr - im[q] * wi;
                const std::int64_t ti = re[q] * wi + im[q] * wr;
                // The untwiddled input is raised to the Q15 scale of the twiddle product, so the
                // shift by 16 removes that scale and halves the sum in one rounding.
                const std::int64_t ur = std::int64_t{re[p]} << 15;
                const std::int64_t ui = std::int64_t{im[p]} << 15;
                re[p] = Saturate16(RoundShift(ur + tr, 16));
                im[p] = Saturate16(RoundShift(ui + ti, 16));
                re[q] = Saturate16(RoundShift(ur - tr, 16));
                im[q] = Saturate16(RoundShift(ui - ti, 16));
            }
        }
    }
    // Only the first 256 bins are written out.
    for (int k = 0; k < kOutputWords / 2; ++k) {
        output[2 * k] = static_cast<std::uint16_t>(re[k]);
        output[2 * k + 1] = static_cast<std::uint16_t>(im[k]);
    }
}

}  // namespace sim
