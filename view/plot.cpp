// SPDX-License-Identifier: MIT
#include "view/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dsp/q15.h"
#include "view/canvas.h"

namespace {

constexpr int LabelTop = 530;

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

int VerticalLineX(int i) {
    return PlotLeft + (i * PlotSize) / 5;
}
int HorizontalLineY(int i) {
    return PlotBottom - (i * PlotSize) / 10;
}

// Six vertical lines drawn upwards, then eleven horizontal lines drawn leftwards; each
// leaves its end pixel, so (48, 16) is the one corner no line paints.
void DrawGrid(Canvas& canvas) {
    for (int i = 0; i <= 5; ++i) {
        canvas.MoveTo(VerticalLineX(i), PlotBottom);
        canvas.LineTo(VerticalLineX(i), PlotTop);
    }
    for (int i = 0; i <= 10; ++i) {
        canvas.MoveTo(PlotRight, HorizontalLineY(i));
        canvas.LineTo(PlotLeft, HorizontalLineY(i));
    }
}

// 256 pixels per unit around y 272; FromQ15 is exact, so this is 272 - ceil(q / 128).
int LinearY(std::int16_t word) {
    return static_cast<int>(272.0 - FromQ15(word) * 256.0);
}

// The sum of squares is exact in a double.
int PowerY(std::int16_t realWord, std::int16_t imagWord) {
    const double re = FromQ15(realWord);
    const double im = FromQ15(imagWord);
    return PowerRow(re * re + im * im);
}

template <typename PositionOf>
void DrawTrace(Canvas& canvas, Color colour, PositionOf positionOf) {
    canvas.SetPenColor(colour);
    canvas.MoveTo(PlotLeft, positionOf(0));
    for (int k = 0; k < 256; ++k) canvas.LineTo(PlotLeft + 2 * k, positionOf(k));
}

}  // namespace

void DrawAxes(Canvas& canvas, int sampleRate) {
    canvas.SetBrushColor(Black);
    canvas.FillRect(0, 0, canvas.ImageWidth(), canvas.ImageHeight());
    canvas.SetPenColor(Gray);
    canvas.SetFontColor(White);

    for (int i = 0; i <= 5; ++i) {
        const std::string label = std::to_string((i * sampleRate / 2) / 5);
        const int w = canvas.TextWidth(label);
        const int x = VerticalLineX(i);
        canvas.MoveTo(x, PlotBottom);
        canvas.LineTo(x, PlotTop);
        canvas.TextOut(x - w / 2, LabelTop, label);
    }
    // The unit follows the last frequency label, where its text left the pen.
    const Point pen = canvas.PenPos();
    canvas.TextOut(pen.x + 4, pen.y, "Hz");

    for (int i = 0; i <= 10; ++i) {
        const std::string label = std::to_string(i * 10 - 100);
        const int w = canvas.TextWidth(label);
        const int h = canvas.TextHeight(label);
        const int y = HorizontalLineY(i);
        canvas.MoveTo(PlotRight, y);
        canvas.LineTo(PlotLeft, y);
        canvas.TextOut(40 - w, y - h / 2, label);
    }
    canvas.TextOut(32 - canvas.TextWidth("dB"), 536, "dB");
}

void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512]) {
    PlotSpectrum(canvas, frame, PlotOverlay{});
}

void PlotSpectrum(Canvas& canvas, const std::int16_t (&frame)[512], const PlotOverlay& overlay) {
    canvas.SetBrushColor(Black);
    canvas.FillRect(PlotLeft, PlotTop, PlotRight, PlotBottom);
    canvas.SetPenColor(Gray);
    DrawGrid(canvas);

    // Reference, real, imaginary, then power: the power trace lies on top, also over the
    // held peak and minimum where they meet; the difference has a scale of its own.
    if (overlay.reference != nullptr)
        DrawTrace(canvas, LightGray, [&](int k) { return PowerRow(overlay.reference[k]); });
    DrawTrace(canvas, Red, [&](int k) { return LinearY(frame[2 * k]); });
    DrawTrace(canvas, Blue, [&](int k) { return LinearY(frame[2 * k + 1]); });
    if (overlay.minimum != nullptr)
        DrawTrace(canvas, Orange, [&](int k) { return PowerRow(overlay.minimum[k]); });
    if (overlay.peak != nullptr)
        DrawTrace(canvas, Green, [&](int k) { return PowerRow(overlay.peak[k]); });
    if (overlay.power != nullptr) {
        DrawTrace(canvas, Yellow, [&](int k) { return PowerRow(overlay.power[k]); });
    } else {
        DrawTrace(canvas, Yellow, [&](int k) { return PowerY(frame[2 * k], frame[2 * k + 1]); });
    }
    if (overlay.differenceDb != nullptr) {
        DrawTrace(canvas, Violet,
                  [&](int k) { return DifferenceRow(overlay.differenceDb[k], 100); });
    }
}

int DifferenceRow(double db, int rangeDb) {
    if (std::isnan(db)) db = 0;
    const double y = (PlotTop + PlotBottom) / 2.0 - db * PlotSize / rangeDb;
    return static_cast<int>(std::clamp(y, double{PlotTop}, double{PlotBottom}));
}

std::string LevelAxisLabel(int plotDb, const LevelAxis& axis) {
    const double value = plotDb + axis.offsetDb;
    if (axis.offsetDb == std::round(axis.offsetDb))
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The logarithm and the scaling run in long double (the 64-bit mantissa of the x87 format
// on x86), so a value close to a whole pixel lands where the extended-precision
// arithmetic puts it.
int PowerRow(double power) {
    if (power == 0.0) return PlotBottom;
    const long double y = -std::log10(static_cast<long double>(power)) * 0.1L * 512 + 16;
    return static_cast<int>(y);
}

std::string FrequencyReadout(int x, int y, int sampleRate) {
    if (x < PlotLeft || x >= PlotRight || y < PlotTop || y >= PlotBottom) return {};
    const long long f = (static_cast<long long>(x - PlotLeft) * sampleRate / 2) / 512;
    return std::to_string(f) + "Hz";
}
