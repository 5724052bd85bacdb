// SPDX-License-Identifier: MIT
#include "view/canvas.h"

#include <algorithm>
#include <cstring>

#include "view/font.h"

namespace {

// The glyph drawn for a code point: the replacement character for one the font lacks.
const Glyph* GlyphFor(char32_t code) {
    if (const Glyph* g = FindGlyph(LabelFont, code)) return g;
    return FindGlyph(LabelFont, 0xFFFD);
}

// Walks the glyphs of text with their pen positions in 1/64 pixel, as the font's layout
// places them: each advance, and between kerned pairs their adjustment. Returns the pen
// position after the last glyph.
template <typename Visit>
std::int64_t Layout(std::string_view text, Visit visit) {
    std::int64_t pen = 0;
    const Glyph* previous = nullptr;
    for (Utf8Reader reader(text); !reader.AtEnd();) {
        const Glyph* glyph = GlyphFor(reader.Next());
        if (glyph == nullptr) continue;
        if (previous != nullptr) pen += KerningOf(LabelFont, previous->code, glyph->code);
        visit(*glyph, pen);
        pen += glyph->advance;
        previous = glyph;
    }
    return pen;
}

// Whole pixels of a position in 1/64 pixel, a half rounded up.
int PixelsOf64(std::int64_t at) {
    return static_cast<int>((at + 32) >> 6);
}

}  // namespace

Canvas::Canvas() : pixels_(std::size_t{Width} * Height, brush_.Pixel()) {}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width);
    bottom = std::min(bottom, Height);
    if (left >= right || top >= bottom) return;
    // One row is filled pixel by pixel; the others are copies of it, which the library's
    // block copy does several times faster than a loop of 32-bit stores.
    std::uint32_t* const first = pixels_.data() + top * Width + left;
    std::fill(first, first + (right - left), brush_.Pixel());
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
    for (int y = top + 1; y < bottom; ++y) std::memcpy(first + (y - top) * Width, first, bytes);
}

void Canvas::LineTo(int x, int y) {
    const Point from = penPos_;
    penPos_ = Point{x, y};

    const std::int64_t dx = std::int64_t{x} - from.x;
    const std::int64_t dy = std::int64_t{y} - from.y;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const std::int64_t n = xMajor ? adx : ady;  // pixels painted: the end point is left out
    const std::int64_t d = xMajor ? ady : adx;
    if (n == 0) return;

    const std::uint32_t rgb = pen_.Pixel();
    std::uint32_t* const pixels = pixels_.data();
    const auto inside = [](Point p) { return p.x >= 0 && p.x < Width && p.y >= 0 && p.y < Height; };
    const int sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t twoN = 2 * n;

    // The minor offset of step i is floor((2 i d + n - 1) / (2 n)): the nearest position,
    // a half rounded back towards the start. err carries the remainder of that division.
    if (inside(from) && inside(penPos_)) {
        // The common case of grid and traces: walk an offset through the scanlines.
        const std::ptrdiff_t majorStep = xMajor ? sa : sa * Width;
        const std::ptrdiff_t minorStep = xMajor ? sb * Width : sb;
        std::ptrdiff_t at = std::ptrdiff_t{from.y} * Width + from.x;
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
    const std::int64_t a0 = xMajor ? from.x : from.y;
    const std::int64_t b0 = xMajor ? from.y : from.x;
    const std::int64_t majorSize = xMajor ? Width : Height;
    const std::int64_t minorSize = xMajor ? Height : Width;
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
            pixels[py * Width + px] = rgb;
        }
        err += 2 * d;
        if (err >= twoN) {
            err -= twoN;
            ++m;
        }
    }
}

void Canvas::TextOut(int x, int y, std::string_view text) {
    const int w = TextWidth(text);
    const int h = LabelFont.height;
    FillRect(x, y, x + w, y + h);
    penPos_ = Point{x + w, y};
    if (w <= 0) return;
    // The glyphs stay inside the box the brush has painted.
    const int clipLeft = std::max(x, 0), clipRight = std::min(x + w, Width);
    const int clipTop = std::max(y, 0), clipBottom = std::min(y + h, Height);
    const std::uint32_t ink = fontColor_.Pixel();
    Layout(text, [&](const Glyph& glyph, std::int64_t pen) {
        const int left = x + PixelsOf64(pen) + glyph.left;
        for (int row = 0; row < glyph.height; ++row) {
            const int py = y + glyph.top + row;
            if (py < clipTop || py >= clipBottom) continue;
            const unsigned bits = LabelFont.rows[glyph.firstRow + row];
            for (int col = 0; col < glyph.width; ++col) {
                const int px = left + col;
                if ((bits & (0x8000u >> col)) != 0 && px >= clipLeft && px < clipRight)
                    pixels_[py * Width + px] = ink;
            }
        }
    });
}

int Canvas::TextWidth(std::string_view text) const {
    return PixelsOf64(Layout(text, [](const Glyph&, std::int64_t) {}));
}

int Canvas::TextHeight(std::string_view /*text*/) const {
    return LabelFont.height;
}
