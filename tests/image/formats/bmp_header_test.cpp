#include "image/formats/bmp_header.h"
#include "tests/bmp_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& file)
{
    return {file.begin(), file.end()};
}

std::vector<std::uint8_t> bmp(const bmp_fields& fields)
{
    return bytes_of(make_bmp(fields));
}

const std::vector<std::vector<rgb>> kRows = plain_rows(3, 2, {1, 2, 3});

TEST(peek_bmp_header, reads_the_fields_of_either_layout)
{
    struct {
        const char* comment;
        bmp_fields file;
        std::uint32_t pixel_offset, info_size, width, height;
        bool top_down, valid;
        std::uint32_t bit_count, compression, colours_used;
    } const cases[] = {
        {"info header, bottom-up", {.rows = kRows}, 54, 40, 3, 2, false, true, 24, 0, 0},
        {"negative height: top-down", {.rows = kRows, .top_down = true}, 54, 40, 3, 2, true, true, 24, 0, 0},
        {"V5 header, RLE8 with 16 colours",
         {.rows = kRows,
          .off_bits = 1000,
          .bit_count = 8,
          .compression = 1,
          .header_size = 124,
          .colours_used = 16},
         1000,
         124,
         3,
         2,
         false,
         true,
         8,
         1,
         16},
        {"core header: 16-bit sizes, no compression, no colour count",
         {.rows = kRows,
          .width = 0x1234,
          .height = 0x0102,
          .off_bits = 77,
          .bit_count = 4,
          .header_size = 12},
         77,
         12,
         0x1234,
         0x0102,
         false,
         true,
         4,
         0,
         0},
        {"negative width", {.rows = kRows, .width = -1}, 54, 40, 0, 0, false, false, 24, 0, 0},
        {"height -2^31",
         {.rows = kRows, .height = std::int64_t{INT32_MIN}},
         54,
         40,
         0,
         0,
         false,
         false,
         24,
         0,
         0},
        {"height -2^31 + 1",
         {.rows = kRows, .height = std::int64_t{INT32_MIN} + 1},
         54,
         40,
         3,
         0x7FFFFFFF,
         true,
         true,
         24,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const std::optional<bmp_header_fields> fields = peek_bmp_header(bmp(c.file));
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->pixel_offset, c.pixel_offset);
        EXPECT_EQ(fields->info_size, c.info_size);
        EXPECT_EQ(fields->size.width, c.width);
        EXPECT_EQ(fields->size.height, c.height);
        EXPECT_EQ(fields->size.top_down, c.top_down);
        EXPECT_EQ(fields->size.valid, c.valid);
        EXPECT_EQ(fields->bit_count, c.bit_count);
        EXPECT_EQ(fields->compression, c.compression);
        EXPECT_EQ(fields->colours_used, c.colours_used);
    }
}

TEST(peek_bmp_header, needs_the_bytes_of_the_fields_it_reads)
{
    struct {
        const char* comment;
        std::uint32_t header_size;
        std::size_t cut_to;
        bool size, header;
    } const cases[] = {
        {"info header up to the height", 40, 26, true, false},
        {"info header up to the compression", 40, 34, true, true},
        {"info header cut in its compression", 40, 33, true, false},
        {"core header up to its bit count", 12, 26, true, true},
        {"core header cut in its height", 12, 25, false, false},
        {"no more than the size of the info header", 40, 18, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const std::vector<std::uint8_t> file =
            bmp({.rows = kRows, .cut_to = c.cut_to, .header_size = c.header_size});
        ASSERT_EQ(file.size(), c.cut_to);
        EXPECT_EQ(peek_bmp_size(file).has_value(), c.size);
        EXPECT_EQ(peek_bmp_header(file).has_value(), c.header);
        EXPECT_EQ(peek_bmp_info_size(file), std::optional<std::uint32_t>(c.header_size));
    }
    EXPECT_EQ(peek_bmp_info_size(std::vector<std::uint8_t>(17, 0)), std::nullopt);
}

TEST(peek_bmp_info_header, reads_the_info_layout_whatever_the_header_says)
{
    // A core header of 0x0102 x 3 pixels: bytes 18..21 are 02 01 03 00, the
    // info header's s32 width 0x00030102; its bit count at 28 lies in the
    // pixels, as does the compression at 30.
    const std::vector<std::uint8_t> file = bmp(
        {.rows = kRows, .width = 0x0102, .height = 3, .header_size = 12, .pixels = std::string(16, '\0')});
    const std::optional<bmp_header_fields> fields = peek_bmp_info_header(file);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->info_size, 12u);
    EXPECT_EQ(fields->size.width, 0x00030102u);
    EXPECT_EQ(fields->bit_count, 0u);
    EXPECT_EQ(peek_bmp_header(file)->size.width, 0x0102u);
}

TEST(peek_bmp_masks, reads_the_masks_from_byte_54)
{
    const std::vector<std::uint8_t> file = bmp(
        {.rows = kRows, .bit_count = 16, .compression = 3, .cut_to = 66, .masks = {0xF800, 0x07E0, 0x001F}});
    const std::optional<bmp_masks> masks = peek_bmp_masks(file, 3);
    ASSERT_TRUE(masks);
    EXPECT_EQ(masks->masks, (std::array<std::uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0}));
    EXPECT_EQ(masks->end, 66u);
    EXPECT_FALSE(peek_bmp_masks(file, 4));  // the alpha mask would end at 70
    EXPECT_FALSE(peek_bmp_masks(std::span(file).first(65), 3));
}

TEST(bmp_header, knows_the_signature_and_the_sizes_of_info_headers)
{
    const std::uint8_t bm[] = {'B', 'M'}, ba[] = {'B', 'A'}, b[] = {'B'};
    EXPECT_TRUE(has_bmp_signature(bm));
    EXPECT_FALSE(has_bmp_signature(ba));
    EXPECT_FALSE(has_bmp_signature(b));
    struct {
        std::uint32_t size;
        bool known, windows;
    } const cases[] = {
        {12, true, false},  {40, true, true},   {52, true, true},    {56, true, true},
        {64, true, false},  {108, true, true},  {124, true, true},   {0, false, false},
        {16, false, false}, {41, false, false}, {128, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_known_bmp_header(c.size), c.known) << c.size;
        EXPECT_EQ(is_windows_info_header(c.size), c.windows) << c.size;
    }
}

}  // namespace
