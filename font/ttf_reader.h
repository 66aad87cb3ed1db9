#pragma once

// Rendering the glyphs of a TrueType font (or an OpenType font with TrueType
// outlines) at a pixel height, through stb_truetype. stb_truetype reads the
// font without bounds checks, so every table it uses and every glyph it is
// asked to draw (with all its components) is checked against the file first.
//
// Coverage c (0..255) becomes the level (3 c + 127) / 255, rounding to the
// nearest of 0, 85, 170, 255; with sixteen levels (c x 15 + 127) / 255, the
// nearest of the shades 17 L. One-bit glyphs take ink where c >= 128: where
// that four-level value would be 2 or 3, i.e. at half coverage or more.
//
// The rendering uses float arithmetic only through IEEE single precision
// operations and floor/ceil, which the build keeps exact (SSE2, no
// contraction), so every platform gives the same bytes. Metrics are integer:
// the advance is round(advance units x height / (ascent - descent)).

#include "font/font_glyphs.h"

#include <cstdint>
#include <span>
#include <string>

/// Heights a font may be rendered at, in pixels (ascent to descent).
inline constexpr std::int32_t kMinPixelHeight = 1;
inline constexpr std::int32_t kMaxPixelHeight = 1024;

/// "malformed": the tables contradict the file; "unsupported": a valid font
/// of a kind not read (CFF outlines, a collection, no Unicode map);
/// "glyph_malformed" and "glyph_too_large" name `code_point`; "bad_size":
/// a height outside the range above; "too_large": more than kMaxFontPixels;
/// "too_complex": the outlines asked for have more points together than the
/// reader takes (16 Mi), `code_point` being where the count went over.
enum class ttf_error {
    none,
    malformed,
    unsupported,
    glyph_malformed,
    glyph_too_large,
    bad_size,
    too_large,
    too_complex
};

struct ttf_font {
    ttf_error error = ttf_error::none;
    std::uint32_t code_point = 0;
    /// One glyph per wanted code point, in that order. The box spans the
    /// line (ascent to descent, pen position to the widest advance) and
    /// every glyph.
    font_bitmaps font;
};

/// Renders the glyphs of `wanted` from `file` at `pixel_height`, with
/// `levels` 4 (anti-aliased, 0..3), 16 (anti-aliased, 0..15) or 2 (one bit:
/// levels 0 and 3). A code point
/// the font maps to no glyph is left not present.
ttf_font read_ttf(std::span<const std::uint8_t> file, std::span<const std::uint32_t> wanted,
                  std::int32_t pixel_height, int levels);

/// The German text for a refused font (empty for none).
std::string ttf_message(const ttf_font& font);
