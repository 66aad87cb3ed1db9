/*
 * Pins the luminance thresholds of the three level choices in two ways: through level_of at the
 * values on both sides of a threshold, and through quantise_levels on cells that y_of makes from
 * the 256 neutral grays.
 */
#include "image/steps/quantise_levels.h"
#include "tests/image/image_fixtures.h"

#include <vector>

namespace {

// --- gray levels ------------------------------------------------------------------

TEST(level_of, every_threshold_of_every_choice)
{
    struct {
        unsigned choice, y, level;
    } const cases[] = {
        {0, 0, 0}, {0, 254, 0}, {0, 255, 3},                            //
        {1, 0, 0}, {1, 126, 0}, {1, 127, 1}, {1, 254, 1}, {1, 255, 3},  //
        {2, 0, 0}, {2, 63, 0},  {2, 64, 1},  {2, 127, 1}, {2, 128, 2}, {2, 191, 2}, {2, 192, 3}, {2, 255, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(level_of(c.y, c.choice), c.level) << c.choice << ": " << c.y;
    // Choice 1 yields levels 0, 1 and 3; the table samples a few luminances, this covers the rest.
    for (unsigned y = 0; y < 256; ++y) EXPECT_NE(level_of(y, 1), 2u) << y;
}

TEST(quantise_levels, puts_neutral_grays_where_their_luminance_falls)
{
    struct {
        unsigned choice;
        // Grays, not luminances: gray 128 reaches level 1 at choice 1 but not level 2 at choice 2,
        // so its luminance is 127.
        int first_gray_of_level[4];  // -1: level not produced
    } const cases[] = {
        {0, {0, -1, -1, 255}},
        {1, {0, 128, -1, 255}},
        {2, {0, 65, 129, 192}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> cells;
        for (int v = 0; v < 256; ++v) {
            const auto byte = static_cast<std::uint8_t>(v);
            cells.push_back(y_of({byte, byte, byte}));
        }
        quantise_levels(cells, c.choice);
        for (int v = 0; v < 256; ++v) {
            int expected = 0;
            // The last start at or below v wins, so starts must ascend.
            for (int level = 0; level < 4; ++level) {
                if (c.first_gray_of_level[level] >= 0 && v >= c.first_gray_of_level[level]) expected = level;
            }
            EXPECT_EQ(cells[static_cast<std::size_t>(v)], expected)
                << "choice " << c.choice << ", gray " << v;
        }
    }
}
}  // namespace
