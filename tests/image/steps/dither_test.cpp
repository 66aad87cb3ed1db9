#include "image/steps/dither.h"
#include "image/steps/quantise_levels.h"
#include "tests/image/image_fixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- dithering --------------------------------------------------------------------

std::vector<std::uint16_t> dithered(std::vector<std::uint16_t> cells, std::uint32_t width,
                                    unsigned level_count, dither_mode mode)
{
    dither_levels(cells, width, static_cast<std::uint32_t>(cells.size() / width), level_count, mode);
    return cells;
}

// Position of a level in its set, so that 1 and 3 of {0, 1, 3} are neighbours.
int step_of(std::uint16_t level, unsigned level_count)
{
    if (level_count == 2) return level == 3 ? 1 : 0;
    if (level_count == 3) return level == 3 ? 2 : level;
    return level;
}

constexpr dither_mode all_modes[] = {dither_mode::none, dither_mode::nearest, dither_mode::bayer,
                                     dither_mode::floyd_steinberg, dither_mode::atkinson};

TEST(dither_levels, none_gives_the_menus_levels)
{
    std::vector<std::uint16_t> ramp(256);
    for (unsigned y = 0; y < 256; ++y) ramp[y] = static_cast<std::uint16_t>(y);
    for (unsigned level_count = 2; level_count <= 4; ++level_count) {
        const auto levels = dithered(ramp, 256, level_count, dither_mode::none);
        for (unsigned y = 0; y < 256; ++y)
            EXPECT_EQ(levels[y], level_of(y, level_count - 2)) << level_count << ": " << y;
    }
}

TEST(dither_levels, nearest_takes_the_nearest_shade_and_ties_go_to_the_brighter)
{
    // Midpoints between shades: 42.5, 127.5, 212.5; with 3 levels 170 lies
    // exactly between 85 and 255.
    struct {
        unsigned level_count, y, level;
    } const cases[] = {
        {2, 0, 0},  {2, 127, 0}, {2, 128, 3}, {2, 255, 3},                            // shades 0, 255
        {3, 42, 0}, {3, 43, 1},  {3, 169, 1}, {3, 170, 3}, {3, 255, 3},               // 0, 85, 255
        {4, 42, 0}, {4, 43, 1},  {4, 127, 1}, {4, 128, 2}, {4, 212, 2}, {4, 213, 3},  // 0, 85, 170, 255
    };
    for (const auto& c : cases) {
        const auto levels =
            dithered({static_cast<std::uint16_t>(c.y)}, 1, c.level_count, dither_mode::nearest);
        EXPECT_EQ(levels[0], c.level) << c.level_count << " levels, Y " << c.y;
    }
}

TEST(dither_levels, small_pictures_worked_by_hand)
{
    // Bayer: a pixel at matrix value m takes the upper shade when
    // 32 (Y - lower) > (2m + 1) gap; the fifth column and row repeat the first.
    // Floyd-Steinberg 3 x 2 of Y 100 at 2 levels, in sixteenths: 1600 -> 0
    // (error 1600; 700 right, 300/500/100 below); 2300 -> 3 (error -1780;
    // -779 right, -334/-556/-111 below); 821 -> 0; below: 1766 -> 0,
    // 1600 - 302 + 773 = 2071 -> 3 (error -2009, -879 right), 1600 + 146 - 879
    // = 867 -> 0.
    // The 8 x 4 picture's levels come from a plain model of the same
    // arithmetic written apart from the code (Python).
    const std::vector<std::uint16_t> mixed = {0,   37,  74,  111, 148, 185, 222, 3,   71,  117, 163,
                                              209, 255, 45,  91,  137, 142, 197, 252, 51,  106, 161,
                                              216, 154, 213, 21,  85,  149, 213, 160, 224, 32};
    const auto flat = [](std::size_t count, std::uint16_t y) { return std::vector<std::uint16_t>(count, y); };
    constexpr dither_mode bayer = dither_mode::bayer;
    constexpr dither_mode floyd = dither_mode::floyd_steinberg;
    constexpr dither_mode atkinson = dither_mode::atkinson;
    struct {
        const char* comment;
        std::vector<std::uint16_t> cells;
        std::uint32_t width;
        unsigned level_count;
        dither_mode mode;
        const char* rows;  // separated by '/'
    } const cases[] = {
        {"Bayer, Y 128 between 85 and 170: m <= 7 up", flat(25, 128), 5, 4, bayer,
         "21212/12121/21212/12121/21212"},
        {"Bayer, Y 64 between 0 and 255: m <= 3 up", flat(25, 64), 5, 2, bayer,
         "30303/00000/30303/00000/30303"},
        {"Bayer, Y 200 between 85 and 255: m <= 10 up", flat(25, 200), 5, 3, bayer,
         "33333/13131/31333/13131/33333"},
        {"Bayer, the shades themselves", {0, 85, 170, 255}, 4, 4, bayer, "0123"},
        {"Floyd-Steinberg by hand", flat(6, 100), 3, 2, floyd, "030/030"},
        {"Floyd-Steinberg, 2 levels", mixed, 8, 2, floyd, "00030330/03333003/30300330/30033330"},
        {"Floyd-Steinberg, 3 levels", mixed, 8, 3, floyd, "00111330/11333011/13301331/30113130"},
        {"Floyd-Steinberg, 4 levels", mixed, 8, 4, floyd, "00112230/11233012/22311232/21122220"},
        {"Atkinson, 2 levels", mixed, 8, 2, atkinson, "00003330/03333003/33300333/30033330"},
        {"Atkinson, 3 levels", mixed, 8, 3, atkinson, "00111330/11333011/13301131/30113330"},
        {"Atkinson, 4 levels", mixed, 8, 4, atkinson, "00112230/11233012/22311232/30122230"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::string rows;
        for (const std::string& row : rows_of(dithered(c.cells, c.width, c.level_count, c.mode), c.width)) {
            rows += (rows.empty() ? "" : "/") + row;
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(dither_levels, flat_fields_keep_their_brightness)
{
    // The 4 x 4 Bayer matrix has 16 thresholds, so between two shades a gap
    // apart a flat field's mean can be off by up to gap / 32: within 3 only
    // for the gaps of 85 (4 levels); 170 / 32 and 255 / 32 for the wider
    // gaps of 3 and 2 levels. Floyd-Steinberg carries all of its error on.
    for (unsigned level_count = 2; level_count <= 4; ++level_count) {
        const double bayer_limit = level_count == 4 ? 3.0 : (level_count == 3 ? 170.0 : 255.0) / 32;
        for (int y = 0; y < 256; ++y) {
            for (const dither_mode mode : all_modes) {
                const auto levels =
                    dithered(std::vector<std::uint16_t>(64 * 64, static_cast<std::uint16_t>(y)), 64,
                             level_count, mode);
                long sum = 0;
                for (const std::uint16_t level : levels) {
                    ASSERT_EQ(level_sets[level_count].count(level), 1u) << level_count << " levels, Y " << y;
                    sum += 85 * level;
                }
                const double mean = static_cast<double>(sum) / (64 * 64);
                if (mode == dither_mode::floyd_steinberg) {
                    EXPECT_NEAR(mean, y, 3.0) << level_count << " levels";
                }
                if (mode == dither_mode::bayer) {
                    EXPECT_NEAR(mean, y, bayer_limit) << level_count << " levels";
                }
            }
        }
    }
}

TEST(dither_levels, a_ramp_never_jumps_more_than_one_level_between_neighbours)
{
    // Y rising by one a column, 0 to 255, 16 rows.
    constexpr std::uint32_t width = 256, height = 16;
    std::vector<std::uint16_t> ramp(width * height);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint16_t>(i % width);
    for (const dither_mode mode : {dither_mode::bayer, dither_mode::floyd_steinberg}) {
        for (unsigned level_count = 2; level_count <= 4; ++level_count) {
            const auto levels = dithered(ramp, width, level_count, mode);
            for (std::uint32_t row = 0; row < height; ++row) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    const int here = step_of(levels[row * width + x], level_count);
                    if (x + 1 < width) {
                        ASSERT_LE(std::abs(here - step_of(levels[row * width + x + 1], level_count)), 1)
                            << static_cast<int>(mode) << ", " << level_count << " levels at " << x << ","
                            << row;
                    }
                    if (row + 1 < height) {
                        ASSERT_LE(std::abs(here - step_of(levels[(row + 1) * width + x], level_count)), 1)
                            << static_cast<int>(mode) << ", " << level_count << " levels at " << x << ","
                            << row;
                    }
                }
            }
        }
    }
}

// --- dithering on every core ---------------------------------------------------------

// Luminance of a picture made to keep error diffusion busy: blocks of noise
// from a fixed LCG between blocks of a left-to-right ramp, so that carried
// error both swings widely and builds up slowly.
std::vector<std::uint16_t> noise_and_ramps(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint16_t> cells;
    cells.reserve(std::size_t{width} * height);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool noisy = (x / 37 + y / 23) % 2 == 0;
            cells.push_back(
                static_cast<std::uint16_t>(noisy ? seed >> 16 & 0xFFu : x * 255 / std::max(width - 1, 1u)));
        }
    }
    return cells;
}

// The levels of `cells` dithered on one thread, in row order.
std::vector<std::uint16_t> levels_on_one_thread(std::vector<std::uint16_t> cells, std::uint32_t width,
                                                std::uint32_t height, unsigned level_count, dither_mode mode)
{
    dither_levels_on_threads(cells, width, height, level_count, mode, 1);
    return cells;
}

// Error diffusion as plainly as it can be written: the whole picture's error
// in one array of sixteenths of a gray step, each pixel taking the nearest
// shade 85 L of its set (at a midpoint, the brighter one) and handing on its
// error e as its method says: Floyd-Steinberg 7, 3 and 5 sixteenths right,
// below left and below (each w e / 16 rounded to nearest, halves up), and
// what is left of e below right; Atkinson e / 8, rounded so, to the two
// pixels right, the three below and the one two rows down.
std::vector<std::uint16_t> diffused_plainly(const std::vector<std::uint16_t>& luminance, std::uint32_t width,
                                            std::uint32_t height, unsigned level_count, dither_mode mode)
{
    const std::vector<int> levels(level_sets[level_count].begin(), level_sets[level_count].end());
    std::vector<long> error(std::size_t{width} * height, 0);
    const auto give = [&](std::uint32_t x, std::uint32_t y, int dx, int dy, long share) {
        const long to_x = static_cast<long>(x) + dx;
        const std::uint32_t to_y = y + static_cast<std::uint32_t>(dy);
        if (to_x < 0 || to_x >= static_cast<long>(width) || to_y >= height) return;
        error[std::size_t{to_y} * width + static_cast<std::size_t>(to_x)] += share;
    };
    const auto rounded = [](long numerator, long denominator) {
        // floor(n / d + 1/2) for d > 0
        const long twice = 2 * numerator + denominator;
        return twice >= 0 ? twice / (2 * denominator) : -((-twice + 2 * denominator - 1) / (2 * denominator));
    };
    std::vector<std::uint16_t> out(luminance.size());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = std::size_t{y} * width + x;
            const long v16 = 16L * (luminance[i] & 0xFF) + error[i];
            int level = levels.front();
            for (std::size_t k = 1; k < levels.size(); ++k) {
                if (2 * v16 >= 16L * 85 * (levels[k - 1] + levels[k])) level = levels[k];
            }
            out[i] = static_cast<std::uint16_t>(level);
            const long e = v16 - 16L * 85 * level;
            if (mode == dither_mode::floyd_steinberg) {
                const long right = rounded(7 * e, 16), below_left = rounded(3 * e, 16),
                           below = rounded(5 * e, 16);
                give(x, y, 1, 0, right);
                give(x, y, -1, 1, below_left);
                give(x, y, 0, 1, below);
                give(x, y, 1, 1, e - right - below_left - below);
            } else {
                const long share = rounded(e, 8);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}) {
                    give(x, y, dx, dy, share);
                }
            }
        }
    }
    return out;
}

TEST(dither_levels_on_threads, a_large_picture_gives_the_plain_models_levels_on_any_number_of_threads)
{
    // 1000 x 700: many bands of rows, and rows several pieces long, so that
    // every thread waits on another again and again. 0 stands for the count
    // that dither_levels chooses itself.
    constexpr std::uint32_t width = 1000, height = 700;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson}) {
        for (unsigned level_count = 2; level_count <= 4; ++level_count) {
            const std::vector<std::uint16_t> expected =
                diffused_plainly(luminance, width, height, level_count, mode);
            for (const unsigned threads : {0u, 1u, 3u, 8u}) {
                SCOPED_TRACE(testing::Message()
                             << (mode == dither_mode::atkinson ? "Atkinson" : "Floyd-Steinberg") << ", "
                             << level_count << " levels, " << threads << " threads");
                std::vector<std::uint16_t> cells = luminance;
                if (threads == 0) {
                    dither_levels(cells, width, height, level_count, mode);
                } else {
                    dither_levels_on_threads(cells, width, height, level_count, mode, threads);
                }
                ASSERT_TRUE(cells == expected);
            }
        }
    }
}

TEST(dither_levels_on_threads, odd_shapes_give_the_levels_of_one_thread)
{
    // Rows are done in bands of 16 and in pieces of up to 128 columns.
    struct {
        const char* comment;
        std::uint32_t width, height;
        unsigned threads;
    } const cases[] = {
        {"one column, more threads than bands", 1, 40, 8},
        {"two columns: each row waits for the whole row above", 2, 50, 4},
        {"one row", 300, 1, 4},
        {"a band and one row more", 200, 17, 2},
        {"exactly two bands", 130, 32, 3},
        {"a piece and one column", 129, 64, 3},
        {"two pieces and one column, many threads", 257, 300, 16},
        {"nothing to do", 0, 5, 4},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint16_t> luminance = noise_and_ramps(c.width, c.height);
        for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson}) {
            for (const unsigned level_count : {2u, 4u}) {
                SCOPED_TRACE(testing::Message() << c.comment << ", mode " << static_cast<int>(mode) << ", "
                                                << level_count << " levels");
                const std::vector<std::uint16_t> one_thread =
                    levels_on_one_thread(luminance, c.width, c.height, level_count, mode);
                std::vector<std::uint16_t> threaded = luminance;
                dither_levels_on_threads(threaded, c.width, c.height, level_count, mode, c.threads);
                EXPECT_EQ(threaded, one_thread);
                EXPECT_EQ(one_thread, diffused_plainly(luminance, c.width, c.height, level_count, mode));
            }
        }
    }
}

// --- dithered rows told as they are done ---------------------------------------------

TEST(dither_levels, tells_only_rows_that_hold_their_final_levels)
{
    constexpr std::uint32_t width = 1000, height = 700;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson, dither_mode::bayer}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::vector<std::uint16_t> expected = levels_on_one_thread(luminance, width, height, 4, mode);
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE(threads);
            std::vector<std::uint16_t> cells = luminance;
            std::mutex lock;
            std::uint32_t told = 0;
            bool rows_were_final = true;
            dither_levels_on_threads(cells, width, height, 4, mode, threads, [&](std::uint32_t rows) {
                const std::lock_guard<std::mutex> hold(lock);
                told = std::max(told, rows);
                // No thread writes these rows any more, so they may be read here.
                const std::size_t final_cells = std::size_t{told} * width;
                rows_were_final =
                    rows_were_final && std::equal(cells.data(), cells.data() + final_cells, expected.data());
            });
            EXPECT_TRUE(rows_were_final);
            EXPECT_EQ(told, height);
            EXPECT_EQ(cells, expected);
        }
    }
}

// --- rows filled as the dithering comes to them ------------------------------------

// The cells filled from `luminance` by dither_levels_on_threads' fill, with
// how often each row was filled.
struct filled_run {
    bool complete = false;
    std::vector<std::uint16_t> cells;
    std::vector<unsigned> fills_of_row;
    std::uint32_t told = 0;
};

// Fills rows from `luminance`, failing from the band holding `failing_row` on.
filled_run dither_as_filled(const std::vector<std::uint16_t>& luminance, std::uint32_t width,
                            std::uint32_t height, dither_mode mode, unsigned threads,
                            std::uint32_t failing_row = UINT32_MAX)
{
    filled_run run;
    // Garbage where nothing was filled, so that reading it shows.
    run.cells.assign(luminance.size(), 0xABCD);
    run.fills_of_row.assign(height, 0);
    std::mutex lock;
    run.complete = dither_levels_on_threads(
        run.cells, width, height, 4, mode, threads,
        [&](std::uint32_t rows) {
            const std::lock_guard<std::mutex> hold(lock);
            run.told = std::max(run.told, rows);
        },
        [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch) {
            scratch.resize(1);  // each thread's own: no other thread touches it
            if (failing_row >= first && failing_row < first + count) return false;
            {
                const std::lock_guard<std::mutex> hold(lock);
                for (std::uint32_t row = first; row < first + count; ++row) ++run.fills_of_row[row];
            }
            std::copy_n(luminance.data() + std::size_t{first} * width, std::size_t{count} * width,
                        run.cells.data() + std::size_t{first} * width);
            return true;
        });
    return run;
}

TEST(dither_levels_on_threads, filling_each_row_before_it_is_needed_gives_the_same_levels)
{
    constexpr std::uint32_t width = 1000, height = 701;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const auto& [name, mode] : dither_mode_names) {
        SCOPED_TRACE(name);
        const std::vector<std::uint16_t> expected = levels_on_one_thread(luminance, width, height, 4, mode);
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE(threads);
            const filled_run run = dither_as_filled(luminance, width, height, mode, threads);
            EXPECT_TRUE(run.complete);
            EXPECT_EQ(run.told, height);
            EXPECT_EQ(run.cells, expected);
            EXPECT_EQ(std::count(run.fills_of_row.begin(), run.fills_of_row.end(), 1u), height)
                << "each row once";
        }
    }
}

TEST(dither_levels_on_threads, stops_at_rows_that_cannot_be_filled)
{
    constexpr std::uint32_t width = 1000, height = 700;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson, dither_mode::bayer}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::vector<std::uint16_t> expected = levels_on_one_thread(luminance, width, height, 4, mode);
        for (const std::uint32_t failing_row : {0u, 300u, 699u}) {
            for (const unsigned threads : {1u, 3u, 8u}) {
                SCOPED_TRACE(std::to_string(failing_row) + ", " + std::to_string(threads) + " threads");
                const filled_run run = dither_as_filled(luminance, width, height, mode, threads, failing_row);
                EXPECT_FALSE(run.complete);
                // Only rows above the failed ones may be told, and those hold
                // their final levels.
                EXPECT_LE(run.told, failing_row);
                EXPECT_TRUE(std::equal(run.cells.data(), run.cells.data() + std::size_t{run.told} * width,
                                       expected.data()));
            }
        }
    }
}

TEST(dither_levels_on_threads, fills_nothing_of_a_picture_without_pixels)
{
    for (const auto& [width, height] : {std::pair{0u, 70u}, std::pair{70u, 0u}}) {
        const filled_run run = dither_as_filled({}, width, height, dither_mode::floyd_steinberg, 3, 0);
        EXPECT_TRUE(run.complete) << width << " x " << height;
        EXPECT_EQ(run.told, height);
    }
}

std::vector<std::uint16_t> flat_field(unsigned y, std::size_t cells)
{
    return std::vector<std::uint16_t>(cells, static_cast<std::uint16_t>(y));
}

double mean_shade(const std::vector<std::uint16_t>& levels)
{
    double sum = 0;
    for (const std::uint16_t level : levels) sum += 17.0 * level;
    return sum / static_cast<double>(levels.size());
}

TEST(dither_sixteen_levels, thresholds_by_the_rule_of_each_mode)
{
    for (unsigned y = 0; y < 256; ++y) {
        std::vector<std::uint16_t> none = flat_field(y, 1);
        dither_levels(none, 1, 1, 16, dither_mode::none);
        EXPECT_EQ(none[0], y / 16) << y;
        // Nearest of the shades 17 L: the midpoints 17 L + 8.5 are never a
        // luminance, so there is no tie.
        std::vector<std::uint16_t> nearest = flat_field(y, 1);
        dither_levels(nearest, 1, 1, 16, dither_mode::nearest);
        EXPECT_EQ(nearest[0], (2 * y + 17) / 34) << y;
    }
    EXPECT_EQ(shade_of_level_in(15, 16), 255u);
    EXPECT_EQ(shade_of_level_in(3, 4), 255u);
}

// On flat 64 x 64 fields the mean shade stays with the gray: within 1 for
// Floyd-Steinberg, which loses no error, within the Bayer bound gap / 32 =
// 17 / 32 for the matrix, which tiles the field exactly. (Atkinson drops a
// quarter of each error by design, and with it the mean near black and white.)
TEST(dither_sixteen_levels, flat_fields_keep_their_gray)
{
    constexpr std::uint32_t side = 64;
    struct mode_bound {
        dither_mode mode;
        double bound;
    };
    for (const mode_bound m :
         {mode_bound{dither_mode::floyd_steinberg, 1.0}, mode_bound{dither_mode::bayer, 17.0 / 32}}) {
        for (unsigned y = 0; y < 256; ++y) {
            std::vector<std::uint16_t> cells = flat_field(y, side * side);
            dither_levels(cells, side, side, 16, m.mode);
            EXPECT_NEAR(mean_shade(cells), y, m.bound) << static_cast<int>(m.mode) << " " << y;
        }
    }
}

// A ramp from black to white: no pixel is ever more than one level from its
// neighbours, to the right or below.
TEST(dither_sixteen_levels, a_ramp_never_jumps_more_than_one_level)
{
    constexpr std::uint32_t width = 512, height = 32;
    for (const dither_mode mode : {dither_mode::none, dither_mode::nearest, dither_mode::bayer,
                                   dither_mode::floyd_steinberg, dither_mode::atkinson}) {
        std::vector<std::uint16_t> cells(width * height);
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; ++x)
                cells[row * width + x] = static_cast<std::uint16_t>(x / 2);
        }
        dither_levels(cells, width, height, 16, mode);
        int widest = 0;
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const int level = cells[row * width + x];
                if (x + 1 < width) widest = std::max(widest, std::abs(level - cells[row * width + x + 1]));
                if (row + 1 < height)
                    widest = std::max(widest, std::abs(level - cells[(row + 1) * width + x]));
            }
        }
        EXPECT_LE(widest, 1) << static_cast<int>(mode);
    }
}

}  // namespace
