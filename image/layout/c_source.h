#pragma once

// A picture as a C source and header pair. The header gives the size and
// the array's extent as macros; the source holds the same bytes as the image
// array file (packed, inverted), one picture row per line:
//
//   #define LOGO_WIDTH 6          pixels a row
//   #define LOGO_HEIGHT 2         rows
//   #define LOGO_ROW_BYTES 2      bytes a packed row: 4 pixels a byte, the
//                                 first in bits 7..6, a short last byte
//                                 filled with blank pixels
//   #define LOGO_LEVELS 4         gray levels in use (2, 3 or 4)
//   extern const uint8_t logo[LOGO_HEIGHT * LOGO_ROW_BYTES];
//
// With two 1-bit planes LOGO_PLANE_BYTES (bytes a plane row, 8 pixels a
// byte, the first in bit 7) takes the place of LOGO_ROW_BYTES, and the arrays
// are logo_plane1 (the high bit of each pixel) and logo_plane0 (the low bit).
//
// At 1 or 4 bits a pixel (image/layout/layouts.h) the header adds LOGO_BPP; the
// 2-bit pair is written as it always has been, without it. ROW_BYTES (or
// PLANE_BYTES) is the stride when one is given. Planes at 4 bits are
// logo_plane3 .. logo_plane0, the highest bit first; the one plane of 1 bit
// is logo_plane0.
// Compressed (--compress), the bytes are one stream instead, in one array
// (with planes, plane 1's rows and then plane 0's), which
// s1dpack/unpack.h decodes; the header adds
//   #define LOGO_COMPRESSION 1        S1DPACK_COMPRESSION_LZ (2: _RLE)
//   #define LOGO_BYTES 4              bytes decoded
//   #define LOGO_COMPRESSED_BYTES 3   bytes of the stream
//   extern const uint8_t logo[LOGO_COMPRESSED_BYTES];

#include "compress/compression.h"
#include "image/layout/layouts.h"
#include "system/output_file.h"

#include <cstdint>
#include <span>
#include <string>

/// What the pair says about its picture.
struct image_c_info {
    std::string name;              // the C symbol
    std::string header_file_name;  // as the source includes it
    std::string made_from;         // the input's file name, for the comment
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned levels = 4;
    panel_format format;                     // bits a pixel, planes, invert, stride
    std::string picture;                     // the picture in characters for the comment, or empty
    compression scheme = compression::none;  // of the bytes: a stream unless none
    bool raw_stream = false;                 // with none: a stream all the same, of the bytes as they are
    std::uint16_t crc16 = 0;                 // of the bytes, decoded

    bool is_stream() const { return scheme != compression::none || raw_stream; }
};

/// The header; `compressed_bytes`: the stream's size, when compressed.
void put_image_c_header(text_writer& out, const image_c_info& info, std::size_t compressed_bytes = 0);

/// The source, from `bytes`: the packed rows as the panel takes them
/// (inverted, or not), or the planes' rows, highest bit first, one row a
/// line, as panel_layout lays them out; compressed, the stream of them.
void put_image_c_source(text_writer& out, const image_c_info& info, std::span<const std::uint8_t> bytes);
