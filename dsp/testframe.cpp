// SPDX-License-Identifier: MIT
#include "dsp/testframe.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/dsp_testing.h"
#include "dsp/q15.h"
#include "dsp/real.h"
#include "dsp/tables.h"

using namespace dsp_real;

namespace {

// The generator seeded with 1 and advanced once, that first value discarded.
constexpr std::uint32_t kRand15StartState = 22695478;
std::uint32_t Rand15State = kRand15StartState;

constexpr double kSineAmplitude = 0.9999;  // also the pulse level
constexpr double kTriangleTop = 1.9999;
constexpr double kModulationRate = 0.65;
constexpr double kModulationDepth = 0.2;
constexpr double kCarrierAmplitude = 0.6;
constexpr double kFmAmplitude = 0.999;

// How a frame is evaluated: the type that holds every intermediate value, and the sine.
struct Extended {  // the waveform rules: extended arithmetic, extended sine
    using Real = long double;
    static Real Sin(double x) { return std::sin(static_cast<long double>(x)); }
};
struct Plain {  // as on a compiler whose long double is double
    using Real = double;
    static Real Sin(double x) { return std::sin(x); }
};
struct Quick {  // extended arithmetic around the much faster double sine; see MakeTestFrame
    using Real = long double;
    static Real Sin(double x) { return std::sin(x); }
};

template <typename M, typename Real = typename M::Real>
Real SineSample(int i, std::int32_t n) {
    const double theta = ToDouble(Real(2) * R<Real>(PI) * Real(i) * Real(n) * (Real(1) / 512));
    return M::Sin(theta) * R<Real>(kSineAmplitude);
}

template <typename M, typename Real = typename M::Real>
Real TriangleSample(int i, std::int32_t n) {
    // The 32-bit product wraps; unsigned arithmetic keeps the wrap defined.
    const std::uint32_t p = (static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(n)) & 511;
    const Real a = Real(p) / 512;
    if (a >= R<Real>(0.5)) return (R<Real>(kTriangleTop) - a * 2) - R<Real>(0.5);
    return a * 2 - R<Real>(0.5);
}

template <typename M, typename Real = typename M::Real>
Real AmSample(int i, std::int32_t n) {
    const std::int32_t k = n & 31;
    const Real m = M::Sin(
        ToDouble(R<Real>(kModulationRate) * R<Real>(PI) * Real(k) * Real(i) * (Real(1) / 512)));
    const Real e = (m * R<Real>(kModulationDepth) + 1) * R<Real>(kCarrierAmplitude);
    const Real v = M::Sin(ToDouble(Real(2) * R<Real>(PI) * Real(100) * Real(i) * (Real(1) / 512)));
    return e * v;
}

template <typename M, typename Real = typename M::Real>
Real FmSample(int i, std::int32_t n) {
    const std::int32_t k = n & 255;
    const Real m = M::Sin(ToDouble(Real(k) * R<Real>(PI) * Real(i) * (Real(1) / 2048)));
    // The carrier phase 2 PI i / 512 is one product of its own, exact in extended precision.
    const Real carrier = Real(2) * R<Real>(PI) * Real(i) * (Real(1) / 512);
    return M::Sin(ToDouble((m + 128) * carrier)) * R<Real>(kFmAmplitude);
}

template <typename M, typename Real = typename M::Real>
Real NoiseSample() {
    return Real(Rand15()) * (Real(1) / 32768) - R<Real>(0.5);
}

// Sample i of a source in 1..6 as the double handed to ToQ15; false where the source
// writes nothing (a pulse sample at or beyond the width n). Noise draws from Rand15.
template <typename M>
bool SampleValue(int inputSource, int i, std::int32_t n, double& x) {
    switch (inputSource) {
        case Sine:
            x = ToDouble(SineSample<M>(i, n));
            return true;
        case Pwm:
            x = kSineAmplitude;
            return n > i;
        case Triangle:
            x = ToDouble(TriangleSample<M>(i, n));
            return true;
        case Am:
            x = ToDouble(AmSample<M>(i, n));
            return true;
        case Fm:
            x = ToDouble(FmSample<M>(i, n));
            return true;
        default:
            x = ToDouble(NoiseSample<M>());
            return true;
    }
}

bool IsTestSource(int inputSource) {
    return inputSource >= Sine && inputSource <= Noise;
}

// Waveform sample i is the real part of complex sample bitReverse[i]; the mask keeps a
// damaged table from writing outside the frame.
std::int16_t& RealWord(std::int16_t (&frame)[1024], const std::int32_t (&bitReverse)[512], int i) {
    return frame[2 * (bitReverse[i] & 511)];
}

template <typename M>
void BuildFrame(int inputSource, const std::int32_t (&bitReverse)[512], std::int16_t (&frame)[1024],
                std::int32_t n) {
    std::fill(std::begin(frame), std::end(frame), std::int16_t{0});
    if (!IsTestSource(inputSource)) return;
    for (int i = 0; i < 512; ++i) {
        double x;
        if (SampleValue<M>(inputSource, i, n, x)) {
            RealWord(frame, bitReverse, i) = ToQ15In<typename M::Real>(x);
        }
    }
}

// How far a word computed with the double sine may be trusted. The double sine lies
// within 2 ulp (4.5e-16) of the true value, the extended one far closer, so at the
// end the two values of x differ by about 1e-15 and t = 32768 x by about 3e-11. One
// rounding point amplifies it: Fm's phase is rounded to double after adding a sine,
// so the two phases can land one double step apart (2^-43 for phases below 1024),
// which moves t by at most 32768 * 2^-43 < 4e-9. A margin of 1e-7 is 25 times that.
constexpr double kScreenMargin = 1e-7;
double ScreenMargin = kScreenMargin;

}  // namespace

// Works on 32768 x, which is exact in double; ToQ15's t differs from it by at most
// 2^-49, far inside any margin used here.
bool ClearOfQ15Steps(double x, double margin) {
    if (!(x > -1.0 && x < 1.0)) return false;
    const double a = std::fabs(x * 32768);
    const double whole = static_cast<double>(static_cast<std::int32_t>(a));
    // Truncation toward zero maps all of (-1, 1) to 0: the steps are the non-zero integers.
    if (whole + 1 - a <= margin) return false;
    return whole == 0 || a - whole > margin;
}

int Rand15() {
    Rand15State = Rand15State * 22695477u + 1u;
    return static_cast<int>((Rand15State >> 16) & 0x7FFF);
}

void ResetRand15ForTest() {
    Rand15State = kRand15StartState;
}

void SetScreenMarginForTest(double margin) {
    ScreenMargin = margin < 0 ? kScreenMargin : margin;
}

// An extended sine costs several times a double one, and Sine, Am and Fm need 512 to
// 1024 of them per frame. Each sample is therefore first evaluated with the double sine
// but otherwise by the rules; where its t lies within the screen margin of a truncation
// step, the sample is evaluated again with the extended sine. Everywhere else the two
// give the same word, so the frame is the one the rules give.
void MakeTestFrame(int inputSource, const std::int32_t (&bitReverse)[512],
                   std::int16_t (&frame)[1024], std::int32_t n) {
    std::fill(std::begin(frame), std::end(frame), std::int16_t{0});
    if (!IsTestSource(inputSource)) return;
    const bool usesSine = inputSource == Sine || inputSource == Am || inputSource == Fm;
    for (int i = 0; i < 512; ++i) {
        double x;
        if (!SampleValue<Quick>(inputSource, i, n, x)) continue;
        if (!usesSine) {
            RealWord(frame, bitReverse, i) = ToQ15(x);
        } else if (ClearOfQ15Steps(x, ScreenMargin)) {
            // Clear of every step, ToQ15 gives 32768 x truncated, here without the x87.
            RealWord(frame, bitReverse, i) =
                static_cast<std::int16_t>(static_cast<std::int32_t>(x * 32768));
        } else {
            SampleValue<Extended>(inputSource, i, n, x);
            RealWord(frame, bitReverse, i) = ToQ15(x);
        }
    }
}

void MakeTestFrameWithExtendedSine(int inputSource, const std::int32_t (&bitReverse)[512],
                                   std::int16_t (&frame)[1024], std::int32_t n) {
    BuildFrame<Extended>(inputSource, bitReverse, frame, n);
}

void MakeTestFrameInDouble(int inputSource, const std::int32_t (&bitReverse)[512],
                           std::int16_t (&frame)[1024], std::int32_t n) {
    BuildFrame<Plain>(inputSource, bitReverse, frame, n);
}
