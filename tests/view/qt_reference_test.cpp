// SPDX-License-Identifier: MIT
// The view against Qt, while Qt is at hand in the tests: every label the view can draw
// must come out of the label font table exactly as Qt's raster engine draws it with the
// face the table was made from, and the PNG file must read back as the canvas's pixels.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/view/pixels.h"
#include "view/canvas.h"
#include "view/font.h"
#include "view/level.h"
#include "view/png.h"
#include "view/tools/label_qfont.h"

namespace {

// A label as the canvas drew it before it had a font of its own: the text box in the
// brush colour, then Qt's glyphs clipped to it.
void QtTextOut(QImage& image, int x, int y, const QString& text) {
    const QFont font = LabelQFont();
    const QFontMetrics metrics(font, &image);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    QPainter painter(&image);
    painter.fillRect(QRect(x, y, w, h), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(QRect(x, y, w, h));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(x, y + metrics.ascent(), text);
}

// Every text the view draws into the image: the axis labels at every rate, the markers
// in every combination the menu allows, and the lines of the level label at a spread of
// positions and levels (drawn by the window today, by the canvas in a window without
// Qt), each glyph of the table alone and each kerned pair of the table.
std::set<std::string> LabelTexts() {
    std::set<std::string> texts{"Hz", "dB"};
    for (int rate : {1000, 2000, 5000, 10000, 20000, 50000, 100000})
        for (int i = 0; i <= 5; ++i) texts.insert(std::to_string((i * rate / 2) / 5));
    for (int i = 0; i <= 10; ++i) texts.insert(std::to_string(i * 10 - 100));

    const std::vector<std::string> peaks{"", "ピーク", "ピーク↓10dB/秒", "ピーク↓30dB/秒"};
    std::vector<std::string> averages{""};
    for (int n : {4, 16, 64}) {
        averages.push_back("平均" + std::to_string(n));
        averages.push_back("指数平均" + std::to_string(n));
    }
    for (const std::string& peak : peaks) {
        for (const std::string& average : averages) {
            for (int flags = 0; flags < 8; ++flags) {
                std::vector<std::string> parts;
                if (!peak.empty()) parts.push_back(peak);
                if (!average.empty()) parts.push_back(average);
                if (flags & 1) parts.push_back("フリーズ");
                if (flags & 2) parts.push_back("単発");
                if (flags & 4) parts.push_back("記録中");
                std::string text;
                for (const std::string& part : parts) text += (text.empty() ? "" : "  ") + part;
                if (!text.empty()) texts.insert(text);
            }
        }
    }

    double power[256], peak[256];
    for (int k = 0; k < 256; ++k) {
        power[k] = k == 0 ? 0.0 : 2.0 / (1 + k * k * 37 % 100003);
        peak[k] = k % 3 == 0 ? 0.25 : power[k] * 1.7;
    }
    for (int rate : {1000, 10000, 100000}) {
        for (int x = 48; x < 560; x += 5) {
            const std::string text = LevelReadout(x, 300, rate, power, peak);
            for (std::size_t at = 0; at <= text.size();) {
                const std::size_t end = std::min(text.find('\n', at), text.size());
                texts.insert(text.substr(at, end - at));
                at = end + 1;
            }
        }
    }

    for (std::size_t i = 0; i < LabelFont.glyphCount; ++i) {
        const QString one = QString::fromUcs4(&LabelFont.glyphs[i].code, 1);
        texts.insert(one.toStdString());
    }
    for (std::size_t i = 0; i < LabelFont.kerningCount; ++i) {
        const char32_t pair[2] = {LabelFont.kerning[i].first, LabelFont.kerning[i].second};
        texts.insert(QString::fromUcs4(pair, 2).toStdString());
    }
    return texts;
}

TEST(QtReferenceTest, TheMachineHasTheFaceTheTableWasMadeFrom) {
    const QFontInfo info(LabelQFont());
    EXPECT_EQ(info.family(), QStringLiteral("DejaVu Sans")) << "the font is missing";
    EXPECT_EQ(info.pixelSize(), 12);
    const QImage device(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(LabelQFont(), &device);
    EXPECT_EQ(LabelFont.ascent, metrics.ascent());
    EXPECT_EQ(LabelFont.height, metrics.height());
}

TEST(QtReferenceTest, EveryLabelIsQtsPixelsAndWidth) {
    const std::set<std::string> texts = LabelTexts();
    ASSERT_GT(texts.size(), 300u);
    int matched = 0;
    for (const std::string& text : texts) {
        const QString qtext = QString::fromStdString(text);
        Canvas canvas;
        canvas.SetBrushColor(Color{0, 0, 0});
        canvas.SetFontColor(Color{255, 255, 255});
        canvas.TextOut(20, 30, text);
        QImage reference(Canvas::Width, Canvas::Height, QImage::Format_RGB32);
        reference.fill(Qt::white);
        QtTextOut(reference, 20, 30, qtext);

        const QImage device(1, 1, QImage::Format_RGB32);
        EXPECT_EQ(canvas.TextWidth(text),
                  QFontMetrics(LabelQFont(), &device).horizontalAdvance(qtext))
            << text;
        int wrong = 0;
        for (int y = 0; y < Canvas::Height; ++y) {
            const std::uint32_t* row = canvas.Pixels() + y * Canvas::Width;
            const auto* expected =
                reinterpret_cast<const std::uint32_t*>(reference.constScanLine(y));
            for (int x = 0; x < Canvas::Width; ++x) wrong += row[x] != expected[x];
        }
        EXPECT_EQ(wrong, 0) << "\"" << text << "\": " << wrong << " pixels differ";
        if (wrong == 0) ++matched;
    }
    std::printf("%d of %zu label texts drawn exactly as Qt draws them\n", matched, texts.size());
}

// The level label's numbers keep the window's text: an exact half rounds away from zero
// (a bin of 31.25 Hz reads 31.3), where printf would round it to even.
TEST(QtReferenceTest, NumbersWithOneDecimalAreQtsText) {
    const double values[] = {0.0,  -0.0,       0.25,        -0.25,    0.75,    2.25,   31.25,
                             0.05, 0.15,       -0.04,       -20.0,    -6.0206, 1e-300, -90.30899,
                             1e20, 49804.6875, 4990.234375, 12345.65, -99.95,  0.45};
    for (double v : values)
        EXPECT_EQ(FixedOneDecimal(v), QString::number(v, 'f', 1).toStdString()) << v;
    // Bin 16 at 1 kHz: 16 x 1000 / 512 = 31.25 Hz exactly.
    EXPECT_EQ(LevelReadout(80, 300, 1000, nullptr, nullptr), "ビン 16\n31.3Hz");
}

TEST(QtReferenceTest, ThePngReadsBackAsTheCanvasPixels) {
    Canvas canvas;
    canvas.SetBrushColor(Color{0, 0, 0});
    canvas.FillRect(0, 0, 300, 550);
    canvas.SetPenColor(Color{255, 255, 0});
    canvas.MoveTo(0, 549);
    canvas.LineTo(599, 0);
    canvas.SetFontColor(Color{1, 2, 3});
    canvas.SetBrushColor(Color{250, 128, 7});
    canvas.TextOut(280, 200, "ピーク -12.5dB");

    const std::string png = EncodePng(canvas);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                     static_cast<int>(png.size()), "PNG"));
    decoded = decoded.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), QSize(Canvas::Width, Canvas::Height));
    for (int y = 0; y < Canvas::Height; ++y)
        for (int x = 0; x < Canvas::Width; ++x)
            ASSERT_EQ(decoded.pixel(x, y), canvas.Pixel(x, y)) << x << "," << y;
}

}  // namespace
