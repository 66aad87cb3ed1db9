#pragma once

// GIF files for the tests, written byte by byte. The LZW data use literal
// codes only, with a clear code before the table would need a wider code,
// so every code is min_code_bits + 1 bits wide and the stream can be
// checked by eye; tests of the string codes give their bytes by hand.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gif_test {

using bytes = std::vector<std::uint8_t>;

struct image {
    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices{};  // width x height, in stored order
    bytes local_table{};                  // R G B entries, a power of two of them; empty: none
    bool interlaced = false;
    // The graphic control extension before the image, when `control`.
    bool control = true;
    unsigned disposal = 0;
    std::optional<std::uint8_t> transparent{};
    std::uint16_t delay_hundredths = 10;
    unsigned min_code_bits = 2;
    std::optional<bytes> lzw{};  // the image's LZW bytes as given, instead of literals
};

inline void put_u16(bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// Size field of a table of `entries` (2..256) entries: 2^(n+1) = entries.
inline unsigned table_size_field(std::size_t entries)
{
    unsigned n = 0;
    while ((std::size_t{2} << n) < entries) ++n;
    return n;
}

// Literal codes, least significant bit first, a clear code first and again
// after every clear - 2 literals (the table then has 2^width - 1 codes).
inline bytes literal_lzw(const std::vector<std::uint8_t>& indices, unsigned min_code_bits)
{
    const unsigned clear = 1u << min_code_bits, width = min_code_bits + 1;
    std::vector<unsigned> codes{clear};
    unsigned since_clear = 0;
    for (const std::uint8_t index : indices) {
        if (since_clear == clear - 2) {
            codes.push_back(clear);
            since_clear = 0;
        }
        codes.push_back(index);
        ++since_clear;
    }
    codes.push_back(clear + 1);
    bytes out;
    std::uint32_t bits = 0;
    unsigned count = 0;
    for (const unsigned code : codes) {
        bits |= code << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            out.push_back(static_cast<std::uint8_t>(bits));
    }
    if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
    return out;
}

inline void put_sub_blocks(bytes& out, const bytes& data)
{
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t size = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(size));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    out.push_back(0);
}

/// A GIF89a of a width x height screen with `global_table` (empty: none)
/// and `images`, ended by the trailer.
inline bytes gif(unsigned width, unsigned height, const bytes& global_table, const std::vector<image>& images)
{
    bytes out{'G', 'I', 'F', '8', '9', 'a'};
    put_u16(out, width);
    put_u16(out, height);
    out.push_back(global_table.empty()
                      ? 0
                      : static_cast<std::uint8_t>(0x80 | table_size_field(global_table.size() / 3)));
    out.push_back(0);  // background index: browsers do not use it
    out.push_back(0);  // aspect
    out.insert(out.end(), global_table.begin(), global_table.end());
    for (const image& im : images) {
        if (im.control) {
            out.insert(out.end(), {0x21, 0xF9, 4});
            out.push_back(static_cast<std::uint8_t>(im.disposal << 2 | (im.transparent ? 1 : 0)));
            put_u16(out, im.delay_hundredths);
            out.push_back(im.transparent.value_or(0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        put_u16(out, im.left);
        put_u16(out, im.top);
        put_u16(out, im.width);
        put_u16(out, im.height);
        std::uint8_t flags = im.interlaced ? 0x40 : 0;
        if (!im.local_table.empty())
            flags |= static_cast<std::uint8_t>(0x80 | table_size_field(im.local_table.size() / 3));
        out.push_back(flags);
        out.insert(out.end(), im.local_table.begin(), im.local_table.end());
        out.push_back(static_cast<std::uint8_t>(im.min_code_bits));
        put_sub_blocks(out, im.lzw ? *im.lzw : literal_lzw(im.indices, im.min_code_bits));
    }
    out.push_back(0x3B);
    return out;
}

/// Pixels drawn as text, one character a pixel, rows separated by '|'
/// or given as separate strings: each character its index ('0'..'9').
inline std::vector<std::uint8_t> indices_of(const std::vector<std::string>& rows)
{
    std::vector<std::uint8_t> out;
    for (const std::string& row : rows) {
        for (const char c : row) out.push_back(static_cast<std::uint8_t>(c - '0'));
    }
    return out;
}

}  // namespace gif_test
