#pragma once

// What the tests of the pictures share: colours and luminance worked out by
// hand, the texts the menu writes, and PNG files built byte by byte.

#include "image/formats/decoded_picture.h"
#include "image/formats/load_bmp.h"
#include "image/picture/luminance.h"
#include "tests/test_support.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <vector>

inline constexpr rgb white{255, 255, 255};
inline constexpr rgb black{0, 0, 0};

inline std::uint16_t y_of(rgb p)
{
    return luminance(p.b, p.g, p.r);
}

// The neutral grays (v, v, v) whose luminance is v - 1, worked out with exact
// rational arithmetic, rounding to double after each product and sum. A fused
// multiply-add or x87 precision would move many of them (x87 even turns
// white into 254).
inline const std::set<int> one_lower = {1,   2,   4,   8,   11,  13,  16,  22,  26,  27,  32,  39,  44,
                                        51,  52,  54,  57,  59,  61,  64,  78,  81,  88,  91,  95,  101,
                                        102, 104, 108, 114, 115, 118, 122, 127, 128, 143, 149, 156, 157,
                                        162, 169, 175, 176, 182, 183, 190, 195, 202, 203, 204, 208, 209,
                                        216, 223, 225, 228, 230, 235, 236, 239, 241, 244, 249, 251, 254};

inline std::span<const std::uint8_t> bytes_of(const std::string& file)
{
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

// A picture whose every pixel has its own luminance: row r, column c is gray
// 10 r + c + 3.
inline std::vector<std::vector<rgb>> numbered_rows(int width, int height)
{
    std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const auto v = static_cast<std::uint8_t>(10 * r + c + 3);
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {v, v, v};
        }
    }
    return rows;
}

inline std::vector<std::uint16_t> numbered_cells(int width, int height)
{
    std::vector<std::uint16_t> cells;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int v = 10 * r + c + 3;
            cells.push_back(static_cast<std::uint16_t>(v - static_cast<int>(one_lower.count(v))));
        }
    }
    return cells;
}

// The menu's luminance bytes as cells, to compare with cells worked out here.
inline std::vector<std::uint16_t> cells_of(const luminance_bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline std::string image_text(int height, int width, const std::string& rows)
{
    return with_platform_eol("\n\n  Bild-Array [] = {\n  " + std::to_string(height) +
                             ", /* height BMP file */\n  " + std::to_string(width) +
                             ", /* width BMP file */\n\n  /* eigentliche Image-Daten */\n\n  " + rows +
                             "};\n");
}

// Levels written as digits, one string per row.
inline std::vector<std::string> rows_of(std::span<const std::uint16_t> levels, std::uint32_t width)
{
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < levels.size(); start += width) {
        std::string row;
        for (std::size_t x = 0; x < width; ++x) row += static_cast<char>('0' + levels[start + x]);
        rows.push_back(row);
    }
    return rows;
}

inline const std::set<std::uint16_t> level_sets[5] = {{}, {}, {0, 3}, {0, 1, 3}, {0, 1, 2, 3}};

// --- picture readers: shared pieces ------------------------------------------------

inline constexpr rgb red{200, 10, 20};
inline constexpr rgb green{10, 200, 30};
inline constexpr rgb blue{5, 6, 250};

// Bytes spelled out as numbers, for pixel data and whole files.
inline std::string bytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (const unsigned v : values) out += static_cast<char>(v);
    return out;
}

// The picture's R G B bytes, rows top first.
inline std::vector<std::uint8_t> rgb_of(const std::vector<std::vector<rgb>>& rows)
{
    std::vector<std::uint8_t> out;
    for (const auto& row : rows) {
        for (const rgb p : row) out.insert(out.end(), {p.r, p.g, p.b});
    }
    return out;
}

inline std::string shown(const std::vector<std::uint8_t>& rgb_bytes)
{
    std::string text;
    for (std::size_t i = 0; i < rgb_bytes.size(); ++i) {
        text += i % 3 == 0 ? ' ' : ',';
        text += std::to_string(rgb_bytes[i]);
    }
    return text;
}

struct picture_case {
    const char* comment;
    std::string file;
    std::uint8_t background;
    std::vector<std::vector<rgb>> expected;  // top row first
};

inline void expect_decoded(const decoded_picture& decoded, const picture_case& c)
{
    SCOPED_TRACE(c.comment);
    ASSERT_EQ(decoded.error, picture_error::none);
    EXPECT_EQ(decoded.picture.height, c.expected.size());
    EXPECT_EQ(decoded.picture.width, c.expected.empty() ? 0u : c.expected[0].size());
    EXPECT_EQ(shown(decoded.picture.rgb), shown(rgb_of(c.expected)));
}

// --- png files -----------------------------------------------------------------------

// PNG files built here byte by byte: chunks with their CRC, the image data as
// a zlib stream of stored (uncompressed) deflate blocks, so the filtered
// scanlines in a test are exactly the bytes the decoder inflates.
inline std::string big_endian(std::uint32_t value)
{
    return bytes({value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF});
}

inline std::uint32_t crc32_of(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string png_chunk(const std::string& type, const std::string& data)
{
    return big_endian(static_cast<std::uint32_t>(data.size())) + type + data +
           big_endian(crc32_of(type + data));
}

inline std::string zlib_stored(const std::string& raw)
{
    std::string out = bytes({0x78, 0x01});
    std::size_t at = 0;
    do {
        const auto length = static_cast<unsigned>(std::min<std::size_t>(raw.size() - at, 65535));
        const bool last = at + length == raw.size();
        out += bytes({last ? 1u : 0u, length & 0xFF, length >> 8, ~length & 0xFF, ~length >> 8 & 0xFF});
        out += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (const char c : raw) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + big_endian(b << 16 | a);
}

struct png_fields {
    std::uint32_t width, height;
    unsigned depth, colour_type;
    std::string scanlines;      // each row: filter type byte, then the row's bytes
    std::string before_data{};  // chunks between IHDR and IDAT (PLTE, tRNS)
    bool interlaced = false;
};

// Colour types: 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA.
inline std::string make_png(const png_fields& f)
{
    const std::string header = big_endian(f.width) + big_endian(f.height) +
                               bytes({f.depth, f.colour_type, 0, 0, f.interlaced ? 1u : 0u});
    return bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) + png_chunk("IHDR", header) + f.before_data +
           png_chunk("IDAT", zlib_stored(f.scanlines)) + png_chunk("IEND", "");
}

inline std::string plte(std::initializer_list<rgb> colours)
{
    std::string data;
    for (const rgb c : colours) data += bytes({c.r, c.g, c.b});
    return png_chunk("PLTE", data);
}

// --- png files given up by their reader -------------------------------------------

// The file of `f` with its image data cut into `pieces` IDAT chunks.
inline std::string png_in_pieces(const png_fields& f, std::size_t pieces)
{
    const std::string whole = make_png(f);
    const std::string data = zlib_stored(f.scanlines);
    std::string file = whole.substr(0, whole.find("IDAT") - 4);
    const std::size_t step = data.size() / pieces + 1;
    for (std::size_t at = 0; at < data.size(); at += step) file += png_chunk("IDAT", data.substr(at, step));
    return file + png_chunk("IEND", "");
}

// A width x 3 picture, pixel (x, y) = (x, 2 y, x + y), RGB or with alpha 0 in
// every odd column. 50 pixels make rows longer than the 128 bytes stb reads
// at a time, so it asks for the file in many pieces.
inline constexpr std::uint32_t kRampWidth = 50;

inline png_fields ramp_png(bool alpha)
{
    std::string scanlines;
    for (unsigned y = 0; y < 3; ++y) {
        scanlines += bytes({0});
        for (unsigned x = 0; x < kRampWidth; ++x) {
            scanlines += bytes({x, 2 * y, x + y});
            if (alpha) scanlines += bytes({x % 2 == 1 ? 0u : 255u});
        }
    }
    return {kRampWidth, 3, 8, alpha ? 6u : 2u, scanlines};
}

inline std::vector<std::vector<rgb>> ramp_rows(bool odd_black)
{
    std::vector<std::vector<rgb>> rows(3);
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < kRampWidth; ++x) {
            const rgb pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(2 * y),
                            static_cast<std::uint8_t>(x + y)};
            rows[y].push_back(odd_black && x % 2 == 1 ? black : pixel);
        }
    }
    return rows;
}

inline std::vector<std::uint8_t> vector_of(const std::string& file)
{
    return {file.begin(), file.end()};
}
