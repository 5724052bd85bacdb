// SPDX-License-Identifier: MIT
#include "app/waterfallwindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "texts/texts.h"

namespace {

constexpr int MarginLeft = 12, MarginTop = 8, MarginRight = 64, MarginBottom = 24;
constexpr int BarWidth = 12;

}  // namespace

TWaterfall::TWaterfall(QWidget* owner, const SpectrumFeatures& features)
    : QWidget(owner, Qt::Window), features_(features) {
    setWindowTitle(QString::fromStdString(
        Fill(Japanese(Text::WaterfallTitle), Japanese(Text::ApplicationTitle))));
    // A window of its own does not take its owner's font.
    setFont(owner->font());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 160);
    resize(600, 420);
}

QRect TWaterfall::SpectrogramRect() const {
    return QRect(MarginLeft, MarginTop, width() - MarginLeft - MarginRight,
                 height() - MarginTop - MarginBottom);
}

void TWaterfall::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = SpectrogramRect();
    // A new row repaints the rows alone; the scales only when the window is exposed,
    // resized or given another rate.
    if (!area.contains(event->rect())) PaintScales(painter, area);
    if (area.width() <= 0 || area.height() <= 0) return;

    // The ring from its newest row down to the end, then from its first row on.
    const WaterfallHistory& history = features_.Waterfall();
    const int rows = history.Rows();
    const QImage image(reinterpret_cast<const uchar*>(history.Pixels()), 256, rows, 256 * 4,
                       QImage::Format_RGB32);
    const int newest = history.Newest();
    const double scale = static_cast<double>(area.height()) / rows;
    const double split = area.top() + (rows - newest) * scale;
    painter.drawImage(QRectF(area.left(), area.top(), area.width(), split - area.top()), image,
                      QRectF(0, newest, 256, rows - newest));
    if (newest > 0) {
        painter.drawImage(QRectF(area.left(), split, area.width(), area.bottom() + 1 - split),
                          image, QRectF(0, 0, 256, newest));
    }
}

void TWaterfall::PaintScales(QPainter& painter, const QRect& area) {
    painter.fillRect(rect(), Qt::black);
    if (area.width() <= 0 || area.height() <= 0) return;

    // Frequency labels under the rows, as the plot labels its axis.
    painter.setPen(Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const int labelBaseline = area.bottom() + 5 + metrics.ascent();
    int labelRight = 0;
    for (int i = 0; i <= 5; ++i) {
        const int x = area.left() + i * (area.width() - 1) / 5;
        painter.drawLine(x, area.bottom() + 1, x, area.bottom() + 4);
        const QString label = QString::number((i * features_.WaterfallSampleRate() / 2) / 5);
        const int w = metrics.horizontalAdvance(label);
        const int left = std::clamp(x - w / 2, 0, width() - w);
        painter.drawText(left, labelBaseline, label);
        labelRight = left + w;
    }
    // The unit follows the last label, as on the plot.
    painter.drawText(labelRight + 4, labelBaseline, QStringLiteral("Hz"));

    // The colour scale: 0 dB at the top of the rows, -100 dB at the bottom.
    const int barLeft = area.right() + 8;
    QImage bar(BarWidth, area.height(), QImage::Format_RGB32);
    for (int y = 0; y < bar.height(); ++y) {
        const double db = -100.0 * y / std::max(1, bar.height() - 1);
        std::fill_n(reinterpret_cast<QRgb*>(bar.scanLine(y)), BarWidth, ViridisColour(db));
    }
    painter.drawImage(barLeft, area.top(), bar);
    painter.setPen(Qt::white);
    const int labelLeft = barLeft + BarWidth + 4;
    painter.drawText(labelLeft, area.top() + metrics.ascent(), QStringLiteral("0dB"));
    painter.drawText(labelLeft, area.top() + area.height() / 2 + metrics.ascent() / 2,
                     QStringLiteral("-50"));
    painter.drawText(labelLeft, area.bottom() + 1, QStringLiteral("-100"));
}
