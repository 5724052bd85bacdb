// SPDX-License-Identifier: MIT
// Writes the label font table (view/label_font_data.cpp) from the desktop's fonts: each
// glyph is drawn alone by Qt's raster engine with the settings the labels have always
// had (DejaVu Sans, 12 pixels, no antialiasing, full hinting; Japanese from whatever
// face fontconfig falls back to), and its ink, bearing and advance are recorded.
//   lamero-make-label-font OUTPUT.cpp
// The text layout kerns some pairs ("-J", "Te"); each such pair is kept with its
// adjustment.
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "view/tools/label_qfont.h"

namespace {

// Beyond ASCII: the level label's, the markers' and the measurement panel's Japanese, the
// delta, the arrow and the infinity sign, and the replacement character for anything else.
const char* const Extra =
    "ピーク↓秒指数平均フリーズ単発記録中ビン∞基本波信号なしムΔ最小値参照差分帯域√µ\uFFFD";

struct Captured {
    char32_t code;
    int advance;  // 1/64 pixel
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned> rows;
    QString family;
};

constexpr int Margin = 24;

Captured Capture(const QFont& font, char32_t code) {
    const QString text = QString::fromUcs4(&code, 1);
    QImage image(2 * Margin + 32, 2 * Margin + 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QFontMetrics metrics(font, &image);
    const QFontMetricsF metricsF(font, &image);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(Margin, Margin + metrics.ascent(), text);
    }
    Captured g{
        code, static_cast<int>(std::lround(metricsF.horizontalAdvance(text) * 64)), 0, 0, 0, 0, {},
        {}};
    QTextLayout layout(text, font, &image);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) g.family = run.rawFont().familyName();

    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(255, 255, 255)) continue;
            if (p != qRgb(0, 0, 0)) {
                std::fprintf(stderr, "U+%04X: grey pixel, the glyph is antialiased\n",
                             static_cast<unsigned>(code));
                std::exit(EXIT_FAILURE);
            }
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return g;
    g.left = x0 - Margin;
    g.top = y0 - Margin;
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    if (g.width > 16 || x0 == 0 || y0 == 0 || x1 == image.width() - 1 || y1 == image.height() - 1) {
        std::fprintf(stderr, "U+%04X: glyph too wide for a row of 16 bits\n",
                     static_cast<unsigned>(code));
        std::exit(EXIT_FAILURE);
    }
    for (int y = y0; y <= y1; ++y) {
        unsigned row = 0;
        for (int x = x0; x <= x1; ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) row |= 0x8000u >> (x - x0);
        g.rows.push_back(row);
    }
    return g;
}

// The second glyph's position in the pair as the text layout places it, less the first
// glyph's advance: the pair's kerning in 1/64 pixel. Empty for a ligature ("ff", "fi"),
// which the table does not reproduce: no label has one.
std::optional<int> Kerning(const QFont& font, const QImage& device, const Captured& a,
                           const Captured& b) {
    const char32_t codes[2] = {a.code, b.code};
    QTextLayout layout(QString::fromUcs4(codes, 2), font, &device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<double> xs;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const QPointF& p : run.positions()) xs.push_back(p.x());
    std::sort(xs.begin(), xs.end());
    if (xs.size() != 2 || std::lround(xs[0] * 64) != 0) return std::nullopt;
    return static_cast<int>(std::lround(xs[1] * 64)) - a.advance;
}

QString Hex(char32_t c) {
    return QStringLiteral("%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lamero-make-label-font OUTPUT.cpp\n");
        return EXIT_FAILURE;
    }
    const QFont font = LabelQFont();
    const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &device);

    std::map<char32_t, Captured> glyphs;
    for (char32_t c = 0x20; c < 0x7F; ++c) glyphs.emplace(c, Capture(font, c));
    for (char32_t c : QString::fromUtf8(Extra).toUcs4()) glyphs.emplace(c, Capture(font, c));

    std::vector<std::tuple<char32_t, char32_t, int>> kerning;
    QString ligatures;
    for (const auto& [ca, a] : glyphs)
        for (const auto& [cb, b] : glyphs)
            if (const auto k = Kerning(font, device, a, b); !k) {
                ligatures += QString::fromUcs4(&ca, 1) + QString::fromUcs4(&cb, 1) + u' ';
            } else if (*k != 0) {
                kerning.emplace_back(ca, cb, *k);
            }

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    QTextStream out(&file);
    // The glyphs are the fonts' own work: the table carries their licences, not lamero's.
    out << "// clang-format off\n"
        << "// SPDX-License-Identifier: Bitstream-Vera AND IPA\n"
        << "// Generated by lamero-make-label-font (view/tools/make_label_font.cpp): "
        << font.family() << " at " << font.pixelSize() << " pixels\n"
        << "// without antialiasing, with full hinting, and the faces it falls back to. Do not\n"
        << "// edit. Ligatures left out (drawn as two glyphs): " << ligatures.trimmed() << "\n"
        << "#include <iterator>\n\n#include \"view/font.h\"\n\nnamespace {\n\n";
    out << "constexpr std::uint16_t Rows[] = {\n";
    int row = 0;
    std::map<char32_t, int> firstRow;
    for (const auto& [c, g] : glyphs) {
        firstRow[c] = row;
        if (g.rows.empty()) continue;
        out << "   ";
        for (unsigned r : g.rows) out << QStringLiteral(" 0x%1,").arg(r, 4, 16, QLatin1Char('0'));
        out << "  // U+" << Hex(c) << "\n";
        row += static_cast<int>(g.rows.size());
    }
    out << "};\n\n";
    out << "// code, advance (1/64 px), left, top, width, height, first row; the face\n";
    out << "constexpr Glyph Glyphs[] = {\n";
    for (const auto& [c, g] : glyphs) {
        out << "    {0x" << Hex(c) << ", " << g.advance << ", " << g.left << ", " << g.top << ", "
            << g.width << ", " << g.height << ", " << firstRow[c] << "},  // ";
        if (c > 0x20) out << QString::fromUcs4(&c, 1) << " ";
        out << g.family << "\n";
    }
    out << "};\n\n";
    out << "// first, second, adjustment of the second's position (1/64 px)\n";
    out << "constexpr KerningPair Kerning[] = {\n";
    for (const auto& [a, b, k] : kerning) {
        out << "    {0x" << Hex(a) << ", 0x" << Hex(b) << ", " << k << "},\n";
    }
    out << "};\n\n}  // namespace\n\n";
    out << "const BitmapFont LabelFont{" << metrics.ascent() << ", " << metrics.height()
        << ", Glyphs, std::size(Glyphs), Rows, Kerning, std::size(Kerning)};\n";
    return EXIT_SUCCESS;
}
