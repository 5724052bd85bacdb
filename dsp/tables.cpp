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
