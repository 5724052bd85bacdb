// SPDX-License-Identifier: MIT
// Pixel helpers for the view tests: the view's colours and whole-image scans.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "view/canvas.h"

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                 static_cast<std::uint8_t>(b)}
        .Pixel();
}

inline constexpr std::uint32_t Black = Rgb(0, 0, 0);
inline constexpr std::uint32_t Gray = Rgb(128, 128, 128);
inline constexpr std::uint32_t White = Rgb(255, 255, 255);
inline constexpr std::uint32_t Red = Rgb(255, 0, 0);
inline constexpr std::uint32_t Blue = Rgb(0, 0, 255);
inline constexpr std::uint32_t Yellow = Rgb(255, 255, 0);

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

inline std::uint32_t PixelAt(const Canvas& canvas, int x, int y) {
    return canvas.Pixel(x, y);
}

// A copy of every pixel, row by row, to compare with later.
using Snapshot = std::vector<std::uint32_t>;
inline Snapshot SnapshotOf(const Canvas& canvas) {
    return Snapshot(canvas.Pixels(), canvas.Pixels() + Canvas::Width * Canvas::Height);
}
inline std::uint32_t PixelAt(const Snapshot& snapshot, int x, int y) {
    return snapshot[static_cast<std::size_t>(y) * Canvas::Width + x];
}

// Every pixel of the image in the given colour.
inline PixelSet PixelsOf(const Canvas& canvas, std::uint32_t colour) {
    PixelSet pixels;
    for (int y = 0; y < Canvas::Height; ++y)
        for (int x = 0; x < Canvas::Width; ++x)
            if (canvas.Pixel(x, y) == colour) pixels.insert({x, y});
    return pixels;
}
