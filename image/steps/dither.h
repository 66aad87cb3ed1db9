#pragma once

// Luminance 0..255 to the levels of a level set (0 = darkest), with or
// without dithering. At two bits a pixel the panel shows level L as the gray
// 85 L, so the shades are 0, 85, 170 and 255; at four bits as 17 L. The level
// sets:
//   2 levels   {0, 3}          (the menu's choice 0; one bit a pixel stores
//                               these as 0 and 1)
//   3 levels   {0, 1, 3}       (the menu's choice 1)
//   4 levels   {0, 1, 2, 3}    (the menu's choice 2)
//   16 levels  {0, 1, ..., 15} (four bits a pixel)
// Every mode is integer arithmetic only, so every build gives the same levels.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

enum class dither_mode {
    none,             // the menu's thresholds, exactly
    nearest,          // the level whose shade is nearest, ties to the brighter
    bayer,            // ordered, 4 x 4 Bayer matrix between the two nearest shades
    floyd_steinberg,  // error diffusion, 7 3 5 1 sixteenths
    atkinson,         // error diffusion, 1/8 to each of six neighbours
};

/// The mode names as users type them, e.g. for an option's choices.
inline constexpr std::array<std::pair<std::string_view, dither_mode>, 5> dither_mode_names = {{
    {"none", dither_mode::none},
    {"nearest", dither_mode::nearest},
    {"bayer", dither_mode::bayer},
    {"floyd-steinberg", dither_mode::floyd_steinberg},
    {"atkinson", dither_mode::atkinson},
}};

/// The gray shade 0..255 the panel shows for `level` (0..3) of a set of at
/// most four levels.
constexpr unsigned shade_of_level(unsigned level)
{
    return 85 * level;
}

/// The level count of four bits a pixel, and the largest level of each.
inline constexpr unsigned kSixteenLevels = 16;

/// The gray shade 0..255 the panel shows for `level` of the set of
/// `level_count` levels: 85 L for the sets of two bits a pixel, 17 L for
/// sixteen levels.
constexpr unsigned shade_of_level_in(unsigned level, unsigned level_count)
{
    return level_count == kSixteenLevels ? 17 * level : shade_of_level(level);
}

/// The menu's gray-level choice (0, 1, 2) that keeps `level_count` (2, 3, 4) levels.
constexpr unsigned gray_choice_of(unsigned level_count)
{
    return level_count - 2;
}

/// True for the level counts dither_levels takes: 2, 3, 4 and 16.
constexpr bool valid_level_count(unsigned level_count)
{
    return (level_count >= 2 && level_count <= 4) || level_count == kSixteenLevels;
}

/// Told `rows` whenever the first `rows` rows hold their final levels, from
/// any thread, with the calls of different threads in any order: the largest
/// count told so far is the one that holds. The last call tells every row.
using rows_done_fn = std::function<void(std::uint32_t rows)>;

/// Fills rows first..first + count - 1 of the cells with their luminance,
/// using `scratch` as it likes (one per thread, kept from call to call);
/// false when they cannot be had.
using fill_rows_fn =
    std::function<bool(std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch)>;

/// Replaces the luminance (low byte) of every cell of `cells`, width x height,
/// row-major, top row first, by a level of the `level_count` set (2, 3, 4, 16)
/// chosen by `mode`. Error diffusion keeps only a few rows of error state and,
/// on a large picture, runs on every core, finishing the rows top to bottom,
/// band by band, which it tells `rows_done` (if given) as it goes; the other
/// modes tell it once, at the end.
void dither_levels(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                   unsigned level_count, dither_mode mode, const rows_done_fn& rows_done = {});

/// dither_levels for cells that `fill` gives their luminance, each row once,
/// just before it is needed: error diffusion fills each band of rows on the
/// thread that then dithers it, so that the rows below are read while those
/// above are dithered. False when a fill fails; the rows after the failed
/// ones are then neither dithered nor told.
bool dither_levels_as_filled(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                             unsigned level_count, dither_mode mode, const fill_rows_fn& fill,
                             const rows_done_fn& rows_done = {});

/// As dither_levels_as_filled (dither_levels without `fill`), with error
/// diffusion spread over `threads` threads (at least 1; 1 works in row order
/// on the calling thread); the levels are the same for every count. The
/// others choose the count by the picture's size.
bool dither_levels_on_threads(std::span<std::uint16_t> cells, std::uint32_t width, std::uint32_t height,
                              unsigned level_count, dither_mode mode, unsigned threads,
                              const rows_done_fn& rows_done = {}, const fill_rows_fn& fill = {});
