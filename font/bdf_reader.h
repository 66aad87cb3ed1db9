#pragma once

// Reading a BDF 2.1 bitmap font from memory. Only what places and draws the
// glyphs is read: FONTBOUNDINGBOX, and per glyph ENCODING, BBX, DWIDTH and
// BITMAP; every other keyword and the properties are skipped. Set bits become
// ink, level 3. Only glyphs that are asked for are kept, so the memory used
// is bounded by the request, and every size is checked against the limits in
// font_glyphs.h before anything is allocated for it.

#include "font/font_glyphs.h"

#include <cstdint>
#include <span>
#include <string>

/// "malformed": the file breaks the format at `line`; "not_bdf": it does not
/// start with STARTFONT; "truncated": ENDFONT or an ENDCHAR is missing at the
/// end; "too_large": a size or offset beyond the limits at `line`, or more
/// glyph pixels than kMaxFontPixels in all.
enum class bdf_error { none, malformed, not_bdf, truncated, too_large };

struct bdf_font {
    bdf_error error = bdf_error::none;
    std::uint32_t line = 0;  ///< 1-based line of a malformed or too large entry
    font_bitmaps font;       ///< one glyph per wanted code point, in that order
};

/// Reads the font in `file`, keeping the glyphs of `wanted` (distinct code
/// points); a wanted code point the font lacks is left not present. Of two
/// glyphs with the same ENCODING the first counts; ENCODING -1 is skipped.
bdf_font read_bdf(std::span<const std::uint8_t> file, std::span<const std::uint32_t> wanted);

/// The German text for a refused font (empty for none).
std::string bdf_message(const bdf_font& font);
