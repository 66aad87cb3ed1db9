#include "font/font_cells.h"

#include "font/font_message.h"
#include "font/user_font_texts.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::size_t kStripColumns = 8;

std::size_t strip_count(std::int32_t width)
{
    return (static_cast<std::size_t>(width) + kStripColumns - 1) / kStripColumns;
}

// Appends `grid` (width x height levels, rows top first) in the strip
// layout at Bits bits a pixel.
template <unsigned Bits>
void put_strips_of(std::span<const std::uint8_t> grid, std::size_t width, std::size_t height,
                   std::vector<std::uint8_t>& out)
{
    constexpr std::size_t kPerByte = 8 / Bits;
    const std::size_t strips = (width + kStripColumns - 1) / kStripColumns;
    for (std::size_t s = 0; s < strips; ++s) {
        for (std::size_t row = 0; row < height; ++row) {
            for (std::size_t part = 0; part < Bits; ++part) {
                unsigned byte = 0;
                for (std::size_t k = 0; k < kPerByte; ++k) {
                    const std::size_t column = s * kStripColumns + part * kPerByte + k;
                    const unsigned level = column < width ? grid[row * width + column] : 0u;
                    // Ink 3 of the two levels of -l 2 is the one bit.
                    const unsigned value = Bits == 1 ? level / 3 : level;
                    byte = byte << Bits | value;  // leftmost pixel in the highest bits
                }
                out.push_back(static_cast<std::uint8_t>(byte));
            }
        }
    }
}

void put_strips(std::span<const std::uint8_t> grid, std::size_t width, std::size_t height,
                unsigned bits_per_pixel, std::vector<std::uint8_t>& out)
{
    switch (bits_per_pixel) {
        case 1:
            return put_strips_of<1>(grid, width, height, out);
        case 4:
            return put_strips_of<4>(grid, width, height, out);
        default:
            return put_strips_of<2>(grid, width, height, out);
    }
}

bool valid_side(std::int32_t side)
{
    return side >= 1 && side <= kMaxGlyphSide;
}

// Draws `glyph` into the cell grid; false when ink falls outside and
// clipping is off.
bool draw_in_cell(const glyph_bitmap& glyph, const font_box& box, std::int32_t width, std::int32_t height,
                  bool clip, std::vector<std::uint8_t>& grid)
{
    // Row 0 of the cell is the top row of the font's box.
    const std::int32_t top = box.y_offset + box.height - glyph.y_offset - glyph.height;
    const std::int32_t left = glyph.x_offset - box.x_offset;
    for (std::int32_t r = 0; r < glyph.height; ++r) {
        for (std::int32_t c = 0; c < glyph.width; ++c) {
            const std::uint8_t level = glyph.levels[static_cast<std::size_t>(r * glyph.width + c)];
            if (level == 0) continue;
            const std::int32_t row = top + r;
            const std::int32_t column = left + c;
            if (row < 0 || row >= height || column < 0 || column >= width) {
                if (clip) continue;
                return false;
            }
            grid[static_cast<std::size_t>(row * width + column)] = level;
        }
    }
    return true;
}

}  // namespace

std::size_t strip_bytes(std::int32_t width, std::int32_t height, unsigned bits_per_pixel)
{
    return strip_count(width) * bits_per_pixel * static_cast<std::size_t>(height);
}

void widen_to_sixteen_levels(font_bitmaps& font)
{
    for (glyph_bitmap& glyph : font.glyphs) {
        for (std::uint8_t& level : glyph.levels) level = static_cast<std::uint8_t>(level * 5);
    }
}

font_cells place_in_cells(const font_bitmaps& font, const cell_options& options)
{
    font_cells cells;
    cells.width = options.cell_width != 0 ? options.cell_width : font.box.width;
    cells.height = options.cell_height != 0 ? options.cell_height : font.box.height;
    cells.ascent = font.box.y_offset + font.box.height;
    if (!valid_side(cells.width) || !valid_side(cells.height)) {
        // A font that holds none of the characters asked for has an empty
        // box; the character it lacks is the reason to give, not the cell.
        const auto absent = std::find_if(font.glyphs.begin(), font.glyphs.end(),
                                         [](const glyph_bitmap& glyph) { return !glyph.present; });
        cells.error = absent != font.glyphs.end() && !options.missing_blank ? cell_error::missing
                                                                            : cell_error::bad_cell;
        if (cells.error == cell_error::missing) cells.code_point = absent->code_point;
        return cells;
    }
    cells.bits_per_pixel = options.bits_per_pixel;
    cells.glyph_bytes = strip_bytes(cells.width, cells.height, options.bits_per_pixel);
    const std::uint64_t cell_pixels =
        std::uint64_t{strip_count(cells.width)} * kStripColumns * static_cast<std::uint64_t>(cells.height);
    if (font.glyphs.size() * cell_pixels > kMaxFontPixels) {
        cells.error = cell_error::too_large;
        return cells;
    }
    cells.bytes.reserve(font.glyphs.size() * cells.glyph_bytes);
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(cells.width * cells.height));
    for (const glyph_bitmap& glyph : font.glyphs) {
        std::fill(grid.begin(), grid.end(), std::uint8_t{0});
        const bool fits =
            glyph.present && draw_in_cell(glyph, font.box, cells.width, cells.height, options.clip, grid);
        if (!fits && (glyph.present || !options.missing_blank)) {
            cells.error = glyph.present ? cell_error::does_not_fit : cell_error::missing;
            cells.code_point = glyph.code_point;
            cells.bytes.clear();
            return cells;
        }
        cells.code_points.push_back(glyph.code_point);
        put_strips(grid, static_cast<std::size_t>(cells.width), static_cast<std::size_t>(cells.height),
                   options.bits_per_pixel, cells.bytes);
    }
    return cells;
}

proportional_font pack_proportional(const font_bitmaps& font, const cell_options& options)
{
    proportional_font out;
    out.box = font.box;
    out.bits_per_pixel = options.bits_per_pixel;
    std::uint64_t pixels = 0;
    for (const glyph_bitmap& glyph : font.glyphs) {
        if (!glyph.present && !options.missing_blank) {
            out.error = cell_error::missing;
            out.code_point = glyph.code_point;
            return out;
        }
        pixels += strip_count(glyph.width) * kStripColumns * static_cast<std::uint64_t>(glyph.height);
    }
    if (pixels > kMaxFontPixels) {
        out.error = cell_error::too_large;
        return out;
    }
    for (const glyph_bitmap& glyph : font.glyphs) {
        glyph_metrics m;
        m.code_point = glyph.code_point;
        m.byte_offset = static_cast<std::uint32_t>(out.bytes.size());
        if (glyph.present) {
            m.width = glyph.width, m.height = glyph.height;
            m.x_offset = glyph.x_offset, m.y_offset = glyph.y_offset;
            m.advance = glyph.advance;
            put_strips(glyph.levels, static_cast<std::size_t>(glyph.width),
                       static_cast<std::size_t>(glyph.height), options.bits_per_pixel, out.bytes);
        } else {
            m.advance = font.box.width;
        }
        out.glyphs.push_back(m);
    }
    return out;
}

std::string cell_message(cell_error error, std::uint32_t code_point)
{
    namespace t = user_font_texts;
    switch (error) {
        case cell_error::none:
            return {};
        case cell_error::missing:
            return with_value(t::glyph_missing, code_point_name(code_point));
        case cell_error::does_not_fit:
            return with_value(t::glyph_does_not_fit, code_point_name(code_point));
        case cell_error::bad_cell:
            return std::string(t::bad_cell);
        case cell_error::too_large:
            return std::string(t::font_too_large);
    }
    return {};
}
