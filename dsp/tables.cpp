// SPDX-License-Identifier: MIT
#include "dsp/tables.h"

#include "dsp/dsp_testing.h"
#include "dsp/real.h"

using namespace dsp_real;

namespace {

constexpr double kTwiddleScale = 0.9999999;
constexpr double kRectangularLevel = 0.99999;  // also the Gaussian scale
constexpr double kHanning = 0.49999;
constexpr double kHammingConstant = 0.53999;
constexpr double kHammingCosine = 0.45999;
constexpr double kGaussianExponent = -0.0001225485502889465;  // -1 / (2 * 63.875^2)
// The windows for measuring, as sums of cosines: a0 - a1 cos + a2 cos 2x - ...
// A five-term flat top, whose peak moves by under 0.01 dB between bins, and the four-term
// Blackman-Harris with its sidelobes below -92 dB.
constexpr double kFlatTop[5] = {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};
constexpr double kBlackmanHarris[4] = {0.35875, 0.48829, 0.14128, 0.01168};

template <typename Real>
void BuildTwiddle(std::int16_t (&twiddle)[512]) {
    for (int k = 0; k < 256; ++k) {
        const double theta = ToDouble(Real(-2 * k) * R<Real>(PI) * (Real(1) / 512));
        twiddle[2 * k] = ToQ15In<Real>(ToDouble(Cos<Real>(theta) * R<Real>(kTwiddleScale)));
        twiddle[2 * k + 1] = ToQ15In<Real>(ToDouble(Sin<Real>(theta) * R<Real>(kTwiddleScale)));
    }
}

// The angle step is 2 PI / 512, so the cosine windows have period 512.
template <typename Real>
double WindowAngle(int i) {
    return ToDouble(Real(2) * R<Real>(PI) * Real(i) * (Real(1) / 512));
}

// The nearest word, saturated at 32767. Truncation's bias of half a word would lift the
// Blackman-Harris sidelobes to -91.7 dB.
template <typename Real>
std::int16_t NearestQ15(Real x) {
    const Real v = std::floor(x * 32768 + R<Real>(0.5));
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// sum (-1)^k a[k] cos(k x), scaled as the rectangular window is so that its peak of 1.0
// stays below full scale.
template <typename Real, int Terms>
void BuildCosineSum(const double (&a)[Terms], std::int16_t (&window)[512]) {
    for (int i = 0; i < 512; ++i) {
        Real sum = 0;
        for (int k = 0; k < Terms; ++k) {
            const Real term = R<Real>(a[k]) * Cos<Real>(WindowAngle<Real>(k * i % 512));
            sum += k % 2 == 0 ? term : -term;
        }
        window[i] = NearestQ15<Real>(sum * R<Real>(kRectangularLevel));
    }
}

template <typename Real>
void BuildWindow(int windowKind, std::int16_t (&window)[512]) {
    switch (windowKind) {
        case Rectangular:
            for (auto& w : window) w = ToQ15In<Real>(kRectangularLevel);
            break;
        case Hanning:
            for (int i = 0; i < 512; ++i) {
                const Real c = Cos<Real>(WindowAngle<Real>(i));
                window[i] = ToQ15In<Real>(ToDouble(R<Real>(kHanning) - c * R<Real>(kHanning)));
            }
            break;
        case Hamming:
            for (int i = 0; i < 512; ++i) {
                const Real c = Cos<Real>(WindowAngle<Real>(i));
                window[i] = ToQ15In<Real>(
                    ToDouble(R<Real>(kHammingConstant) - c * R<Real>(kHammingCosine)));
            }
            break;
        case Gaussian:
            for (int i = 0; i < 512; ++i) {
                const Real d = Real(i - 256);
                const double g = ToDouble(d * R<Real>(kGaussianExponent) * d);
                window[i] = ToQ15In<Real>(ToDouble(Exp<Real>(g) * R<Real>(kRectangularLevel)));
            }
            break;
        case FlatTop:
            BuildCosineSum<Real>(kFlatTop, window);
            break;
        case BlackmanHarris:
            BuildCosineSum<Real>(kBlackmanHarris, window);
            break;
        default:  // no item selected: the table keeps what it holds
            break;
    }
}

}  // namespace

void MakeBitReverseTable(std::int32_t (&bitReverse)[512]) {
    for (std::int32_t j = 0; j < 512; ++j) {
        std::int32_t r = 0;
        for (int b = 0; b < 9; ++b) {
            if (j & (1 << b)) r |= 1 << (8 - b);
        }
        bitReverse[j] = r;
    }
}

void MakeTwiddleTable(std::int16_t (&twiddle)[512]) {
    BuildTwiddle<long double>(twiddle);
}

void MakeWindowTable(int windowKind, std::int16_t (&window)[512], bool& windowDirty) {
    BuildWindow<long double>(windowKind, window);
    windowDirty = true;
}

void MakeRunTables(int windowKind, std::int32_t (&bitReverse)[512], CoefficientImage& image,
                   bool& windowDirty) {
    MakeBitReverseTable(bitReverse);
    MakeTwiddleTable(image.Twiddle);
    MakeWindowTable(windowKind, image.Window, windowDirty);
}

void MakeTwiddleTableInDouble(std::int16_t (&twiddle)[512]) {
    BuildTwiddle<double>(twiddle);
}

void MakeWindowTableInDouble(int windowKind, std::int16_t (&window)[512]) {
    BuildWindow<double>(windowKind, window);
}
