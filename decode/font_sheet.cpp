// Font sheets: glyph strips drawn into a grid of cells.

#include "decode/font_sheet.h"

#include "decode/written_bytes.h"
#include "font/font_cells.h"
#include "font/font_glyphs.h"
#include "image/picture/picture.h"
#include "image/steps/dither.h"

namespace {

// The gaps' level, which no glyph pixel has.
constexpr std::uint8_t kFontGridGapLevel = 2;

// Glyph bytes in the strip layout of font_cells.h at `bits` bits a pixel:
// the value of pixel (column, row); ink is the largest.
unsigned glyph_value(const std::uint8_t* glyph, std::uint32_t glyph_height, std::size_t column,
                     std::size_t row, unsigned bits)
{
    const std::size_t strip_size = std::size_t{glyph_height} * bits;
    return code_at(glyph + column / 8 * strip_size + row * bits, column % 8, bits);
}

// The sheet's level of a glyph pixel of `value` at `bits` bits a pixel: ink
// dark, the background bright.
unsigned sheet_level_of(unsigned value, unsigned bits)
{
    return level_of_value(largest_value(bits) - value, bits);
}

// The levels of the gap and the blank around a glyph, kept at `kept_bits`:
// the same grays (170 and 255) at two bits and at four.
unsigned gap_level(unsigned kept_bits)
{
    return kept_bits == 4 ? shade_of_level(kFontGridGapLevel) / 17 : kFontGridGapLevel;
}

struct sheet_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

sheet_size sheet_of(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height)
{
    const std::uint64_t rows = (glyph_count + kFontGridColumns - 1) / kFontGridColumns;
    const std::uint64_t width = std::uint64_t{kFontGridColumns} * (cell_width + kFontGridGap) - kFontGridGap;
    const std::uint64_t height = rows * (cell_height + kFontGridGap) - kFontGridGap;
    if (!within_size_limit(width, height)) return {};
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

}  // namespace

unsigned blank_level(unsigned kept_bits)
{
    return largest_value(kept_bits);
}

bool sheet_fits(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height)
{
    return glyph_count <= kMaxFontGlyphs && sheet_of(glyph_count, cell_width, cell_height).width != 0;
}

decoded_levels empty_sheet(std::size_t glyph_count, std::uint32_t cell_width, std::uint32_t cell_height,
                           unsigned bits_per_pixel)
{
    const sheet_size size = sheet_of(glyph_count, cell_width, cell_height);
    decoded_levels sheet;
    sheet.width = size.width;
    sheet.height = size.height;
    sheet.bits = kept_bits_of(bits_per_pixel);
    // Every pixel of a byte in the gap's level.
    const unsigned gap = gap_level(sheet.bits);
    const auto gap_byte = static_cast<std::uint8_t>(sheet.bits == 4 ? gap * 0x11u : gap * 0x55u);
    sheet.packed.assign(packed_bytes_of(size.width, sheet.bits) * size.height, gap_byte);
    return sheet;
}

void draw_glyph(decoded_levels& sheet, std::size_t index, std::uint32_t cell_width, std::uint32_t cell_height,
                const std::uint8_t* glyph, std::uint32_t glyph_width, std::uint32_t glyph_height,
                std::int64_t left, std::int64_t top, unsigned bits_per_pixel)
{
    const std::size_t cell_left = index % kFontGridColumns * (cell_width + kFontGridGap);
    const std::size_t cell_top = index / kFontGridColumns * (cell_height + kFontGridGap);
    for (std::uint32_t row = 0; row < glyph_height; ++row) {
        const std::int64_t y = top + row;
        if (y < 0 || y >= cell_height) continue;  // a glyph reaching out of its line
        for (std::uint32_t column = 0; column < glyph_width; ++column) {
            const std::int64_t x = left + column;
            if (x < 0 || x >= cell_width) continue;
            set_level(sheet, cell_left + static_cast<std::size_t>(x), cell_top + static_cast<std::size_t>(y),
                      sheet_level_of(glyph_value(glyph, glyph_height, column, row, bits_per_pixel),
                                     bits_per_pixel));
        }
    }
}

decoded_levels cell_sheet(const std::vector<std::uint8_t>& bytes, std::size_t glyph_count,
                          std::uint32_t glyph_width, std::uint32_t glyph_height, unsigned bits_per_pixel)
{
    decoded_levels sheet = empty_sheet(glyph_count, glyph_width, glyph_height, bits_per_pixel);
    const std::size_t glyph_bytes = strip_bytes(static_cast<std::int32_t>(glyph_width),
                                                static_cast<std::int32_t>(glyph_height), bits_per_pixel);
    for (std::size_t glyph = 0; glyph < glyph_count; ++glyph) {
        draw_glyph(sheet, glyph, glyph_width, glyph_height, bytes.data() + glyph * glyph_bytes, glyph_width,
                   glyph_height, 0, 0, bits_per_pixel);
    }
    return sheet;
}

bool glyph_side_allowed(std::uint64_t side)
{
    return side >= 1 && side <= static_cast<std::uint64_t>(kMaxGlyphSide);
}
