/*
 * Enlarges levels into a gray picture, each cell becoming a square of its shade. A size check
 * comes first, as the sizes of the result are 32-bit products.
 */
#include "image/layout/preview.h"

#include "image/picture/picture.h"
#include "image/steps/dither.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

bool preview_fits(std::uint32_t width, std::uint32_t height, unsigned scale)
{
    // Multiplied in 64 bits, so a large product cannot wrap round and pass: 300000000 x 16 is
    // beyond 32 bits.
    return scale >= 1 && scale <= kMaxPreviewScale &&
           within_size_limit(std::uint64_t{width} * scale, std::uint64_t{height} * scale);
}

gray_picture preview_of(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                        unsigned scale, unsigned level_count)
{
    assert(preview_fits(width, height, scale));
    assert(levels.size() >= std::size_t{width} * height);
    gray_picture preview{width * scale, height * scale, {}};
    const std::size_t out_width = preview.width;
    preview.gray.resize(out_width * preview.height);
    std::uint8_t* out = preview.gray.data();
    // The high bits of a cell are no level (the menu's cells keep work there).
    const unsigned mask = level_count == kSixteenLevels ? 15u : 3u;
    for (std::uint32_t row = 0; row < height; ++row) {
        // One enlarged row, then its copies below it.
        const std::uint16_t* level = levels.data() + std::size_t{row} * width;
        std::uint8_t* first = out;
        for (std::uint32_t x = 0; x < width; ++x) {
            // At scale 3, levels 0 and 3 give 0 0 0 255 255 255.
            out = std::fill_n(out, scale,
                              static_cast<std::uint8_t>(shade_of_level_in(level[x] & mask, level_count)));
        }
        // Counts from 1 because the first row is already written; scale 1 copies nothing.
        for (unsigned copy = 1; copy < scale; ++copy) out = std::copy_n(first, out_width, out);
    }
    return preview;
}
