/*
 * Checks that peek_png_size finds width and height in the first bytes of a PNG file, and gives no
 * value for a short or wrong start.
 */
#include "image/formats/png_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

TEST(peek_png_size, reads_the_size_of_ihdr_big_endian)
{
    const std::vector<std::uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                            'I',  'H', 'D', 'R', 0,    0,    1,    2,    0, 1, 0, 0};
    const std::optional<png_size> size = peek_png_size(head);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 258u);
    EXPECT_EQ(size->height, 65536u);
    // The height ends at byte 8 + 4 + 4 + 8 = 24, so 23 bytes lack its last one.
    EXPECT_FALSE(peek_png_size(std::span(head).first(23)));
    std::vector<std::uint8_t> not_png = head;
    not_png[1] = 'p';
    EXPECT_FALSE(peek_png_size(not_png));
}

}  // namespace
