#pragma once

// The image array file: height and width in decimal, then every packed byte
// inverted (255 - b, so dark pixels are set bits) in printf's "%#x" form, one
// picture row per line.

#include "image/layout/layouts.h"
#include "system/output_file.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

/// The image array text of the packed rows at the front of `cells` (only the
/// low byte of each cell counts).
void put_image_array(text_writer& out, std::span<const std::uint16_t> cells, std::uint16_t height,
                     std::uint16_t width);

/// The same text for bytes already laid out for the panel (and inverted, or
/// not): the header gives `height` and `width`, then `bytes` follow in
/// `lines` lines of equal length, each written as it is.
void put_image_array_lines(text_writer& out, std::span<const std::uint8_t> bytes, std::uint16_t height,
                           std::uint16_t width, std::size_t lines);

/// The same text straight from luminance cells: the levels under gray-level
/// choice `choice` (0..2), packed and inverted, exactly what quantise_levels,
/// pack_rows_in_place and put_image_array give, in one pass over each row.
void put_image_array_of_luminance(text_writer& out, std::span<const std::uint16_t> luminance,
                                  std::uint16_t height, std::uint16_t width, unsigned choice);

/// The same for luminance held in one byte a pixel.
void put_image_array_of_luminance(text_writer& out, std::span<const std::uint8_t> luminance,
                                  std::uint16_t height, std::uint16_t width, unsigned choice);

/// The image array text of levels 0..3 (width x height): packed four to a
/// byte, the last byte of a row filled with level 3, and every byte inverted
/// when `invert` (so that dark pixels are set bits), as packed_layout gives
/// them and put_image_array_lines writes them.
/// `wait_for_rows(end)`, if given, is called before rows up to `end` are
/// read, and returns once they hold their levels: so the text can be made
/// while the rows below are still being worked on. When it returns false the
/// rows will never be had: the text stops before them, and so false.
bool put_image_array_of_levels(text_writer& out, std::span<const std::uint16_t> levels, std::uint16_t height,
                               std::uint16_t width, bool invert,
                               const std::function<bool(std::uint32_t end)>& wait_for_rows = {});

/// The same for any pixel mode and stride (format.planes is not read): each
/// line the levels' values at format.bits_per_pixel bits, packed and padded
/// to the stride as panel_layout lays them out.
bool put_image_array_of_levels(text_writer& out, std::span<const std::uint16_t> levels, std::uint16_t height,
                               std::uint16_t width, const panel_format& format,
                               const std::function<bool(std::uint32_t end)>& wait_for_rows = {});

/// Gives the luminance of `count` picture rows from row `first` on (0 at the
/// top), one byte a pixel, row after row, using `scratch` as it likes (one
/// per thread, kept from call to call); null when they cannot be had.
using luminance_rows_source = std::function<const std::uint8_t*(std::uint32_t first, std::uint32_t count,
                                                                std::vector<std::uint8_t>& scratch)>;

/// put_image_array_of_luminance for rows that `rows_of` gives, on every core,
/// so that no whole picture need be held. False when rows could not be had:
/// the text then stops before them.
bool put_image_array_of_rows(text_writer& out, std::uint16_t height, std::uint16_t width, unsigned choice,
                             const luminance_rows_source& rows_of);

/// The same for `level_count` levels (2, 3, 4 or 16) made without
/// dithering, in any pixel mode and stride (format.planes is not read): the
/// menu's thresholds for 2, 3 and 4 levels, luminance / 16 for sixteen.
bool put_image_array_of_rows(text_writer& out, std::uint16_t height, std::uint16_t width,
                             unsigned level_count, const panel_format& format,
                             const luminance_rows_source& rows_of);

/// Writes `file_name` as the menu's dialogue does: opened (or refused) with
/// its message, announced, its content written by `write` (false when a
/// write failed), and reported when it is done. True when it was written.
bool write_announced_file(std::ostream& console, const std::string& file_name,
                          const std::function<bool(std::FILE*)>& write);

/// Writes `file_name` from the packed rows at the front of `cells` (only the
/// low byte of each cell counts) and reports progress and failures on
/// `console`.
void write_image_array(std::ostream& console, std::span<const std::uint16_t> cells, std::uint16_t height,
                       std::uint16_t width, const std::string& file_name);

/// write_image_array for luminance cells, by put_image_array_of_luminance.
void write_image_array_of_luminance(std::ostream& console, std::span<const std::uint8_t> luminance,
                                    std::uint16_t height, std::uint16_t width, unsigned choice,
                                    const std::string& file_name);
