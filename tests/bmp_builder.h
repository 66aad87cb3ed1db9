#pragma once

// The one BMP builder of the tests, the fuzz targets and the bench. Every
// field defaults to a well-formed bottom-up 24-bit picture of the given
// pixels, with a 40-byte info header; a test breaks one field at a time.
// The file is laid out as: file header (14 bytes), info header, the masks
// that do not fit into it, palette, gap, pixels.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// One pixel as the picture shows it.
struct rgb {
    std::uint8_t r, g, b;
};

struct bmp_fields {
    std::vector<std::vector<rgb>> rows{};    // top row first
    bool top_down = false;                   // store rows top first, height negative
    std::uint32_t gap = 0;                   // bytes between the header and the pixels
    std::optional<std::int64_t> width{};     // default: from the rows
    std::optional<std::int64_t> height{};    // default: from the rows (negated for top_down)
    std::optional<std::int64_t> off_bits{};  // default: 54 + gap
    std::uint16_t bit_count = 24;
    std::uint32_t compression = 0;
    std::size_t cut_to = SIZE_MAX;       // truncate the file to this many bytes
    bool last_row_fill = true;           // write the fill bytes after the last row
    std::uint32_t header_size = 40;      // 12: OS/2 core header (16-bit sizes, no compression)
    std::vector<std::uint32_t> masks{};  // R G B A from byte 54 on, inside the header as far as it reaches
    std::vector<rgb> palette{};          // B G R 0 each; B G R in a core header
    std::optional<std::uint32_t> colours_used{};  // default: the size of the palette
    std::optional<std::string> pixels{};          // stored pixel bytes instead of those of the rows
};

std::string make_bmp(const bmp_fields& fields);

/// Pixel at column x of row y, row 0 at the top.
using pixel_at = std::function<rgb(std::uint32_t x, std::uint32_t y)>;

/// A well-formed picture of width x height pixels, for pictures too large to
/// spell out row by row.
std::string make_bmp(std::uint32_t width, std::uint32_t height, const pixel_at& pixel);

/// `width` x `height` pixels all of one colour.
std::vector<std::vector<rgb>> plain_rows(int width, int height, rgb colour);
