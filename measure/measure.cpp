// SPDX-License-Identifier: MIT
#include "measure/measure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dsp/power.h"
#include "measure/lobe.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Which figure a bin belongs to. DC, then the fundamental, then each harmonic in turn
// takes the bins of its lobe that are still free; the free ones left are noise.
enum Owner : std::int8_t {
    Free = 0,
    Dc = 1,
    Fundamental = 2 /* harmonic h: Fundamental + h - 1 */
};

// One frame: re^2 + im^2 of the raw words (below 2^31), summed in 64 bits; the power is
// the sum times 2^-30, which every ratio cancels.
struct FrameBins {
    using Value = std::uint32_t;
    using Sum = std::uint64_t;
    Value v[MeasureBins];
    static long double Power(Sum s) { return std::ldexp(static_cast<long double>(s), -30); }
};

struct PowerBins {
    using Value = double;
    using Sum = long double;
    const double* v;
    static long double Power(Sum s) { return s; }
};

// h times num / den, rounded to the nearest whole number (a half up): exact in integers
// for a frame, in long double for powers.
int RoundedMultiple(int h, std::uint64_t num, std::uint64_t den) {
    return static_cast<int>((2 * h * num + den) / (2 * den));
}
int RoundedMultiple(int h, long double num, long double den) {
    return static_cast<int>(std::floor(h * num / den + 0.5L));
}

// 10 log10(a / b) in long double, rounded once.
double RatioDb(long double a, long double b) {
    if (a == 0 && b == 0) return NaN;
    if (b == 0) return std::numeric_limits<double>::infinity();
    if (a == 0) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(10.0L * std::log10(a / b));
}

// The bin nearest hz after folding it into 0 .. fs/2.
int NearestBin(double hz, int sampleRate) {
    if (sampleRate <= 0) return 0;
    double f = std::fmod(std::fabs(hz), static_cast<double>(sampleRate));
    if (f > sampleRate / 2.0) f = sampleRate - f;
    return static_cast<int>(std::floor(f * 512.0 / sampleRate + 0.5));
}

template <typename Bins>
Measurement Measure(const Bins& bins, const MeasureSettings& settings) {
    using Sum = typename Bins::Sum;
    const auto* v = bins.v;
    const int lobe = std::clamp(settings.lobe, 0, MaxLobe);
    const double binHz = settings.sampleRate / 512.0;
    Measurement m;

    std::int8_t owner[MeasureBins] = {};
    const auto take = [&](int centre, std::int8_t who) {
        bool any = false;
        for (int k = std::max(centre - lobe, 0); k <= std::min(centre + lobe, MeasureBins - 1);
             ++k) {
            if (owner[k] != Free) continue;
            owner[k] = who;
            any = true;
        }
        return any;
    };
    take(0, Dc);

    const int first = lobe + 1;  // the first bin away from DC
    int k0 = first;
    if (settings.fundamentalHz > 0) {
        k0 = std::clamp(NearestBin(settings.fundamentalHz, settings.sampleRate), first,
                        MeasureBins - 1);
    } else {
        for (int k = first + 1; k < MeasureBins; ++k) {
            if (v[k] > v[k0]) k0 = k;
        }
    }

    // The peak table: bins above their left neighbour and not below their right one,
    // strongest first, the lower bin first among equals.
    const int wanted = std::clamp(settings.peaks, 0, MaxPeaks);
    int peakBins[MaxPeaks];
    int count = 0;
    for (int k = 0; k < MeasureBins && wanted > 0; ++k) {
        if (!(v[k] > 0) || (k > 0 && !(v[k] > v[k - 1])) ||
            (k + 1 < MeasureBins && v[k] < v[k + 1]))
            continue;
        if (count == wanted && !(v[k] > v[peakBins[count - 1]])) continue;
        int at = count < wanted ? count++ : count - 1;
        while (at > 0 && v[k] > v[peakBins[at - 1]]) {
            peakBins[at] = peakBins[at - 1];
            --at;
        }
        peakBins[at] = k;
    }
    m.peakCount = count;
    for (int i = 0; i < count; ++i) {
        const int k = peakBins[i];
        const double level = PowerDb(static_cast<double>(Bins::Power(v[k])));
        m.peaks[i] = {k, k * binHz, level, RatioDb(Bins::Power(v[k]), Bins::Power(v[k0]))};
    }

    Sum outsideDc = 0;
    for (int k = first; k < MeasureBins; ++k) outsideDc += v[k];
    if (outsideDc == 0 && settings.fundamentalHz <= 0) {
        for (double* figure : {&m.fundamentalDb, &m.snrDb, &m.thdDb, &m.sinadDb, &m.sfdrDb,
                               &m.enobBits, &m.noiseDensityDbfsHz})
            *figure = NaN;
        for (int h = 0; h < HarmonicCount; ++h) {
            m.harmonicBin[h] = -1;
            m.harmonicDb[h] = NaN;
        }
        for (int i = 0; i < count; ++i) m.peaks[i].fromFundamentalDb = NaN;
        return m;
    }

    m.fundamentalBin = k0;
    m.fundamentalHz = k0 * binHz;
    take(k0, Fundamental);
    // The harmonics sit at multiples of the tone's frequency, which lies between bins:
    // the centre of the fundamental lobe's power says where (k0 itself where it has none).
    Sum lobePower = 0, lobeMoment = 0;
    for (int k = 0; k < MeasureBins; ++k) {
        if (owner[k] != Fundamental) continue;
        lobePower += v[k];
        lobeMoment += static_cast<Sum>(k) * v[k];
    }
    for (int h = FirstHarmonic; h <= LastHarmonic; ++h) {
        int bin = lobePower > 0 ? RoundedMultiple(h, lobeMoment, lobePower) : h * k0;
        bin %= 512;
        if (bin > 256) bin = 512 - bin;
        const bool any = take(bin, static_cast<std::int8_t>(Fundamental + h - 1));
        m.harmonicBin[h - FirstHarmonic] = any ? bin : -1;
    }

    Sum fundamental = 0, free = 0, harmonics = 0;
    Sum harmonic[HarmonicCount] = {};
    int spur = -1, freeBins = 0, harmonicBins = 0;
    for (int k = 0; k < MeasureBins; ++k) {
        const std::int8_t o = owner[k];
        if (o == Dc) continue;
        if (o == Fundamental) {
            fundamental += v[k];
            continue;
        }
        if (spur < 0 || v[k] > v[spur]) spur = k;
        if (o == Free) {
            free += v[k];
            ++freeBins;
        } else {
            harmonic[o - Fundamental - 1] += v[k];
            harmonics += v[k];
            ++harmonicBins;
        }
    }
    m.fundamentalDb = PowerDb(static_cast<double>(Bins::Power(fundamental)));
    for (int h = 0; h < HarmonicCount; ++h) {
        m.harmonicDb[h] =
            m.harmonicBin[h] < 0 ? NaN : PowerDb(static_cast<double>(Bins::Power(harmonic[h])));
    }

    // The strongest other component: the bins of a lobe around the strongest bin outside
    // DC and the fundamental, those two left out.
    Sum spurPower = 0;
    if (spur >= 0 && v[spur] > 0) {
        m.spurBin = spur;
        for (int k = std::max(spur - lobe, 0); k <= std::min(spur + lobe, MeasureBins - 1); ++k) {
            if (owner[k] != Dc && owner[k] != Fundamental) spurPower += v[k];
        }
    }

    // The noise under DC's, the fundamental's and the harmonics' lobes is not dropped but
    // estimated: each of those bins gets the mean of the free bins, the spur's lobe left
    // out of the mean so that a spur counts once (all free bins where that leaves none).
    // 256 bins make the band 0 .. fs/2: bins 1..255 and half each of bin 0 and fs/2.
    Sum floor = 0;
    int floorBins = 0;
    for (int k = 0; k < MeasureBins; ++k) {
        if (owner[k] != Free || (m.spurBin >= 0 && std::abs(k - m.spurBin) <= lobe)) continue;
        floor += v[k];
        ++floorBins;
    }
    if (floorBins == 0) floor = free, floorBins = freeBins;
    const long double perBin = floorBins > 0 ? Bins::Power(floor) / floorBins : 0.0L;
    const long double pf = Bins::Power(fundamental), ph = Bins::Power(harmonics);
    const long double pn = Bins::Power(free) + perBin * (MeasureBins - freeBins);
    // Noise and distortion: everything but the fundamental and DC, their bins' noise estimated.
    const long double pnad =
        Bins::Power(free) + ph + perBin * (MeasureBins - freeBins - harmonicBins);
    m.snrDb = RatioDb(pf, pn);
    m.thdDb = RatioDb(ph, pf);
    m.sinadDb = RatioDb(pf, pnad);
    // Referred to full scale: a tone A below it gains 20 log10(FS / A) dB.
    m.enobBits = (m.sinadDb - 1.76 + (settings.fullScalePowerDb - m.fundamentalDb)) / 6.02;
    // P_FS is a full-scale sine's power summed over its bins, which already holds the
    // noise bandwidth: the noise per bin against it, per Hz of bin width.
    m.noiseDensityDbfsHz =
        RatioDb(perBin, settings.sampleRate / 512.0L) - settings.fullScalePowerDb;
    m.sfdrDb = RatioDb(pf, Bins::Power(spurPower));
    return m;
}

}  // namespace

double BandPowerDbfs(const double* power, int first, int last, double fullScalePowerDb) {
    long double sum = 0;
    for (int k = std::max(first, 0); k <= std::min(last, MeasureBins - 1); ++k) sum += power[k];
    return PowerDb(static_cast<double>(sum)) - fullScalePowerDb;
}

Measurement MeasureFrame(const std::int16_t (&frame)[512], const MeasureSettings& settings) {
    FrameBins bins;
    for (int k = 0; k < MeasureBins; ++k) {
        const std::int32_t re = frame[2 * k], im = frame[2 * k + 1];
        bins.v[k] = static_cast<std::uint32_t>(re * re) + static_cast<std::uint32_t>(im * im);
    }
    return Measure(bins, settings);
}

Measurement MeasurePowers(const double* power, const MeasureSettings& settings) {
    return Measure(PowerBins{power}, settings);
}
