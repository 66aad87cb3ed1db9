// The TrueType checks and stb_truetype's rendering on any bytes: a damaged
// font must be refused before stb_truetype reads out of bounds, and what is
// accepted must go through the cells and writers. The pixel height (1 to 48)
// and the levels (2 or 4) follow from the input size, as trailing bytes
// after the tables change nothing else.

#include "font/ttf_reader.h"
#include "fuzz/font_checks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint32_t> wanted = [] {
        std::vector<std::uint32_t> list;
        for (std::uint32_t c = 32; c <= 126; ++c) list.push_back(c);
        for (const std::uint32_t c : {0xC4u, 0xD6u, 0xDCu, 0xDFu, 0xE4u, 0xF6u, 0xFCu, 0x1F600u})
            list.push_back(c);
        return list;
    }();
    const auto pixel_height = static_cast<std::int32_t>(1 + size % 48);
    const int levels = size / 48 % 2 == 0 ? 4 : 2;
    const ttf_font font = read_ttf({data, size}, wanted, pixel_height, levels);
    if (font.error != ttf_error::none) return 0;
    font_checks::check_bitmaps(font.font, wanted);
    if (levels == 2) {
        for (const glyph_bitmap& g : font.font.glyphs) {
            for (const std::uint8_t level : g.levels) {
                if (level != 0 && level != 3) font_checks::fail("one-bit glyph with a gray level");
            }
        }
    }
    font_checks::write_all(font.font);
    return 0;
}
