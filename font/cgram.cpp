#include "font/cgram.h"

#include "font/bdf_writer.h"

#include <cstddef>
#include <utility>

namespace {

// The built-in font's rows that hold ink, and where its baseline lies.
constexpr std::int32_t kInkTop = 6;
constexpr std::int32_t kInkRows = 16;
constexpr std::int32_t kRowsAboveBaseline = 13;  // rows 6..18 of the font

std::uint8_t level_at(const glyph_bitmap& glyph, std::int32_t row, std::int32_t column)
{
    return glyph.levels[static_cast<std::size_t>(row * glyph.width + column)];
}

glyph_bitmap halved(const glyph_bitmap& glyph, std::int32_t rows)
{
    const std::int32_t tall = kInkRows / rows;  // font rows a cell row covers: 1 or 2
    glyph_bitmap out{.code_point = glyph.code_point,
                     .present = true,
                     .width = kCgramGlyphWidth,
                     .height = rows,
                     .x_offset = 0,
                     .y_offset = -(rows - (kRowsAboveBaseline + tall - 1) / tall),
                     .advance = kCgramGlyphWidth,
                     .levels = std::vector<std::uint8_t>(static_cast<std::size_t>(kCgramGlyphWidth * rows))};
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < kCgramGlyphWidth; ++c) {
            int inked = 0;
            for (std::int32_t dy = 0; dy < tall; ++dy) {
                for (std::int32_t dx = 0; dx < 2; ++dx)
                    inked += level_at(glyph, kInkTop + r * tall + dy, 2 * c + dx) != 0 ? 1 : 0;
            }
            // At least half of the 2 or 4 font pixels.
            if (inked * 2 >= 2 * tall) out.levels[static_cast<std::size_t>(r * kCgramGlyphWidth + c)] = 3;
        }
    }
    return out;
}

}  // namespace

font_cells cgram_cells(const font_bitmaps& font, std::int32_t rows, bool clip, bool missing_blank)
{
    return place_in_cells(font, cell_options{kCgramGlyphWidth, rows, clip, missing_blank, 1});
}

font_bitmaps builtin_cgram_bitmaps(std::span<const std::uint32_t> code_points, std::int32_t rows)
{
    const font_bitmaps builtin = builtin_font_bitmaps();
    font_bitmaps font;
    const std::int32_t tall = kInkRows / rows;
    font.box = {kCgramGlyphWidth, rows, 0, -(rows - (kRowsAboveBaseline + tall - 1) / tall)};
    for (const std::uint32_t code_point : code_points) {
        const std::uint32_t first = builtin.glyphs.front().code_point;
        if (code_point < first || code_point - first >= builtin.glyphs.size()) {
            glyph_bitmap missing;
            missing.code_point = code_point;
            font.glyphs.push_back(std::move(missing));
            continue;
        }
        font.glyphs.push_back(halved(builtin.glyphs[code_point - first], rows));
    }
    return font;
}
