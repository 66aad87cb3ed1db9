#include "controller/composition.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A screen row drawn as the panel shows it at one bit: '#' dark, '.' bright.
std::string drawn_row(const screen_levels& screen, std::uint32_t y)
{
    std::string row;
    for (std::uint32_t x = 0; x < screen.width; ++x) {
        const std::uint16_t level = screen.levels[y * screen.width + x];
        row += level == 0 ? '#' : level == 3 ? '.' : '?';
    }
    return row;
}

struct mix_case {
    unsigned layers;
    composition mix;
    const char* row;  // of L1 = 11001100, L2 = 10101010, L3 = 00000001
};

TEST(compose_layers, combines_one_bit_layers_by_each_method)
{
    const std::vector<std::uint8_t> l1 = {0b11001100}, l2 = {0b10101010}, l3 = {0b00000001};
    const packed_layer all[] = {{l1, 1}, {l2, 1}, {l3, 1}};
    // Worked out bit by bit from the rules: OR L1|L2|L3, XOR (L1^L2)|L3,
    // AND (L1&L2)|L3, priority-OR shows the union of still graphics layers.
    // A missing layer is a layer of clear bits: AND with it shows nothing.
    const mix_case cases[] = {
        {1, composition::or_mix, "##..##.."},  {1, composition::xor_mix, "##..##.."},
        {1, composition::and_mix, "........"}, {1, composition::priority_or, "##..##.."},
        {2, composition::or_mix, "###.###."},  {2, composition::xor_mix, ".##..##."},
        {2, composition::and_mix, "#...#..."}, {2, composition::priority_or, "###.###."},
        {3, composition::or_mix, "###.####"},  {3, composition::xor_mix, ".##..###"},
        {3, composition::and_mix, "#...#..#"}, {3, composition::priority_or, "###.####"},
    };
    for (const mix_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.layers) + " layers, MX " + std::to_string(static_cast<int>(c.mix)));
        const screen_levels screen = compose_layers(std::span(all, c.layers), 8, 1, 1, c.mix);
        EXPECT_EQ(screen.level_count, 4u);
        EXPECT_EQ(drawn_row(screen, 0), c.row);
    }
}

TEST(compose_layers, reads_rows_by_the_stride_and_shows_nothing_beyond_the_bytes)
{
    // Two rows of 12 pixels, 3 bytes apart; the second row's second byte is
    // missing, as is a layer that is off (empty).
    const std::vector<std::uint8_t> l1 = {0xF0, 0x30, 0xEE, 0x81};
    const packed_layer layers[] = {{l1, 3}, {}};
    const screen_levels screen = compose_layers(layers, 12, 2, 1, composition::xor_mix);
    EXPECT_EQ(drawn_row(screen, 0), "####......##");
    EXPECT_EQ(drawn_row(screen, 1), "#......#....");
}

TEST(compose_layers, shows_gray_codes_inverted_as_levels)
{
    // Two bits: codes 0, 1, 2, 3 in bits 7..6, 5..4, 3..2, 1..0 are levels 3..0.
    const std::vector<std::uint8_t> two = {0b00011011};
    const packed_layer two_layer[] = {{two, 1}};
    const screen_levels quarter = compose_layers(two_layer, 4, 1, 2, composition::or_mix);
    EXPECT_EQ(quarter.level_count, 4u);
    EXPECT_EQ(quarter.levels, (std::vector<std::uint16_t>{3, 2, 1, 0}));
    // Four bits: codes 0x0, 0xF, 0x8, 0xA, first in the high nibble, are
    // levels 15, 0, 7, 5; the fifth pixel lies beyond the bytes.
    const std::vector<std::uint8_t> four = {0x0F, 0x8A};
    const packed_layer four_layer[] = {{four, 2}};
    const screen_levels sixteen = compose_layers(four_layer, 5, 1, 4, composition::or_mix);
    EXPECT_EQ(sixteen.level_count, 16u);
    EXPECT_EQ(sixteen.levels, (std::vector<std::uint16_t>{15, 0, 7, 5, 15}));
}

}  // namespace
