#pragma once

// The glyphs a font reader hands on, before they are placed in cells: each
// one a small picture of gray levels with the metrics that place it on the
// baseline. Coordinates are pixels with y pointing up from the baseline and
// x to the right from the pen position, as in BDF.

#include <cstdint>
#include <vector>

/// Widest and tallest glyph, font bounding box or cell a font may have. A
/// display of this controller is at most a few hundred pixels each way.
inline constexpr std::int32_t kMaxGlyphSide = 1024;

/// Farthest a glyph or bounding box may lie from the pen position.
inline constexpr std::int32_t kMaxGlyphOffset = 4096;

/// Most level cells (one byte each) all glyphs of one font may hold together:
/// 64 Mi, far beyond any font, small enough for a 32-bit process.
inline constexpr std::uint64_t kMaxFontPixels = std::uint64_t{1} << 26;

/// One glyph: `width` x `height` levels 0..3 (3 = ink; 0..15, 15 = ink, for a
/// TrueType font rendered in sixteen levels), rows top first, its
/// lower left corner at (x_offset, y_offset) from the pen position.
struct glyph_bitmap {
    std::uint32_t code_point = 0;
    bool present = false;  ///< false when the font has no glyph for it
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
    std::int32_t advance = 0;  ///< pen movement to the next glyph
    std::vector<std::uint8_t> levels;
};

/// The box, in the same coordinates, that holds every glyph of the font.
struct font_box {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};

/// The glyphs of the requested characters, in the order they were asked for.
struct font_bitmaps {
    font_box box;
    std::vector<glyph_bitmap> glyphs;
};
