// SPDX-License-Identifier: MIT
// Board words for the tests and benchmarks of the Verilated board: the program's
// coefficient images and test frames (dsp/), and what sim/ makes of them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "dsp/tables.h"
#include "dsp/testframe.h"
#include "sim/adc.h"
#include "sim/transform.h"

namespace rtltest {

using CoefWords = std::array<std::uint16_t, sim::kCoefWords>;
using InputWords = std::array<std::uint16_t, sim::kInputWords>;
using OutputWords = std::array<std::uint16_t, sim::kOutputWords>;

// The bit patterns of count signed words, as the board stores them.
template <std::size_t N>
std::array<std::uint16_t, N> Words(const std::int16_t* words) {
    std::array<std::uint16_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint16_t>(words[i]);
    return out;
}

// The program's coefficient image with the given window.
inline CoefWords ProgramCoefficients(int windowKind) {
    CoefficientImage image{};
    MakeTwiddleTable(image.Twiddle);
    bool dirty = false;
    MakeWindowTable(windowKind, image.Window, dirty);
    return Words<sim::kCoefWords>(image.Words());
}

// The program's test frame of a source, frame number n.
inline InputWords ProgramFrame(int source, std::int32_t n) {
    std::int32_t bitReverse[512];
    MakeBitReverseTable(bitReverse);
    std::int16_t frame[1024];
    MakeTestFrame(source, bitReverse, frame, n);
    return Words<sim::kInputWords>(frame);
}

// sim/'s converter's frame at a rate code, taken from board time 0, as MEM_INPUT holds it.
inline InputWords SimAdFrame(int code) {
    std::int16_t samples[sim::kFrameSamples];
    sim::ConvertFrame(0, sim::SamplePeriodNs(code), samples);
    InputWords input{};
    for (int i = 0; i < sim::kPoints; ++i) {
        input[2 * sim::Reverse9(i)] = static_cast<std::uint16_t>(samples[i]);
    }
    return input;
}

inline OutputWords SimTransform(const InputWords& input, const CoefWords& coef) {
    OutputWords out{};
    sim::TransformFrame(input, coef, out);
    return out;
}

// The power of a result bin in dB of full scale.
inline double BinDb(const OutputWords& out, int bin) {
    const double re = static_cast<std::int16_t>(out[2 * bin]) / 32768.0;
    const double im = static_cast<std::int16_t>(out[2 * bin + 1]) / 32768.0;
    return 10.0 * std::log10(re * re + im * im + 1e-30);
}

}  // namespace rtltest
