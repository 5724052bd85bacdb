// SPDX-License-Identifier: MIT
#include "measure/lobe.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int Steps = 16;                    // points per bin
constexpr int Turn = 512 * Steps;            // the angle of sample n at point j is 2 pi j n / Turn
constexpr int Points = MaxLobe * Steps + 2;  // 0 .. MaxLobe, and one beyond for the last test

}  // namespace

int MainLobeHalfWidth(const std::int16_t (&window)[512]) {
    // cos and sin of 2 pi m / Turn; the angle of each term is a whole multiple of it.
    static const struct Circle {
        double c[Turn], s[Turn];
        Circle() {
            for (int m = 0; m < Turn; ++m) {
                const double a = 2.0 * std::numbers::pi * m / Turn;
                c[m] = std::cos(a);
                s[m] = std::sin(a);
            }
        }
    } circle;
    double magnitude[Points];
    for (int j = 0; j < Points; ++j) {
        double re = 0, im = 0;
        for (int n = 0, m = 0; n < 512; ++n, m = (m + j) % Turn) {
            re += window[n] * circle.c[m];
            im -= window[n] * circle.s[m];
        }
        magnitude[j] = std::hypot(re, im);
    }
    for (int j = 1; j + 1 < Points; ++j) {
        if (magnitude[j] <= magnitude[j - 1] && magnitude[j] <= magnitude[j + 1])
            return (j + Steps / 2) / Steps;
    }
    return MaxLobe;
}
