#include "font/bdf_writer.h"

#include "font/glyph_table.h"

#include <cstdio>

namespace {

// Rows 19 to 23 of a built-in glyph lie below the baseline.
constexpr std::int32_t kBuiltinDescent = 5;

std::string line(const char* format, auto... values)
{
    char text[96];
    const int length = std::snprintf(text, sizeof text, format, values...);
    return std::string(text, static_cast<std::size_t>(length));
}

// Glyph names as Adobe's glyph list forms them for any code point.
std::string glyph_name(std::uint32_t code_point)
{
    return code_point <= 0xFFFF ? line("uni%04X", code_point) : line("u%05X", code_point);
}

// One BITMAP row: bit 7 of the first byte is the leftmost pixel, and the
// bits past the glyph's width stay clear.
std::string bitmap_row(const glyph_bitmap& glyph, std::int32_t row)
{
    std::string hex;
    const auto width = static_cast<std::size_t>(glyph.width);
    const std::size_t start = static_cast<std::size_t>(row) * width;
    for (std::size_t byte_start = 0; byte_start < width; byte_start += 8) {
        unsigned byte = 0;
        for (std::size_t bit = 0; bit < 8 && byte_start + bit < width; ++bit) {
            if (glyph.levels[start + byte_start + bit] >= 2) byte |= 0x80u >> bit;
        }
        hex += line("%02X", byte);
    }
    return hex + "\n";
}

std::string glyph_text(const glyph_bitmap& glyph, std::int32_t pixel_size)
{
    // SWIDTH in thousandths of the point size; at 72 dpi a point is a pixel.
    const long swidth = pixel_size > 0 ? (glyph.advance * 1000L + pixel_size / 2) / pixel_size : 0;
    std::string text = "STARTCHAR " + glyph_name(glyph.code_point) + "\n";
    text += line("ENCODING %u\n", static_cast<unsigned>(glyph.code_point));
    text += line("SWIDTH %ld 0\nDWIDTH %d 0\n", swidth, static_cast<int>(glyph.advance));
    text += line("BBX %d %d %d %d\nBITMAP\n", static_cast<int>(glyph.width), static_cast<int>(glyph.height),
                 static_cast<int>(glyph.x_offset), static_cast<int>(glyph.y_offset));
    for (std::int32_t row = 0; row < glyph.height; ++row) text += bitmap_row(glyph, row);
    return text + "ENDCHAR\n";
}

}  // namespace

std::string bdf_text(const font_bitmaps& font, std::string_view name)
{
    long count = 0;
    long advances = 0;
    bool one_advance = true;  // every glyph as wide as the box: a character cell font
    for (const glyph_bitmap& glyph : font.glyphs) {
        if (!glyph.present) continue;
        ++count;
        advances += glyph.advance;
        one_advance = one_advance && glyph.advance == font.box.width;
    }
    const font_box& box = font.box;
    const std::string family(name);
    // The XLFD name: pixel size, point size in tenths at 72 dpi, spacing and
    // the mean advance in tenths of a pixel.
    const long average_width = count == 0 ? 0 : (advances * 10 + count / 2) / count;
    std::string text = "STARTFONT 2.1\n";
    text += "FONT -s1dpack-" + family + "-Medium-R-Normal--" +
            line("%d-%d-72-72-%c-%ld-ISO10646-1\n", static_cast<int>(box.height),
                 static_cast<int>(box.height * 10), one_advance ? 'C' : 'P', average_width);
    text += line("SIZE %d 72 72\n", static_cast<int>(box.height));
    text += line("FONTBOUNDINGBOX %d %d %d %d\n", static_cast<int>(box.width), static_cast<int>(box.height),
                 static_cast<int>(box.x_offset), static_cast<int>(box.y_offset));
    text += "STARTPROPERTIES 3\n";
    text += "FAMILY_NAME \"" + family + "\"\n";
    text += line("FONT_ASCENT %d\nFONT_DESCENT %d\n", static_cast<int>(box.height + box.y_offset),
                 static_cast<int>(-box.y_offset));
    text += "ENDPROPERTIES\n";
    text += line("CHARS %ld\n", count);
    for (const glyph_bitmap& glyph : font.glyphs) {
        if (glyph.present) text += glyph_text(glyph, box.height);
    }
    return text + "ENDFONT\n";
}

font_bitmaps builtin_font_bitmaps()
{
    constexpr auto width = static_cast<std::int32_t>(kGlyphWidth);
    constexpr auto height = static_cast<std::int32_t>(kGlyphHeight);
    font_bitmaps font;
    font.box = {width, height, 0, -kBuiltinDescent};
    for (std::size_t g = 0; g < kGlyphCount; ++g) {
        glyph_bitmap glyph{
            .code_point = static_cast<std::uint32_t>(kFirstGlyph) + static_cast<std::uint32_t>(g),
            .present = true,
            .width = width,
            .height = height,
            .x_offset = 0,
            .y_offset = -kBuiltinDescent,
            .advance = width,
            .levels = std::vector<std::uint8_t>(kGlyphWidth * kGlyphHeight)};
        // Two strips of 8 columns, 24 bytes each, bit 7 the leftmost column.
        for (std::size_t row = 0; row < kGlyphHeight; ++row) {
            for (std::size_t column = 0; column < kGlyphWidth; ++column) {
                const std::uint8_t byte = glyph_table[g * kGlyphBytes + column / 8 * kGlyphHeight + row];
                const bool ink = (byte >> (7 - column % 8) & 1) != 0;
                glyph.levels[row * kGlyphWidth + column] = ink ? 3 : 0;
            }
        }
        font.glyphs.push_back(std::move(glyph));
    }
    return font;
}
