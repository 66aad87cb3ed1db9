#pragma once

// The glyphs of a user's font file, whichever reader it takes: BDF, or
// TrueType (through stb_truetype, so this sits beside ttf_reader in the
// readers only s1dpack links).

#include "font/font_glyphs.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

/// Larger than any font a display takes; beyond it a file is refused
/// rather than read.
inline constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;

enum class font_file_kind { bdf, ttf };

/// How the glyphs are drawn: TrueType in `levels` (2 or 4) at `ttf_size`
/// pixels; at 4 bits a pixel BDF's ink (level 3) is widened to 15.
struct font_file_request {
    font_file_kind kind = font_file_kind::bdf;
    std::int32_t ttf_size = 0;
    unsigned levels = 4;
    unsigned bits_per_pixel = 2;
};

/// The glyphs of `wanted` from the font file `file`, or the reader's
/// message that refuses it.
std::variant<font_bitmaps, std::string> font_file_glyphs(std::span<const std::uint8_t> file,
                                                         const font_file_request& request,
                                                         const std::vector<std::uint32_t>& wanted);

/// font_file_glyphs at one bit a pixel, two levels: the CGRAM's.
std::variant<font_bitmaps, std::string> one_bit_font_glyphs(std::span<const std::uint8_t> file,
                                                            font_file_kind kind, std::int32_t ttf_size,
                                                            const std::vector<std::uint32_t>& wanted);
