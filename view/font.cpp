// SPDX-License-Identifier: MIT
#include "view/font.h"

#include <algorithm>

const Glyph* FindGlyph(const BitmapFont& font, char32_t code) {
    const Glyph* end = font.glyphs + font.glyphCount;
    // The search needs glyphs sorted by code; an empty table or an absent code ends in null.
    const Glyph* found = std::lower_bound(font.glyphs, end, code,
                                          [](const Glyph& g, char32_t c) { return g.code < c; });
    return found != end && found->code == code ? found : nullptr;
}

std::int32_t KerningOf(const BitmapFont& font, char32_t first, char32_t second) {
    const KerningPair* end = font.kerning + font.kerningCount;
    // The key orders pairs by first, then second, as the table is sorted; its adjustment is not
    // compared.
    const KerningPair* found =
        std::lower_bound(font.kerning, end, KerningPair{first, second, 0},
                         [](const KerningPair& a, const KerningPair& b) {
                             return a.first != b.first ? a.first < b.first : a.second < b.second;
                         });
    return found != end && found->first == first && found->second == second ? found->adjustment : 0;
}

char32_t Utf8Reader::Next() {
    constexpr char32_t Replacement = 0xFFFD;
    const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
    // Call only when not AtEnd. The lead byte is consumed before it is decoded.
    const unsigned char lead = byte(at_++);
    if (lead < 0x80) return lead;
    int more;
    char32_t code;
    // Bytes C3 A9 give (0x03 << 6) | 0x29 = U+00E9.
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        code = lead & 0x07;
    } else {
        // A stray continuation byte or a lead of F8 or above gives U+FFFD and consumes one byte.
        return Replacement;
    }
    for (int i = 0; i < more; ++i) {
        // A missing or wrong continuation byte is not consumed, so it is read again as a lead: C3
        // 41 gives U+FFFD, then 'A'.
        if (AtEnd() || (byte(at_) & 0xC0) != 0x80) return Replacement;
        code = (code << 6) | (byte(at_++) & 0x3F);
    }
    return code;
}
