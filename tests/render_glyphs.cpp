// Draws the built-in font as a PGM picture (16 glyphs a row, 4x enlarged),
// for looking at the glyphs as the display will show them:
//   render_glyphs > font.pgm
#include "font/glyph_table.h"

#include <cstdio>

int main()
{
    constexpr int per_row = 16, scale = 4, cell_w = 18, cell_h = 26;
    constexpr int rows = (kGlyphCount + per_row - 1) / per_row;
    constexpr int width = per_row * cell_w * scale, height = rows * cell_h * scale;
    std::printf("P5\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int glyph = y / scale / cell_h * per_row + x / scale / cell_w;
            const int row = y / scale % cell_h - 1, column = x / scale % cell_w - 1;
            int shade = 200;  // the gap between cells
            if (glyph < static_cast<int>(kGlyphCount) && row >= 0 && row < 24 && column >= 0 && column < 16) {
                const auto byte = glyph_table[static_cast<std::size_t>(glyph * 48 + column / 8 * 24 + row)];
                shade = (byte >> (7 - column % 8) & 1) != 0 ? 0 : 255;
            }
            std::putchar(shade);
        }
    }
}
