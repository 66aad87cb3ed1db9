#pragma once

// The headers at the start of a BMP file, read without judging them: every
// reader of BMP files takes its fields from here, and decides itself what it
// accepts. Every field is little-endian:
//
//   offset size
//        0    2  "BM"
//        2    8  file size (u32), two reserved u16: not read
//       10    4  offset of the first stored pixel row from the file's start
//       14    4  size of the info header that follows (from offset 14): 12 for
//                the OS/2 1.x core header; 40, 52, 56, 108 and 124 for the
//                Windows info headers (BITMAPINFOHEADER, its two versions
//                with masks, V4, V5); 64 for OS/2 2.x
//   core header (12 bytes):
//       18    2  width
//       20    2  height, rows stored bottom-up
//       22    2  planes
//       24    2  bits a pixel
//   info header (40 bytes and more):
//       18    4  width, signed
//       22    4  height, signed: negative when the rows are stored top-down
//       26    2  planes
//       28    2  bits a pixel
//       30    4  compression (kBmpRgb... below)
//       34   12  size of the pixels, pixels per metre across and down
//       46    4  colours used: palette entries, 0 for all 2^bits
//       50    4  colours important
//       54   16  masks of red, green, blue, alpha: inside the header from 52
//                (R G B) and 56 bytes (R G B A) on, otherwise right after it
// The palette follows the info header (and masks that follow it).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t kBmpFileHeaderBytes = 14;  // the info header starts here

// Sizes of the info header that name a layout or a meaning of their own.
inline constexpr std::uint32_t kBmpCoreHeader = 12;
inline constexpr std::uint32_t kBmpInfoHeader = 40;
inline constexpr std::uint32_t kBmpOs2Header = 64;

/// Bytes from the file's start holding the picture's size, in either layout.
inline constexpr std::size_t kBmpSizeBytes = 26;

/// Bytes from the file's start holding every field peek_bmp_header reads but
/// the colours used, in either layout.
inline constexpr std::size_t kBmpHeadBytes = 34;

// The compression field. OS/2 2.x headers give 3 and 4 other meanings.
inline constexpr std::uint32_t kBmpRgb = 0;  // none
inline constexpr std::uint32_t kBmpRle8 = 1;
inline constexpr std::uint32_t kBmpRle4 = 2;
inline constexpr std::uint32_t kBmpBitfields = 3;  // OS/2 2.x: Huffman 1D
inline constexpr std::uint32_t kBmpJpeg = 4;       // OS/2 2.x: RLE24
inline constexpr std::uint32_t kBmpPng = 5;
inline constexpr std::uint32_t kBmpAlphaBitfields = 6;

/// The picture's size as a header states it.
struct bmp_size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;  // a negative height: the first stored row is the top one
    bool valid = true;      // false (and the size 0 x 0) for a negative width or a height of -2^31
};

/// The fields of the headers, as they are stored; a core header has no
/// compression (kBmpRgb) and no count of colours (0).
struct bmp_header_fields {
    std::uint32_t pixel_offset = 0;
    std::uint32_t info_size = 0;
    bmp_size size;
    std::uint32_t bit_count = 0;
    std::uint32_t compression = kBmpRgb;
    std::uint32_t colours_used = 0;  // also 0 when the bytes given end before it
};

/// The masks after an info header, and where they end.
struct bmp_masks {
    std::array<std::uint32_t, 4> masks{};  // R G B A, 0 for those not read
    std::size_t end = 0;
};

/// True when `head` starts with "BM".
bool has_bmp_signature(std::span<const std::uint8_t> head);

/// True for the sizes of the info header listed above, each a layout.
bool is_known_bmp_header(std::uint32_t info_size);

/// True for the Windows info headers, 40 bytes and more, not OS/2's.
bool is_windows_info_header(std::uint32_t info_size);

/// The size of the info header; nullopt when `head` ends before it.
std::optional<std::uint32_t> peek_bmp_info_size(std::span<const std::uint8_t> head);

/// The picture's size, in the layout the info header's size names (the core
/// header's for 12, the info header's for any other); nullopt when `head`
/// ends before it (kBmpSizeBytes).
std::optional<bmp_size> peek_bmp_size(std::span<const std::uint8_t> head);

/// The fields of the headers at the start of `head`, in the layout the info
/// header's size names; nullopt when `head` ends before them (26 bytes for a
/// core header, kBmpHeadBytes for an info header).
std::optional<bmp_header_fields> peek_bmp_header(std::span<const std::uint8_t> head);

/// peek_bmp_header, reading the info header's layout whatever size it gives
/// itself: for a loader that takes any file laid out like one.
std::optional<bmp_header_fields> peek_bmp_info_header(std::span<const std::uint8_t> head);

/// The first `count` (3 or 4) masks of `file`; nullopt when it ends before
/// them.
std::optional<bmp_masks> peek_bmp_masks(std::span<const std::uint8_t> file, std::size_t count);
