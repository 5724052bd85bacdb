// SPDX-License-Identifier: MIT
#include "view/zoom.h"

#include <algorithm>
#include <cmath>

#include "dsp/power.h"
#include "dsp/q15.h"

namespace {

constexpr Color Black{0, 0, 0};
constexpr Color Gray{128, 128, 128};
constexpr Color White{255, 255, 255};
constexpr Color Red{255, 0, 0};
constexpr Color Blue{0, 0, 255};
constexpr Color Yellow{255, 255, 0};
constexpr Color Green{0, 255, 0};
constexpr Color Orange{255, 160, 0};
constexpr Color LightGray{176, 176, 176};
constexpr Color Violet{200, 120, 255};

constexpr int LabelTop = 530;

// The six frequency lines are 512 / 5 pixels apart, truncated: x is 48, 150, 252, 355, 457 and
// 560.
int VerticalLineX(int i) {
    return PlotLeft + (i * PlotSize) / 5;
}
// The eleven level lines run from 528 up to 16, 51.2 pixels apart and truncated; for example, i =
// 1 gives 477.
int HorizontalLineY(int i) {
    return PlotBottom - (i * PlotSize) / 10;
}

int LinearY(std::int16_t word) {
    return static_cast<int>(272.0 - FromQ15(word) * 256.0);
}

// The bins drawn: the span and the next one, whose line ends on the plot's right edge.
template <typename PositionOf>
void DrawTrace(Canvas& canvas, Color colour, const PlotView& view, PositionOf positionOf) {
    // The cap at 255 means a span ending at bin 255 has no next bin. With firstBin 248 and 8 bins,
    // the trace stops at x 496.
    const int last = std::min(255, view.firstBin + view.bins);
    canvas.SetPenColor(colour);
    canvas.MoveTo(PlotLeft, positionOf(view.firstBin));
    for (int k = view.firstBin; k <= last; ++k) canvas.LineTo(ViewBinX(k, view), positionOf(k));
}

}  // namespace

// Each bin is 512 / bins pixels wide. With firstBin 32 and 64 bins, bin 40 lands at 48 + 8 * 8 =
// 112.
int ViewBinX(int bin, const PlotView& view) {
    return PlotLeft + (bin - view.firstBin) * PlotSize / view.bins;
}

// This is the inverse of ViewBinX. With the same view, x 112 gives 32 + 64 * 64 / 512 = 40.
int ViewBinAt(int x, const PlotView& view) {
    if (x < PlotLeft || x >= PlotRight) return -1;
    return view.firstBin + (x - PlotLeft) * view.bins / PlotSize;
}

// The full view goes through PowerRow so its pixels match the plain plot. A power of 0 goes to the
// bottom row without a logarithm. For example, with topDb -20 and rangeDb 20, a level of -30 dB
// lands on 16 + 10 * 512 / 20 = 272.
int ViewPowerRow(double power, const PlotView& view) {
    if (view.topDb == 0 && view.rangeDb == 100) return PowerRow(power);
    if (power == 0.0) return PlotBottom;
    const double y = PlotTop + (view.topDb - PowerDb(power)) * PlotSize / view.rangeDb;
    return static_cast<int>(std::clamp(y, double{PlotTop}, double{PlotBottom}));
}

// Bin k stands at k * fs / 512 Hz, so a label is (firstBin * 5 + i * bins) * fs / 2560. With
// firstBin 64, 64 bins and 10000 Hz, the labels run from 1250 to 2500. The arithmetic is done in
// long long so the products cannot overflow an int.
void DrawAxes(Canvas& canvas, int sampleRate, const PlotView& view, const LevelAxis& axis) {
    if (view.Full() && axis.Plain()) return DrawAxes(canvas, sampleRate);
    canvas.SetBrushColor(Black);
    canvas.FillRect(0, 0, canvas.ImageWidth(), canvas.ImageHeight());
    canvas.SetPenColor(Gray);
    canvas.SetFontColor(White);
    for (int i = 0; i <= 5; ++i) {
        const long long hz =
            (static_cast<long long>(view.firstBin) * 5 + i * view.bins) * sampleRate / (5 * 512);
        const std::string label = std::to_string(hz);
        const int x = VerticalLineX(i);
        canvas.MoveTo(x, PlotBottom);
        canvas.LineTo(x, PlotTop);
        canvas.TextOut(x - canvas.TextWidth(label) / 2, LabelTop, label);
    }
    const Point pen = canvas.PenPos();
    canvas.TextOut(pen.x + 4, pen.y, "Hz");
    // The labels climb from topDb - rangeDb at the bottom line to topDb at the top. Each range in
    // ZoomRangesDb divides by 10 exactly; for example, a range of 20 steps by 2 dB.
    for (int i = 0; i <= 10; ++i) {
        const std::string label =
            LevelAxisLabel(view.topDb - view.rangeDb + i * view.rangeDb / 10, axis);
        const int y = HorizontalLineY(i);
        canvas.MoveTo(PlotRight, y);
        canvas.LineTo(PlotLeft, y);
        // Each label is right-aligned at x 40 and centred on its line.
        canvas.TextOut(40 - canvas.TextWidth(label), y - canvas.TextHeight(label) / 2, label);
    }
    // The unit name is right-aligned at x 32, but it is never moved left of the image's edge.
    canvas.TextOut(std::max(0, 32 - canvas.TextWidth(axis.unit)), 536, axis.unit);
}

void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512], const PlotOverlay& overlay,
                  const PlotView& view) {
    if (view.Full()) return PlotSpectrum(canvas, frame, overlay);
    canvas.SetBrushColor(Black);
    canvas.FillRect(PlotLeft, PlotTop, PlotRight, PlotBottom);
    canvas.SetPenColor(Gray);
    for (int i = 0; i <= 5; ++i) {
        canvas.MoveTo(VerticalLineX(i), PlotBottom);
        canvas.LineTo(VerticalLineX(i), PlotTop);
    }
    for (int i = 0; i <= 10; ++i) {
        canvas.MoveTo(PlotRight, HorizontalLineY(i));
        canvas.LineTo(PlotLeft, HorizontalLineY(i));
    }
    // The top margin above the plot is the power trace's only when it is not zoomed.
    if (overlay.reference != nullptr) {
        DrawTrace(canvas, LightGray, view,
                  [&](int k) { return ViewPowerRow(overlay.reference[k], view); });
    }
    DrawTrace(canvas, Red, view, [&](int k) { return LinearY(frame[2 * k]); });
    DrawTrace(canvas, Blue, view, [&](int k) { return LinearY(frame[2 * k + 1]); });
    if (overlay.minimum != nullptr) {
        DrawTrace(canvas, Orange, view,
                  [&](int k) { return ViewPowerRow(overlay.minimum[k], view); });
    }
    if (overlay.peak != nullptr)
        DrawTrace(canvas, Green, view, [&](int k) { return ViewPowerRow(overlay.peak[k], view); });
    DrawTrace(canvas, Yellow, view, [&](int k) {
        return ViewPowerRow(
            overlay.power != nullptr ? overlay.power[k] : BinPower(frame[2 * k], frame[2 * k + 1]),
            view);
    });
    // The difference trace takes rangeDb, so its dB per pixel follows the zoomed power trace.
    if (overlay.differenceDb != nullptr) {
        DrawTrace(canvas, Violet, view,
                  [&](int k) { return DifferenceRow(overlay.differenceDb[k], view.rangeDb); });
    }
}

std::string FrequencyReadout(int x, int y, int sampleRate, const PlotView& view) {
    if (view.Full()) return FrequencyReadout(x, y, sampleRate);
    if (x < PlotLeft || x >= PlotRight || y < PlotTop || y >= PlotBottom) return {};
    // The frequency is the bin under x, kept fractional until the final division. With firstBin
    // 64, 64 bins, 10000 Hz and x 304, it gives (32768 + 16384) * 10000 / 262144 = 1875 Hz,
    // truncated to whole Hz.
    const long long f = (static_cast<long long>(view.firstBin) * PlotSize +
                         static_cast<long long>(x - PlotLeft) * view.bins) *
                        sampleRate / (512LL * PlotSize);
    return std::to_string(f) + "Hz";
}
