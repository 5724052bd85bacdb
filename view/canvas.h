// SPDX-License-Identifier: MIT
// A 600 x 550 drawing surface with the classic GDI rules: a line leaves its end
// pixel unpainted, filled rectangles exclude their right and bottom edges, text is
// drawn on the brush colour and moves the pen to its right end. No antialiasing.
//
// Lines are plain aliased pixel lines: a line of n steps along its longer axis paints
// n pixels, one per step, the last point excluded; on the shorter axis each pixel takes
// the nearest position to the ideal line, and an exact half goes towards the start.
// Pixels outside the image are dropped.
//
// The pixels are a plain buffer of rows, top to bottom, each pixel 0xFFRRGGBB: a 32-bit
// RGB image that a window toolkit can show as it is. Text comes from the label font
// table (view/font.h), so the same text gives the same pixels under every toolkit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "view/color.h"

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

// A rectangle of pixels: left and top included, width and height in pixels.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    friend constexpr bool operator==(Rect, Rect) = default;
};

class Canvas {
  public:
    static constexpr int Width = 600;
    static constexpr int Height = 550;

    Canvas();

    int ImageWidth() const { return Width; }
    int ImageHeight() const { return Height; }
    // Height rows of Width pixels; the buffer stays where it is for the canvas's life.
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    static constexpr int BytesPerLine = Width * 4;
    std::uint32_t Pixel(int x, int y) const { return pixels_[y * Width + x]; }

    void SetBrushColor(Color c) { brush_ = c; }
    void SetPenColor(Color c) { pen_ = c; }
    void SetFontColor(Color c) { fontColor_ = c; }

    void FillRect(int left, int top, int right, int bottom);
    void MoveTo(int x, int y) { penPos_ = Point{x, y}; }
    void LineTo(int x, int y);
    // text is UTF-8.
    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;
    Point PenPos() const { return penPos_; }

  private:
    Color brush_{255, 255, 255};
    Color pen_{0, 0, 0};
    Color fontColor_{0, 0, 0};
    Point penPos_{0, 0};
    std::vector<std::uint32_t> pixels_;  // after brush_, which it starts filled with
};
