// The BDF reader on any bytes: it must refuse or hand on glyphs that match
// their sizes, and the cells and writers must take whatever it accepts.
// The wanted characters are the default set and the umlauts, as a user asks.

#include "font/bdf_reader.h"
#include "fuzz/font_checks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint32_t> wanted = [] {
        std::vector<std::uint32_t> list;
        for (std::uint32_t c = 32; c <= 126; ++c) list.push_back(c);
        for (const std::uint32_t c : {0xC4u, 0xD6u, 0xDCu, 0xDFu, 0xE4u, 0xF6u, 0xFCu, 0x10FFFFu})
            list.push_back(c);
        return list;
    }();
    const bdf_font font = read_bdf({data, size}, wanted);
    if (font.error != bdf_error::none) {
        if (!font.font.glyphs.empty()) font_checks::fail("refused font keeps glyphs");
        return 0;
    }
    font_checks::check_bitmaps(font.font, wanted);
    font_checks::write_all(font.font);
    return 0;
}
