// SPDX-License-Identifier: MIT
// The label font: bitmaps of every glyph the canvas draws, made once from the desktop's
// font by lamero-make-label-font (view/tools) and kept as a table, so that the pixels of
// a label do not depend on any toolkit's font engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Glyph {
    char32_t code;
    // Advance in 1/64 pixel, the font engine's fixed-point unit.
    std::int32_t advance;
    // Top left of the bitmap from the pen position (x) and the top of the text box (y).
    std::int8_t left, top;
    std::uint8_t width, height;
    // Index of the bitmap's first row in BitmapFont::rows; one row per pixel line, the
    // leftmost pixel in the top bit (0x8000).
    std::uint16_t firstRow;
};

// A pair the font's layout moves together or apart: the second glyph stands adjustment
// (1/64 pixel) further right than the first's advance puts it.
struct KerningPair {
    char32_t first, second;
    std::int32_t adjustment;
};

struct BitmapFont {
    int ascent;           // baseline below the top of the text box
    int height;           // of the text box, whatever the text
    const Glyph* glyphs;  // sorted by code
    std::size_t glyphCount;
    const std::uint16_t* rows;
    const KerningPair* kerning;  // sorted by first, then second
    std::size_t kerningCount;
};

// DejaVu Sans at 12 pixels, without antialiasing; Japanese from the fallback face.
extern const BitmapFont LabelFont;

// The glyph of a code point, or null when the font has none.
const Glyph* FindGlyph(const BitmapFont& font, char32_t code);

// The adjustment of the pair, 0 for most.
std::int32_t KerningOf(const BitmapFont& font, char32_t first, char32_t second);

// Code points of UTF-8 text, one at a time; a malformed byte gives U+FFFD.
class Utf8Reader {
  public:
    explicit Utf8Reader(std::string_view text) : text_(text) {}
    bool AtEnd() const { return at_ >= text_.size(); }
    char32_t Next();

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};
