#pragma once

// A font written as BDF 2.1, the bitmap font format that font editors
// (gbdfed, FontForge) open, so that a user can edit the glyphs and convert
// them back with the BDF reader. BDF has one bit a pixel: levels 2 and 3
// are ink, 0 and 1 background, which keeps every glyph of a one-bit font
// (the built-in one, any BDF) exactly.
//
//   STARTFONT 2.1                      FONTBOUNDINGBOX w h x y: the font's box
//   STARTCHAR uni0041                  ENCODING: the Unicode code point
//   BBX w h x y                        the glyph's box from the pen position,
//   BITMAP                             y up from the baseline
//   3C                                 one line a row, top first, ceil(w / 8)
//   ...                                bytes in hex, bit 7 the leftmost pixel

#include "font/font_glyphs.h"

#include <string>
#include <string_view>

/// The BDF 2.1 text of the present glyphs of `font`, in their order, under
/// the family name `name`; "\n" ends every line.
std::string bdf_text(const font_bitmaps& font, std::string_view name);

/// The built-in font as glyphs: 16 x 24 cells, the baseline under row 18
/// (the bottom of the capitals and digits), every glyph the whole cell.
font_bitmaps builtin_font_bitmaps();
