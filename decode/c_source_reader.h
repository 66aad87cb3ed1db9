#pragma once

// The C source of either writer with its header: a picture (its sizes from
// NAME_WIDTH, NAME_HEIGHT and NAME_ROW_BYTES or NAME_PLANE_BYTES, plain or
// compressed), a font (NAME_GLYPH_WIDTH and NAME_GLYPH_HEIGHT, or a
// proportional one's NAME_LINE_HEIGHT and metrics table) or a screen
// (screen_reader.h): the header says which.

#include "decode/decoded_levels.h"
#include "decode/text_reader.h"

/// The C source of either writer, with its header: a picture (as
/// decode_c_source) or a font, which is drawn as decode_font_text draws its
/// glyphs, with the cell its header gives (NAME_GLYPH_WIDTH x
/// NAME_GLYPH_HEIGHT); a proportional font (NAME_LINE_HEIGHT and a metrics
/// table NAME_glyphs) gets cells as wide as its widest glyph and a line high,
/// each glyph placed on the baseline by its metrics, the rest of the cell
/// level 3.
decoded_levels read_c_source(const text_reader& source, const text_reader& header, panel_format layout);
