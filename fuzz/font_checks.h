#pragma once

// What every font a reader accepts must satisfy, and the steps after the
// reader run on it: cells (clipped, so that any accepted font gets there),
// the proportional packing and every writer. A reader that hands on a glyph
// whose levels do not match its size, or a level above 3, is a finding.

#include "font/font_cells.h"
#include "font/font_glyphs.h"
#include "font/user_font_writer.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace font_checks {

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "font check: %s\n", what);
    std::abort();
}

inline void check_bitmaps(const font_bitmaps& font, std::span<const std::uint32_t> wanted)
{
    if (font.glyphs.size() != wanted.size()) fail("not one glyph per wanted code point");
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const glyph_bitmap& g = font.glyphs[i];
        if (g.code_point != wanted[i]) fail("glyphs out of order");
        if (!g.present) continue;
        if (g.width < 0 || g.height < 0 || g.width > kMaxGlyphSide || g.height > kMaxGlyphSide) {
            fail("glyph size beyond the limit");
        }
        if (std::abs(g.x_offset) > kMaxGlyphOffset || std::abs(g.y_offset) > kMaxGlyphOffset) {
            fail("glyph offset beyond the limit");
        }
        if (g.levels.size() != static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height)) {
            fail("levels do not match the glyph size");
        }
        for (const std::uint8_t level : g.levels) {
            if (level > 3) fail("level above 3");
        }
    }
}

inline void write_all(const font_bitmaps& font)
{
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    text_writer out(sink);
    const proportional_font packed = pack_proportional(font, {0, 0, false, true});
    if (packed.error == cell_error::none) {
        put_proportional_c_header(out, packed, "font");
        put_proportional_c_source(out, packed, "font", "font.h");
    } else if (packed.error != cell_error::too_large) {
        fail("proportional packing refused a glyph");
    }
    // Cells as large as a hostile box allows take a second to write, and
    // show nothing a smaller box does not.
    constexpr std::int64_t kLargestCheckedCell = 64 * 64;
    if (std::int64_t{font.box.width} * font.box.height <= kLargestCheckedCell) {
        const font_cells cells = place_in_cells(font, {0, 0, true, true});
        if (cells.error == cell_error::none) {
            if (cells.bytes.size() != cells.code_points.size() * cells.glyph_bytes) fail("cell bytes");
            if (cells.glyph_bytes != strip_bytes(cells.width, cells.height)) fail("cell size");
            put_cells_array(out, cells);
            put_cells_c_header(out, cells, "font");
            put_cells_c_source(out, cells, "font", "font.h");
        } else if (cells.error != cell_error::bad_cell && cells.error != cell_error::too_large) {
            fail("clipped cells refused a glyph");
        }
    }
    (void)out.finish();
}

}  // namespace font_checks
