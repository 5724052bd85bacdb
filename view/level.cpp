#include "view/level.h"

#include <cmath>

#include "dsp/power.h"
#include "view/plot.h"

namespace {

QString DbText(double power) {
    const double db = PowerDb(power);
    if (std::isinf(db)) return QStringLiteral("-∞dB");
    return QString::number(db, 'f', 1) + QStringLiteral("dB");
}

}  // namespace

QString LevelReadout(int x, int y, int sampleRate, const double* power, const double* peak) {
    if (x < PlotLeft || x >= PlotRight || y < PlotTop || y >= PlotBottom) return QString();
    // Bin k is drawn at x 48 + 2k; its centre frequency is k x rate / 512.
    const int bin = (x - PlotLeft) / 2;
    const double frequency = static_cast<double>(bin) * sampleRate / 512.0;
    QString text = QStringLiteral("ビン %1\n%2Hz").arg(bin).arg(frequency, 0, 'f', 1);
    if (power != nullptr) text += QLatin1Char('\n') + DbText(power[bin]);
    if (peak != nullptr) text += QStringLiteral("\nピーク ") + DbText(peak[bin]);
    return text;
}
