#pragma once

// Loading an uncompressed 24-bit BMP and turning every pixel into its BT.601
// luminance. One decoder reads every picture, whether it lies in memory or in
// a file: the header is checked first, against the size of the file, so a
// file is never read beyond its end and nothing is allocated for pixels that
// the file does not hold; then the rows are read in blocks, every core
// reading its own at their offset, or where and when they are needed.

#include "image/picture/picture.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

/// Why a picture was refused. "damaged" files are malformed (the header points
/// outside the file, or the file ends early); "compressed", "bit_depth" and
/// "too_large" are well formed but not something the tool converts;
/// "unreadable" is no regular file that could be opened and read whole as it
/// was when its size was taken: it ended early or grew while it was read.
enum class bmp_error { none, unreadable, damaged, compressed, bit_depth, too_large, out_of_memory };

/// Where a checked header says the pixels lie. Rows are stored one after the
/// other from `pixel_offset`, each `stride` bytes apart (3 bytes a pixel, B G
/// R, padded to a multiple of 4); the fill after the last row may be missing.
struct bmp_layout {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;  // negative height: the first stored row is the top
    std::uint64_t pixel_offset = 0;
    std::uint32_t stride = 0;
};

/// A BMP file whose header has been checked, for reading its rows where and
/// when they are needed, on any number of threads at once.
struct bmp_rows {
    bmp_layout layout;
    std::FILE* file = nullptr;
    std::uint64_t file_size = 0;
};

/// A loaded picture: width x height cells, row-major, row 0 at the top, each
/// holding the luminance 0..255 of its pixel: in one byte for the menu
/// (bmp_picture), in 16-bit cells for s1dpack's later steps (bmp_cells).
template <typename Cells>
struct loaded_bmp {
    bmp_error error = bmp_error::none;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Cells pixel_array;
};
using bmp_picture = loaded_bmp<luminance_bytes>;
using bmp_cells = loaded_bmp<cell_array>;

/// Loads the picture from `file_image`, the whole file in memory.
bmp_picture load_bmp(std::span<const std::uint8_t> file_image);

/// Loads the picture from the regular file at `path`, reading it once, in
/// blocks, never holding it whole.
bmp_picture load_bmp_file(const std::string& path);

/// Loads the picture from `file`, open for binary reading at its start, whose
/// size was `size` bytes before reading began; refused as unreadable unless
/// it still ends there when the picture has been read.
bmp_picture load_bmp_file(std::FILE* file, std::uint64_t size);

/// load_bmp_file of an open file, to 16-bit cells.
bmp_cells load_bmp_cells(std::FILE* file, std::uint64_t size);

/// Checks the header of the BMP in `file`, as load_bmp_file does, without
/// reading any pixels; the layout's error says why it is refused.
bmp_rows open_bmp_rows(std::FILE* file, std::uint64_t size);

/// The luminance of `count` picture rows from row `first` on (0 at the top),
/// one byte a pixel, row after row, read and kept in `scratch`; null when the
/// file no longer holds them.
const std::uint8_t* read_luminance_rows(const bmp_rows& rows, std::uint32_t first, std::uint32_t count,
                                        std::vector<std::uint8_t>& scratch);

/// The cells of a checked layout's picture, not yet filled, for
/// read_luminance_cells; refused as out_of_memory when they cannot be had.
bmp_cells allocate_bmp_cells(const bmp_layout& layout);

/// read_luminance_rows into the 16-bit `cells`, which hold at least `count`
/// rows; false when the file no longer holds the rows.
bool read_luminance_cells(const bmp_rows& rows, std::uint32_t first, std::uint32_t count,
                          std::span<std::uint16_t> cells, std::vector<std::uint8_t>& scratch);

/// True when the file still ends at the size it had when it was opened:
/// it did not grow while it was read.
bool ends_at_size(const bmp_rows& rows);
