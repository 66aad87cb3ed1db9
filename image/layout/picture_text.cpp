/*
 * Draws a grid of levels as lines of text, walking the cells once in row order and looking up a
 * character for each.
 */
#include "image/layout/picture_text.h"

#include <cassert>
#include <cstddef>

std::string picture_text(std::span<const std::uint16_t> levels, std::uint32_t width, std::uint32_t height,
                         std::string_view line_prefix, unsigned level_count)
{
    assert(width <= kPictureTextMaxWidth);
    assert(levels.size() >= std::size_t{width} * height);
    std::string text;
    // Exactly the final size, so appending never reallocates: a 3-character prefix and 10 pixels
    // over 2 rows take 28.
    text.reserve((line_prefix.size() + width + 1) * height);
    const std::uint16_t* level = levels.data();
    for (std::uint32_t row = 0; row < height; ++row) {
        text += line_prefix;
        for (std::uint32_t x = 0; x < width; ++x, ++level) {
            text += level_count == 16 ? picture_char_of_sixteen(*level) : picture_char_of(*level);
        }
        text += '\n';
    }
    return text;
}
