#include "view/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

QRgb* Row(QImage& image, int y) {
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

}  // namespace

Canvas::Canvas() : image_(Width, Height, QImage::Format_RGB32), font_(DefaultFont()) {
    image_.fill(brush_);
}

QFont Canvas::DefaultFont() {
    // DejaVu Sans comes with the setup on every machine; 12 pixels keeps "-100" inside the
    // left margin and "Hz" after a five-digit label inside the image.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void Canvas::SetFont(const QFont& font) {
    font_ = font;
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.width());
    bottom = std::min(bottom, image_.height());
    if (left >= right || top >= bottom) return;
    // One row is filled pixel by pixel; the others are copies of it, which the library's
    // block copy does several times faster than a loop of 32-bit stores.
    QRgb* const first = Row(image_, top) + left;
    std::fill(first, first + (right - left), brush_.rgb());
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
    for (int y = top + 1; y < bottom; ++y) std::memcpy(Row(image_, y) + left, first, bytes);
}

void Canvas::LineTo(int x, int y) {
    const QPoint from = penPos_;
    penPos_ = QPoint(x, y);

    const std::int64_t dx = std::int64_t{x} - from.x();
    const std::int64_t dy = std::int64_t{y} - from.y();
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const std::int64_t n = xMajor ? adx : ady;  // pixels painted: the end point is left out
    const std::int64_t d = xMajor ? ady : adx;
    if (n == 0) return;

    const QRgb rgb = pen_.rgb();
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const auto inside = [&](QPoint p) {
        return p.x() >= 0 && p.x() < image_.width() && p.y() >= 0 && p.y() < image_.height();
    };
    const int sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t twoN = 2 * n;

    // The minor offset of step i is floor((2 i d + n - 1) / (2 n)): the nearest position,
    // a half rounded back towards the start. err carries the remainder of that division.
    if (inside(from) && inside(penPos_)) {
        // The common case of grid and traces: walk an offset through the scanlines.
        QRgb* const pixels = reinterpret_cast<QRgb*>(bits);
        const qsizetype rowStep = stride / static_cast<qsizetype>(sizeof(QRgb));
        const qsizetype majorStep = xMajor ? sa : sa * rowStep;
        const qsizetype minorStep = xMajor ? sb * rowStep : sb;
        qsizetype at = from.y() * rowStep + from.x();
        std::int64_t err = n - 1;
        for (std::int64_t i = 0; i < n; ++i) {
            pixels[at] = rgb;
            at += majorStep;
            err += 2 * d;
            if (err >= twoN) {
                err -= twoN;
                at += minorStep;
            }
        }
        return;
    }

    // Otherwise only the steps whose major coordinate lies inside the image are walked,
    // and each pixel is checked on the minor axis.
    const std::int64_t a0 = xMajor ? from.x() : from.y();
    const std::int64_t b0 = xMajor ? from.y() : from.x();
    const std::int64_t majorSize = xMajor ? image_.width() : image_.height();
    const std::int64_t minorSize = xMajor ? image_.height() : image_.width();
    const std::int64_t iLo = std::max<std::int64_t>(sa > 0 ? -a0 : a0 - (majorSize - 1), 0);
    const std::int64_t iHi = std::min(sa > 0 ? majorSize - 1 - a0 : a0, n - 1);
    if (iLo > iHi) return;
    // i d stays below 2^64 for any int coordinates, as i < n and d <= n are below 2^32.
    const std::uint64_t product = static_cast<std::uint64_t>(iLo) * static_cast<std::uint64_t>(d);
    const std::int64_t q = static_cast<std::int64_t>(product / static_cast<std::uint64_t>(n));
    const std::int64_t r = static_cast<std::int64_t>(product % static_cast<std::uint64_t>(n));
    std::int64_t m = q + (2 * r + n - 1) / twoN;
    std::int64_t err = (2 * r + n - 1) % twoN;
    for (std::int64_t i = iLo; i <= iHi; ++i) {
        const std::int64_t a = a0 + sa * i;
        const std::int64_t b = b0 + sb * m;
        if (b >= 0 && b < minorSize) {
            const std::int64_t px = xMajor ? a : b;
            const std::int64_t py = xMajor ? b : a;
            reinterpret_cast<QRgb*>(bits + py * stride)[px] = rgb;
        }
        err += 2 * d;
        if (err >= twoN) {
            err -= twoN;
            ++m;
        }
    }
}

void Canvas::TextOut(int x, int y, const QString& text) {
    const QFontMetrics metrics(font_, &image_);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    FillRect(x, y, x + w, y + h);
    if (w > 0) {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // The glyphs stay inside the box the brush has painted.
        painter.setClipRect(QRect(x, y, w, h));
        painter.setFont(font_);
        painter.setPen(fontColor_);
        painter.drawText(x, y + metrics.ascent(), text);
    }
    penPos_ = QPoint(x + w, y);
}

int Canvas::TextWidth(const QString& text) const {
    return QFontMetrics(font_, &image_).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString& /*text*/) const {
    return QFontMetrics(font_, &image_).height();
}
