#include "image/layout/layouts.h"
#include "tests/test_support.h"

#include <vector>

namespace {

// --- layouts -----------------------------------------------------------------------

TEST(layouts, output_values_with_and_without_inversion)
{
    struct {
        unsigned level;
        bool invert;
        unsigned value;
    } const cases[] = {{0, false, 0}, {3, false, 3}, {1, false, 1}, {0, true, 3}, {1, true, 2}, {3, true, 0}};
    for (const auto& c : cases) EXPECT_EQ(output_value(c.level, c.invert), c.value) << c.level << c.invert;
}

TEST(layouts, packs_rows_of_any_width)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        bool invert;
        std::vector<std::uint8_t> packed;
    } const cases[] = {
        {"width 5: last byte filled with level 3",
         5,
         2,
         {0, 1, 2, 3, 0, 3, 3, 3, 3, 1},
         false,
         {0x1B, 0x3F, 0xFF, 0x7F}},
        {"width 5 inverted: the fill becomes 0 bits",
         5,
         2,
         {0, 1, 2, 3, 0, 3, 3, 3, 3, 1},
         true,
         {0xE4, 0xC0, 0x00, 0x80}},
        {"width 1", 1, 2, {2, 0}, false, {0xBF, 0x3F}},
        {"width 3 inverted", 3, 1, {0, 0, 0}, true, {0xFC}},
        {"width 6 as the menu packs it", 6, 1, {3, 3, 0, 0, 1, 3}, false, {240, 127}},
        {"width 0", 0, 3, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(packed_layout(c.levels, c.width, c.height, c.invert), c.packed);
        EXPECT_EQ(std::size_t{packed_row_bytes(c.width, kLevelBits)} * c.height, c.packed.size());
    }
}

TEST(layouts, splits_output_values_into_two_planes)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        bool invert;
        std::vector<std::uint8_t> plane1, plane0;
    } const cases[] = {
        {"width 10: rows padded with 0 bits",
         10,
         2,
         {0, 1, 2, 3, 0, 1, 2, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         false,
         {0x33, 0x80, 0xFF, 0xC0},
         {0x55, 0x80, 0xFF, 0xC0}},
        {"width 10 inverted: padding still 0 bits",
         10,
         2,
         {0, 1, 2, 3, 0, 1, 2, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         true,
         {0xCC, 0x40, 0x00, 0x00},
         {0xAA, 0x40, 0x00, 0x00}},
        {"width 8, one byte a row", 8, 1, {2, 2, 2, 2, 1, 1, 1, 1}, false, {0xF0}, {0x0F}},
        {"width 1", 1, 3, {1, 2, 3}, false, {0x00, 0x80, 0x80}, {0x80, 0x00, 0x80}},
        {"height 0", 7, 0, {}, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const bit_planes planes = planes_layout(c.levels, c.width, c.height, c.invert);
        EXPECT_EQ(planes.plane1, c.plane1);
        EXPECT_EQ(planes.plane0, c.plane0);
        EXPECT_EQ(std::size_t{plane_row_bytes(c.width)} * c.height, c.plane1.size());
    }
}
}  // namespace
