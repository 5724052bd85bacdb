// Pixel helpers for the view tests: the view's colours and whole-image scans.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <set>
#include <utility>

#include "view/canvas.h"

inline const QRgb Black = qRgb(0, 0, 0);
inline const QRgb Gray = qRgb(128, 128, 128);
inline const QRgb White = qRgb(255, 255, 255);
inline const QRgb Red = qRgb(255, 0, 0);
inline const QRgb Blue = qRgb(0, 0, 255);
inline const QRgb Yellow = qRgb(255, 255, 0);

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

inline QRgb PixelAt(const Canvas& canvas, int x, int y) {
    return canvas.Image().pixel(x, y);
}

// Every pixel of the image in the given colour.
inline PixelSet PixelsOf(const Canvas& canvas, QRgb colour) {
    PixelSet pixels;
    const QImage& image = canvas.Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) pixels.insert({x, y});
    return pixels;
}
