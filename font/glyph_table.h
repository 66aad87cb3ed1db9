#pragma once

// The built-in font: 91 glyphs of 16 x 24 pixels at one bit per pixel, for the
// characters space (0x20) to 'z' (0x7A) in code order.
//
// Glyph g occupies bytes 48 g to 48 g + 47, stored as two vertical strips:
//   bytes  0..23  columns 0..7  of rows 0..23 (top row first)
//   bytes 24..47  columns 8..15 of rows 0..23
// Within a byte bit 7 is the leftmost column. A set bit is ink.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kGlyphCount = 91;
inline constexpr char kFirstGlyph = ' ';
inline constexpr std::size_t kGlyphWidth = 16;
inline constexpr std::size_t kGlyphHeight = 24;
inline constexpr std::size_t kGlyphBytes = kGlyphWidth / 8 * kGlyphHeight;
inline constexpr std::size_t kGlyphTableSize = kGlyphCount * kGlyphBytes;

extern const std::array<std::uint8_t, kGlyphTableSize> glyph_table;
