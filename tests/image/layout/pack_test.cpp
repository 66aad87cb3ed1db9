#include "image/layout/pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include "tests/test_support.h"

namespace {

TEST(packed_row_bytes, rounds_the_bits_of_a_row_up_to_bytes)
{
    struct {
        std::uint32_t width;
        unsigned bits;
        std::uint32_t bytes;
    } const cases[] = {
        {0, 1, 0},
        {1, 1, 1},
        {8, 1, 1},
        {9, 1, 2},
        {5, 2, 2},
        {8, 2, 2},
        {3, 4, 2},
        {4, 4, 2},
        {65535, 1, 8192},
        {65535, 2, 16384},
        {65535, 4, 32768},
        // 2^32 - 1 pixels of 4 bits are 2^31 - 0.125 bytes, past 32 bits
        // before the division.
        {0xFFFFFFFF, 4, 0x80000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packed_row_bytes(c.width, c.bits), c.bytes)
            << c.width << " pixels of " << c.bits << " bits";
}

TEST(pack_row, puts_pixel_0_in_the_high_bits_and_fills_the_last_byte)
{
    struct {
        const char* comment;
        unsigned bits;
        std::vector<std::uint16_t> values;
        unsigned fill;
        std::vector<std::uint8_t> packed;
    } const cases[] = {
        {"1 bit: 10110010, then 111 and five fill bits",
         1,
         {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1},
         0,
         {0xB2, 0xE0}},
        {"1 bit: 010 and five set fill bits", 1, {0, 1, 0}, 1, {0x5F}},
        {"2 bits: 00 01 10 11, then 11 10 and two fill levels 3", 2, {0, 1, 2, 3, 3, 2}, 3, {0x1B, 0xEF}},
        {"2 bits: one pixel, three fill pixels 00", 2, {2}, 0, {0x80}},
        {"4 bits: two nibbles a byte, the last one filled", 4, {0x1, 0xA, 0xF}, 0, {0x1A, 0xF0}},
        {"4 bits: one pixel and a fill nibble", 4, {0x7}, 0xC, {0x7C}},
        {"4 bits: no pixel over", 4, {0x0, 0xF}, 0x5, {0x0F}},
        {"no pixels, no bytes", 2, {}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        // One byte more than the row takes, which must stay as it was.
        std::vector<std::uint8_t> out(c.packed.size() + 1, 0x5A);
        pack_row(c.values, c.bits, c.fill, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), c.packed);
        EXPECT_EQ(out.back(), 0x5A);
    }
}

TEST(pack_rows_in_place, packs_each_row_to_the_front_and_leaves_the_rest)
{
    struct {
        const char* comment;
        unsigned bits;
        std::uint32_t width, height;
        unsigned fill;
        std::vector<std::uint16_t> cells;
        std::vector<std::uint16_t> after;
    } const cases[] = {
        {"1 bit, two rows of 9: each row starts a byte",
         1,
         9,
         2,
         0,
         {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0},
         {0x81, 0x80, 0x7F, 0x00, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0}},
        {"4 bits, two rows of 3", 4, 3, 2, 0, {1, 2, 3, 4, 5, 6}, {0x12, 0x30, 0x45, 0x60, 5, 6}},
        {"2 bits, three rows of 5 filled with level 3",
         2,
         5,
         3,
         3,
         {0, 1, 2, 3, 0, 3, 3, 3, 3, 1, 2, 2, 2, 2, 2},
         {0x1B, 0x3F, 0xFF, 0x7F, 0xAA, 0xBF, 3, 3, 3, 1, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint16_t> cells = c.cells;
        pack_rows_in_place(cells, c.width, c.height, c.bits, c.fill);
        EXPECT_EQ(cells, c.after);
    }
}

// --- packing ----------------------------------------------------------------------

TEST(pack_two_bits, packs_rows_with_their_tail_bytes)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        std::vector<std::uint16_t> packed;
    } const cases[] = {
        {"all bright", 8, 1, {3, 3, 3, 3, 3, 3, 3, 3}, {255, 255}},
        {"leftmost pixel in the high bits", 4, 1, {0, 1, 2, 3}, {0x1B}},
        {"tail filled with bright pixels", 6, 1, {0, 0, 0, 0, 0, 0}, {0, 0x0F}},
        {"width 2", 2, 2, {1, 2, 3, 0}, {0x6F, 0xCF}},
        {"rows follow each other", 6, 2, {3, 3, 0, 0, 1, 3, 1, 2, 0, 0, 3, 0}, {240, 127, 96, 207}},
        {"width 0", 0, 3, {}, {}},
        {"one pixel over, three fill pixels", 1, 2, {2, 0}, {0xBF, 0x3F}},
        {"three pixels over, one fill pixel", 3, 1, {0, 1, 2}, {0x1B}},
        {"width 5", 5, 1, {3, 3, 3, 3, 0}, {0xFF, 0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint16_t> cells = c.levels;
        pack_rows_in_place(cells, c.width, c.height, kLevelBits, kFillLevel);
        cells.resize(c.packed.size());
        EXPECT_EQ(cells, c.packed);
        EXPECT_EQ(packed_row_bytes(c.width, kLevelBits) * c.height, c.packed.size());
    }
}

TEST(pack_two_bits, accepts_widths_leaving_zero_or_two_pixels)
{
    for (std::uint32_t width = 0; width < 12; ++width) {
        EXPECT_EQ(packable_width(width), width % 2 == 0) << width;
    }
    EXPECT_TRUE(packable_width(65534));
    EXPECT_FALSE(packable_width(65535));
}

}  // namespace
