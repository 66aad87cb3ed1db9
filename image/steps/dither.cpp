#include "image/steps/dither.h"

#include "image/steps/quantise_levels.h"
#include "system/parallel_rows.h"
#include "system/thread_policy.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Calls `work` on blocks of the cells, on every core: for a pure function of
// each cell, which any split leaves the same.
template <typename Work>
void for_cell_blocks(std::span<std::uint16_t> cells, const Work& work)
{
    for_each_block((cells.size() + kCellsPerBlock - 1) / kCellsPerBlock, kCellsPerBlock,
                   [&](std::size_t block, std::size_t) {
                       const std::size_t first = block * kCellsPerBlock;
                       work(cells.subspan(first, std::min(kCellsPerBlock, cells.size() - first)));
                       return true;
                   });
}

// The most levels a set has: sixteen, at four bits a pixel.
constexpr unsigned kMostLevels = kSixteenLevels;

// The levels of a set in rising order with their shades; `count` are used.
struct level_set {
    unsigned count;
    std::array<unsigned, kMostLevels> level;
    std::array<unsigned, kMostLevels> shade;
};

constexpr level_set level_set_of(unsigned level_count)
{
    level_set set{};
    switch (level_count) {
        case 2:
            set.count = 2;
            set.level = {0, 3};
            break;
        case 3:
            set.count = 3;
            set.level = {0, 1, 3};
            break;
        case 4:
            set.count = 4;
            set.level = {0, 1, 2, 3};
            break;
        default:
            set.count = kSixteenLevels;
            for (unsigned l = 0; l < kSixteenLevels; ++l) set.level[l] = l;
    }
    for (unsigned i = 0; i < set.count; ++i) set.shade[i] = shade_of_level_in(set.level[i], level_count);
    return set;
}

// Error diffusion works in sixteenths of a gray step, so that the error of a
// pixel is an exact integer and Floyd-Steinberg's weights are whole numbers.
constexpr int kSub = 16;

// Nearest level of a value in sixteenths, v16 = 16 x (luminance + carried
// error). The value goes to the brighter of two neighbouring shades a < b when
// v16 >= 8 (a + b), i.e. at or above their midpoint, so ties go to the brighter
// one. The midpoints: 2 levels 127.5; 3 levels 42.5 and 170 (a tie, so 170 is
// bright); 4 levels 42.5, 127.5 and 212.5; 16 levels 8.5, 25.5, ..., 246.5.
// Values outside 0..255, which carried error produces, take the darkest or
// brightest level.
//
// Each threshold passed adds its step in level and in shade.
struct nearest_rule {
    std::array<int, kMostLevels - 1> threshold16;  // INT_MAX where the set has no more levels
    std::array<int, kMostLevels - 1> level_step;
    std::array<int, kMostLevels - 1> shade16_step;
};

constexpr nearest_rule nearest_rule_of(unsigned level_count)
{
    const level_set set = level_set_of(level_count);
    nearest_rule rule{};
    rule.threshold16.fill(INT_MAX);
    for (unsigned i = 0; i + 1 < set.count; ++i) {
        const auto lower = static_cast<int>(set.shade[i]);
        const auto upper = static_cast<int>(set.shade[i + 1]);
        rule.threshold16[i] = (lower + upper) * (kSub / 2);
        rule.level_step[i] = static_cast<int>(set.level[i + 1] - set.level[i]);
        rule.shade16_step[i] = (upper - lower) * kSub;
    }
    return rule;
}

struct nearest_choice {
    int level;
    int shade16;
};

nearest_choice nearest_level(const nearest_rule& rule, int v16)
{
    nearest_choice choice{0, 0};
    for (unsigned i = 0; i < kMostLevels - 1; ++i) {
        if (v16 >= rule.threshold16[i]) {
            choice.level += rule.level_step[i];
            choice.shade16 += rule.shade16_step[i];
        }
    }
    return choice;
}

void threshold_nearest(std::span<std::uint16_t> cells, unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    std::array<std::uint16_t, 256> table{};
    for (unsigned y = 0; y < 256; ++y) {
        table[y] = static_cast<std::uint16_t>(nearest_level(rule, static_cast<int>(y) * kSub).level);
    }
    for_cell_blocks(cells, [&](std::span<std::uint16_t> block) {
        for (std::uint16_t& cell : block) cell = table[cell & 0xFFu];
    });
}

// The 4 x 4 Bayer matrix, indexed [row % 4][column % 4]: each of the 16
// positions gets its own threshold, spread so that any 2 x 2 block of a tile
// holds four well-separated ones.
constexpr std::array<std::array<unsigned, 4>, 4> kBayer = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// Ordered dithering between the two shades lo <= Y <= hi of the set that
// enclose the luminance Y (Y at the top shade stays there). With d = Y - lo and
// gap = hi - lo, a pixel at matrix value m (0..15) takes hi when
//   d / gap > (m + 0.5) / 16,   in integers   32 d > (2 m + 1) gap.
// The two sides are never equal, so no tie rule is needed: for the gaps 85 and
// 255 the right side is odd, and for 170 equality would need 16 d to be the
// odd (2 m + 1) 85; the gap 17 of 16 levels is odd too. A flat field of Y
// thus shows hi on about 16 d / gap of every 16 pixels, so its mean shade is
// within gap / 32 of Y (2.7 for 4 levels; 5.3 and 8 for the wider gaps of 3
// and 2 levels; 0.53 for 16 levels).
unsigned bayer_level(const level_set& set, unsigned y, unsigned m)
{
    unsigned i = 0;
    while (i + 1 < set.count && set.shade[i + 1] <= y) ++i;
    if (i + 1 == set.count) return set.level[i];
    const unsigned lo = set.shade[i];
    const unsigned gap = set.shade[i + 1] - lo;
    return 32 * (y - lo) > (2 * m + 1) * gap ? set.level[i + 1] : set.level[i];
}

void dither_bayer(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                  unsigned level_count)
{
    const level_set set = level_set_of(level_count);
    // One 256-entry table per matrix position, looked up per pixel.
    std::vector<std::array<std::uint16_t, 256>> table(16);
    for (unsigned m = 0; m < 16; ++m) {
        for (unsigned y = 0; y < 256; ++y) table[m][y] = static_cast<std::uint16_t>(bayer_level(set, y, m));
    }
    // Each pixel depends on its own value and place only, so the rows can
    // be split over the cores.
    for_row_ranges(height, width, [&](std::uint32_t first, std::uint32_t end) {
        std::uint16_t* cell = cells.data() + std::size_t{first} * width;
        for (std::uint32_t row = first; row < end; ++row) {
            const std::array<unsigned, 4>& matrix_row = kBayer[row % 4];
            for (std::uint32_t x = 0; x < width; ++x, ++cell) {
                *cell = table[matrix_row[x % 4]][*cell & 0xFFu];
            }
        }
    });
}

// Error diffusion, rows left to right. Each pixel's value is its luminance plus
// the error carried to it, in sixteenths (v16); it takes the nearest level
// (nearest_rule), and its error e = v16 - 16 x shade goes on to neighbours not
// yet visited. Error that would leave the picture is dropped.
//
// Rounding: a share w/16 of e is (w e + 8) >> 4, i.e. w e / 16 rounded to
// nearest with halves up (>> on a negative value rounds down, which C++20
// defines). For Floyd-Steinberg the shares right 7, below-left 3 and below 5
// are rounded so, and below-right gets what is left of e (about 1/16, give or
// take one and a half sixteenths), so no error is lost to rounding and the
// picture keeps its mean brightness. For Atkinson each of its six neighbours
// gets e / 8 rounded the same way, (e + 4) >> 3; the remaining quarter is
// dropped, as the method intends.
//
// The outcome of every v16 is worked out in advance, in a table indexed by
// v16: each pixel waits for the share its left neighbour passes on, so what
// lies between one pixel's value and the next is then one addition and one
// lookup, not the level choice and the arithmetic of the shares.
//
// Carried error keeps v16 within half the widest gap (127.5 gray) of 0..255,
// give or take a few sixteenths of rounding. The table spans -256..511 gray,
// and the part of v16 that comes from the luminance and the rows above is
// held within reach of it (carry_limits), so the share from the left cannot
// take v16 off the table. By the bound above the hold would only act if
// rounding drift ran a whole 128 gray further; it is there so that the
// indexing is safe by construction, not by argument.
constexpr std::ptrdiff_t kLowest16 = -256 * kSub;
constexpr std::ptrdiff_t kHighest16 = 511 * kSub;
constexpr std::size_t kValueCount = kHighest16 - kLowest16 + 1;

// Range for luminance plus error from above, given the largest share
// (`reach`) a left neighbour can pass on.
struct carry_limits {
    std::ptrdiff_t lowest, highest;

    std::ptrdiff_t held(std::ptrdiff_t v16) const { return std::clamp(v16, lowest, highest); }
};

constexpr carry_limits carry_limits_of(std::ptrdiff_t reach)
{
    return {kLowest16 + reach, kHighest16 - reach};
}

inline std::ptrdiff_t luminance16(std::uint16_t cell)
{
    return static_cast<std::ptrdiff_t>(cell & 0xFFu) * kSub;
}

struct floyd_steinberg_entry {
    std::int16_t below_left, straight_below, below_right;
    std::uint16_t level;
};

// Indexed by v16 - kLowest16.
struct floyd_steinberg_table {
    std::vector<std::int16_t> to_right;
    std::vector<floyd_steinberg_entry> rest;
    std::ptrdiff_t reach = 0;  // largest |to_right|
};

floyd_steinberg_table floyd_steinberg_table_of(unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    floyd_steinberg_table table{std::vector<std::int16_t>(kValueCount),
                                std::vector<floyd_steinberg_entry>(kValueCount)};
    for (std::ptrdiff_t v16 = kLowest16; v16 <= kHighest16; ++v16) {
        const nearest_choice choice = nearest_level(rule, static_cast<int>(v16));
        const int e = static_cast<int>(v16) - choice.shade16;
        const int right = (7 * e + 8) >> 4;
        const int below_left = (3 * e + 8) >> 4;
        const int straight_below = (5 * e + 8) >> 4;
        const auto i = static_cast<std::size_t>(v16 - kLowest16);
        table.to_right[i] = static_cast<std::int16_t>(right);
        table.rest[i] = {static_cast<std::int16_t>(below_left), static_cast<std::int16_t>(straight_below),
                         static_cast<std::int16_t>(e - right - below_left - straight_below),
                         static_cast<std::uint16_t>(choice.level)};
        table.reach = std::max<std::ptrdiff_t>(table.reach, std::abs(right));
    }
    return table;
}

struct atkinson_entry {
    std::int16_t share;
    std::uint16_t level;
};

// Indexed by v16 - kLowest16.
struct atkinson_table {
    std::vector<atkinson_entry> entries;
    std::ptrdiff_t reach = 0;  // largest |share| passed on from the left: two shares
};

atkinson_table atkinson_table_of(unsigned level_count)
{
    const nearest_rule rule = nearest_rule_of(level_count);
    atkinson_table table{std::vector<atkinson_entry>(kValueCount)};
    for (std::ptrdiff_t v16 = kLowest16; v16 <= kHighest16; ++v16) {
        const nearest_choice choice = nearest_level(rule, static_cast<int>(v16));
        const int share = (static_cast<int>(v16) - choice.shade16 + 4) >> 3;
        table.entries[static_cast<std::size_t>(v16 - kLowest16)] = {static_cast<std::int16_t>(share),
                                                                    static_cast<std::uint16_t>(choice.level)};
        table.reach = std::max<std::ptrdiff_t>(table.reach, 2 * std::abs(share));
    }
    return table;
}

// The tables, shifted so that they are indexed by v16 itself.
struct floyd_steinberg_kernel {
    const std::int16_t* to_right;
    const floyd_steinberg_entry* rest;
    carry_limits limits;
};

struct atkinson_kernel {
    const atkinson_entry* entries;
    carry_limits limits;
};

// Rows of error, each of width + 2 cells: one of margin on either side, so
// that the edges need no test (index 0 of a row as returned is pixel 0). Each
// row is padded to a whole number of cache lines, so that threads at work on
// different rows never write to one line.
struct error_rows {
    std::vector<int> cells;
    std::size_t stride;
};

error_rows error_rows_of(std::uint32_t width, std::size_t count)
{
    constexpr std::size_t kCellsPerLine = 64 / sizeof(int);
    const std::size_t stride = (std::size_t{width} + 2 + kCellsPerLine - 1) / kCellsPerLine * kCellsPerLine;
    return {std::vector<int>(stride * count, 0), stride};
}

int* error_row(error_rows& rows, std::size_t i)
{
    return rows.cells.data() + i * rows.stride + 1;
}

// The error rows of picture rows r, r + 1 and r + 2, for the row r: what it
// takes from the rows above, and where it puts what it gives to the rows below.
using error_rows_of_row = std::array<int*, 3>;

// Where a row of Floyd-Steinberg stands between two pieces of it: the share
// for the next pixel, and the two columns of the row below that this row has
// still to add to, kept out of memory (storing and reloading a cell on every
// pixel would stall the loop). Each column of the row below is written once,
// when its last share is known: column x - 1 at pixel x.
struct floyd_steinberg_row {
    std::uint16_t* cells = nullptr;
    const int* from_above = nullptr;
    int* below = nullptr;
    std::ptrdiff_t from_left = 0;
    int below_left_sum = 0;  // column x - 1, without pixel x's share
    int below_sum = 0;       // column x, likewise
};

// Pixels first..end - 1 of a row; end == width finishes it.
void diffuse_floyd_steinberg_pixels(const floyd_steinberg_kernel& kernel, floyd_steinberg_row& row,
                                    std::uint32_t first, std::uint32_t end, std::uint32_t width)
{
    std::uint16_t* const cells = row.cells;
    const int* const from_above = row.from_above;
    int* const below = row.below;
    int* const below_left = below - 1;  // [x] is column x - 1
    std::ptrdiff_t from_left = row.from_left;
    int below_left_sum = row.below_left_sum;
    int below_sum = row.below_sum;
    for (std::uint32_t x = first; x < end; ++x) {
        const std::ptrdiff_t v16 = kernel.limits.held(luminance16(cells[x]) + from_above[x]) + from_left;
        from_left = kernel.to_right[v16];
        const floyd_steinberg_entry& entry = kernel.rest[v16];
        cells[x] = entry.level;
        below_left[x] = below_left_sum + entry.below_left;  // x = 0: the left margin
        below_left_sum = below_sum + entry.straight_below;
        below_sum = entry.below_right;
    }
    row.from_left = from_left;
    row.below_left_sum = below_left_sum;
    row.below_sum = below_sum;
    if (end == width) {
        below[width - 1] = below_left_sum;
        below[width] = below_sum;  // the right margin, never read
    }
}

// Where a row of Atkinson stands between two pieces of it, as for
// Floyd-Steinberg. The row below already holds error from two rows up when
// this row starts; each of its columns is written once more, with this row's
// shares added. Two rows down, each pixel is the first to give to its column,
// so that share is stored, not added.
struct atkinson_row {
    std::uint16_t* cells = nullptr;
    const int* from_above = nullptr;
    int* below = nullptr;
    int* two_below = nullptr;
    std::ptrdiff_t from_left = 0;  // the share of the pixel to the left
    int from_two_left = 0;         // the share of the one before it
    int below_left_sum = 0;        // column x - 1 of the row below, without pixel x's share
    int below_sum = 0;             // column x, likewise
};

// Pixels first..end - 1 of a row; end == width finishes it. The row below is
// first read here, not when the row is set up: with rows on several threads,
// only here is the row above known to have given to it.
void diffuse_atkinson_pixels(const atkinson_kernel& kernel, atkinson_row& row, std::uint32_t first,
                             std::uint32_t end, std::uint32_t width)
{
    if (first == 0) {
        row.two_below[-1] = 0;
        row.below_sum = row.below[0];
    }
    std::uint16_t* const cells = row.cells;
    const int* const from_above = row.from_above;
    int* const below = row.below;
    int* const below_left = below - 1;  // [x] is column x - 1
    int* const two_below = row.two_below;
    std::ptrdiff_t from_left = row.from_left;
    int from_two_left = row.from_two_left;
    int below_left_sum = row.below_left_sum;
    int below_sum = row.below_sum;
    for (std::uint32_t x = first; x < end; ++x) {
        // The share from two pixels back is known first: added before the
        // one from the pixel just done, it leaves that pixel one addition.
        const std::ptrdiff_t v16 =
            kernel.limits.held(luminance16(cells[x]) + from_above[x]) + from_two_left + from_left;
        const atkinson_entry& entry = kernel.entries[v16];
        from_two_left = static_cast<int>(from_left);
        from_left = entry.share;
        cells[x] = entry.level;
        below_left[x] = below_left_sum + entry.share;  // x = 0: the left margin
        below_left_sum = below_sum + entry.share;
        below_sum = below[x + 1] + entry.share;
        two_below[x] = entry.share;
    }
    row.from_left = from_left;
    row.from_two_left = from_two_left;
    row.below_left_sum = below_left_sum;
    row.below_sum = below_sum;
    if (end == width) {
        below[width - 1] = below_left_sum;
        below[width] = below_sum;  // the right margin, never read
        two_below[width] = 0;      // the right margin, read as the row below's last below[x + 1]
    }
}

// --- error diffusion on several threads ---------------------------------------------
//
// Both methods give to the row below no further right than one column, so
// pixel c of a row has all of its error once the row above has done columns
// 0..c + 1 (and the row above that, for Atkinson, columns 0..c: it is further
// on still). Rows can thus run at the same time, each a little behind the one
// above it, like a wavefront down the picture.
//
// The picture is cut into bands of kRowsPerBand rows; each thread takes the
// next band not yet taken and goes along it in pieces of at most
// kColumnsAtOnce columns: the band's top row as far as the band above allows,
// then each row below it as far as the row above it allows (one column less).
// After each piece it tells how far the band's bottom row is with a release
// store that the band below reads with an acquire load. Bands rather than
// single rows, because a row's error has to travel to the core of the row
// below: one cache line every 16 pixels, which costs more than working the
// pixels; within a band it stays in the core's own cache. The arithmetic of a
// pixel is the same as on one thread, and so are the levels.
//
// An error row is written again only once every row that reads it is done
// with its columns: a thread's own rows by its next band, the shared ones by a
// band that is, by the chain of waits, many rows behind the ones that read them.

constexpr std::uint32_t kRowsPerBand = 16;

// Long enough that a wait costs little beside the work of a piece, short
// enough that the bands below do not fall far behind: about
// W / kColumnsAtOnce bands of a picture W columns wide can be under way.
constexpr std::uint32_t kColumnsAtOnce = 128;

// Each thread needs a piece or two of a band ahead of the next: with fewer
// columns the threads wait more than they work.
constexpr std::uint32_t kColumnsPerThread = 2 * kColumnsAtOnce;

// Loads of the band above's progress between yields of the processor: a
// waiting thread must not keep a core from the thread it waits for.
constexpr unsigned kSpinsBeforeYield = 64;

struct alignas(64) band_progress {
    std::atomic<std::uint32_t> columns_done{0};  // by the band's bottom row
};

// Threads by the picture's size, as for the other steps but with error
// diffusion's own cells per thread (system/thread_policy.h).
unsigned threads_for_diffusion(std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t bands = (height + kRowsPerBand - 1) / kRowsPerBand;
    const std::uint64_t parts = std::min<std::uint64_t>(width / kColumnsPerThread, bands);
    return threads_for(parts, std::uint64_t{width} * height, kCellsPerDiffusionThread);
}

// The end of the columns that a row may do once the row above has done
// `above_done` of `width`: pixel c needs columns 0..c + 1 of it.
std::uint32_t columns_allowed(std::uint32_t above_done, std::uint32_t width)
{
    return above_done >= width ? width : std::max(above_done, 1u) - 1;
}

// Waits until the row above has done enough for pixel `done` of this row and
// returns the end of the columns that this row may now do; nullopt when the
// work is `abandoned` first.
std::optional<std::uint32_t> columns_ready(const std::atomic<std::uint32_t>& above, std::uint32_t done,
                                           std::uint32_t width, const std::atomic<bool>& abandoned)
{
    const std::uint32_t needed = std::min(done + 2, width);
    std::uint32_t above_done = above.load(std::memory_order_acquire);
    for (unsigned spins = 1; above_done < needed; ++spins) {
        if (spins % kSpinsBeforeYield == 0) {
            if (abandoned.load(std::memory_order_relaxed)) return std::nullopt;
            std::this_thread::yield();
        }
        above_done = above.load(std::memory_order_acquire);
    }
    return columns_allowed(above_done, width);
}

// The rows of the band from row `top`.
std::uint32_t rows_in_band(std::uint32_t top, std::uint32_t height)
{
    return std::min(kRowsPerBand, height - top);
}

// Diffuses rows 0..height - 1 on `threads` threads: `start(row, errors)` sets
// up a row, `pixels(row_state, first, end)` does columns first..end - 1 of
// it. A row gives to `rows_down` (1 or 2) rows below it. Each band is filled
// by `fill` (if given) just before it is begun; false when a fill fails.
template <typename start_row, typename do_pixels>
bool diffuse_rows(std::uint32_t width, std::uint32_t height, std::uint32_t rows_down, unsigned threads,
                  const start_row& start, const do_pixels& pixels, const rows_done_fn& rows_done,
                  const fill_rows_fn& fill)
{
    if (width == 0) return true;  // rows without pixels, and no end of a row to finish
    if (threads <= 1) {
        // A ring of three: row r + 2 takes the place of row r - 1.
        error_rows ring = error_rows_of(width, 3);
        std::vector<std::uint8_t> scratch;
        for (std::uint32_t row = 0; row < height; ++row) {
            if (fill && row % kRowsPerBand == 0 && !fill(row, rows_in_band(row, height), scratch))
                return false;
            auto state =
                start(row, error_rows_of_row{error_row(ring, row % 3), error_row(ring, (row + 1) % 3),
                                             error_row(ring, (row + 2) % 3)});
            pixels(state, 0, width);
        }
        return true;
    }
    // The error of a band's top `rows_down` rows comes from the band above,
    // on another thread: those rows are in a ring shared by all, one set per
    // band under way and two to spare. The error of the other rows stays with
    // the thread at work on the band, in rows of its own, which it allocates
    // itself: its first band need not wait while the rows of every thread are
    // cleared, and the pages of each are cleared on the cores that use them.
    const std::uint32_t band_count = (height + kRowsPerBand - 1) / kRowsPerBand;
    const std::size_t shared_sets = std::size_t{threads} + 2;
    error_rows shared = error_rows_of(width, shared_sets * rows_down);
    const auto error_of = [&](error_rows& own, std::uint32_t row) {
        const std::uint32_t in_band = row % kRowsPerBand;
        if (in_band < rows_down)
            return error_row(shared, row / kRowsPerBand % shared_sets * rows_down + in_band);
        return error_row(own, in_band);
    };
    const std::unique_ptr<band_progress[]> progress(new band_progress[band_count]);
    std::atomic<std::uint32_t> next_band{0};
    // Set when a band could not be filled: the bands below it wait for it in
    // vain and give up.
    std::atomic<bool> abandoned{false};
    // False when the work was abandoned before the band was done.
    const auto work_on_band = [&](error_rows& own, std::uint32_t band) {
        const std::uint32_t top = band * kRowsPerBand;
        const std::uint32_t rows = rows_in_band(top, height);
        std::array<decltype(start(top, error_rows_of_row{})), kRowsPerBand> state;
        std::array<std::uint32_t, kRowsPerBand> done{};
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::uint32_t row = top + i;
            state[i] = start(
                row, error_rows_of_row{error_of(own, row), error_of(own, row + 1), error_of(own, row + 2)});
        }
        while (done[rows - 1] < width) {
            std::uint32_t end = width;
            if (band > 0) {
                const std::optional<std::uint32_t> ready =
                    columns_ready(progress[band - 1].columns_done, done[0], width, abandoned);
                if (!ready) return false;
                end = *ready;
            }
            for (std::uint32_t i = 0; i < rows; ++i) {
                if (i > 0) end = columns_allowed(done[i - 1], width);
                end = std::min(end, done[i] + kColumnsAtOnce);
                if (end <= done[i]) continue;  // each row finishes once
                pixels(state[i], done[i], end);
                done[i] = end;
            }
            progress[band].columns_done.store(done[rows - 1], std::memory_order_release);
        }
        return true;
    };
    // A thread that cannot be started leaves its bands to the others.
    run_on_threads(threads, [&](std::size_t) {
        error_rows own = error_rows_of(width, kRowsPerBand);
        std::vector<std::uint8_t> scratch;
        for (std::uint32_t band = next_band.fetch_add(1, std::memory_order_relaxed); band < band_count;
             band = next_band.fetch_add(1, std::memory_order_relaxed)) {
            const std::uint32_t top = band * kRowsPerBand;
            // Filled while the band above is still at work: the wait for it
            // is spent reading.
            if (fill && !fill(top, rows_in_band(top, height), scratch)) abandoned = true;
            if (abandoned || !work_on_band(own, band)) return;
            // A band's top row waits for the bottom row of the band above, so
            // the bands are finished in their order.
            if (rows_done) rows_done(std::min(height, (band + 1) * kRowsPerBand));
        }
    });
    return !abandoned;
}

bool diffuse_floyd_steinberg(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                             unsigned level_count, unsigned threads, const rows_done_fn& rows_done,
                             const fill_rows_fn& fill)
{
    const floyd_steinberg_table table = floyd_steinberg_table_of(level_count);
    const floyd_steinberg_kernel kernel{table.to_right.data() - kLowest16, table.rest.data() - kLowest16,
                                        carry_limits_of(table.reach)};
    return diffuse_rows(
        width, height, 1, threads,
        [&](std::uint32_t row, const error_rows_of_row& error) {
            return floyd_steinberg_row{cells.data() + std::size_t{row} * width, error[0], error[1]};
        },
        [&](floyd_steinberg_row& row, std::uint32_t first, std::uint32_t end) {
            diffuse_floyd_steinberg_pixels(kernel, row, first, end, width);
        },
        rows_done, fill);
}

bool diffuse_atkinson(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                      unsigned level_count, unsigned threads, const rows_done_fn& rows_done,
                      const fill_rows_fn& fill)
{
    const atkinson_table table = atkinson_table_of(level_count);
    const atkinson_kernel kernel{table.entries.data() - kLowest16, carry_limits_of(table.reach)};
    return diffuse_rows(
        width, height, 2, threads,
        [&](std::uint32_t row, const error_rows_of_row& error) {
            return atkinson_row{cells.data() + std::size_t{row} * width, error[0], error[1], error[2]};
        },
        [&](atkinson_row& row, std::uint32_t first, std::uint32_t end) {
            diffuse_atkinson_pixels(kernel, row, first, end, width);
        },
        rows_done, fill);
}

// The steps that look at each cell alone, on every core.
void dither_cells(std::span<std::uint16_t> picture, std::uint32_t width, std::uint32_t height,
                  unsigned level_count, dither_mode mode)
{
    switch (mode) {
        case dither_mode::none:
            for_cell_blocks(picture, [&](std::span<std::uint16_t> block) {
                if (level_count == kSixteenLevels) {
                    quantise_sixteen_levels(block);
                } else {
                    quantise_levels(block, gray_choice_of(level_count));
                }
            });
            break;
        case dither_mode::nearest:
            threshold_nearest(picture, level_count);
            break;
        case dither_mode::bayer:
            dither_bayer(picture, width, height, level_count);
            break;
        case dither_mode::floyd_steinberg:
        case dither_mode::atkinson:
            assert(false && "error diffusion looks at the neighbours");
            break;
    }
}

// Fills every row, band by band on every core.
bool fill_all_rows(std::uint32_t width, std::uint32_t height, const fill_rows_fn& fill)
{
    const std::uint32_t band_count = (height + kRowsPerBand - 1) / kRowsPerBand;
    std::vector<std::vector<std::uint8_t>> scratch(
        block_workers(band_count, std::uint64_t{kRowsPerBand} * width));
    return for_each_block(band_count, std::uint64_t{kRowsPerBand} * width,
                          [&](std::size_t band, std::size_t worker) {
                              const auto top = static_cast<std::uint32_t>(band) * kRowsPerBand;
                              return fill(top, rows_in_band(top, height), scratch[worker]);
                          });
}

}  // namespace

bool dither_levels_on_threads(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                              unsigned level_count, dither_mode mode, unsigned threads,
                              const rows_done_fn& rows_done, const fill_rows_fn& fill)
{
    assert(valid_level_count(level_count));
    assert(cells.size() >= std::size_t{width} * height);
    assert(threads >= 1);
    const std::span<std::uint16_t> picture = cells.first(std::size_t{width} * height);
    bool filled = true;
    switch (mode) {
        case dither_mode::floyd_steinberg:
            filled = diffuse_floyd_steinberg(picture, width, height, level_count, threads, rows_done, fill);
            break;
        case dither_mode::atkinson:
            filled = diffuse_atkinson(picture, width, height, level_count, threads, rows_done, fill);
            break;
        default:
            // Rows without pixels need nothing read.
            filled = !fill || picture.empty() || fill_all_rows(width, height, fill);
            if (filled) dither_cells(picture, width, height, level_count, mode);
            break;
    }
    if (filled && rows_done) rows_done(height);
    return filled;
}

void dither_levels(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                   unsigned level_count, dither_mode mode, const rows_done_fn& rows_done)
{
    dither_levels_on_threads(cells, width, height, level_count, mode, threads_for_diffusion(width, height),
                             rows_done);
}

bool dither_levels_as_filled(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                             unsigned level_count, dither_mode mode, const fill_rows_fn& fill,
                             const rows_done_fn& rows_done)
{
    return dither_levels_on_threads(cells, width, height, level_count, mode,
                                    threads_for_diffusion(width, height), rows_done, fill);
}
