// The C pairs of fonts compressed: one stream of all glyph bytes, with the
// macros that say how to decode it.

#include "compress/compression.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/font_cells.h"
#include "font/glyph_table.h"
#include "font/user_font_writer.h"
#include "tests/font/font_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Every 0x.. value of the text, in order.
std::vector<std::uint8_t> hex_values(const std::string& text)
{
    std::vector<std::uint8_t> values;
    const std::regex hex("0x([0-9a-f]{2})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), hex); it != std::sregex_iterator(); ++it) {
        values.push_back(static_cast<std::uint8_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    }
    return values;
}

std::string define_of(const std::string& header, const std::string& macro)
{
    std::smatch m;
    if (!std::regex_search(header, m, std::regex("#define " + macro + " ([0-9]+)\n"))) return {};
    return m[1].str();
}

TEST(compressed_font, builtin_is_one_stream_of_its_91_glyphs)
{
    std::vector<std::uint16_t> words(kGlyphTableSize);
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    const std::vector<std::uint8_t> plain =
        hex_values(text_written_by([&](text_writer& out) { put_font_c_source(out, "f", "f.h", words); }));
    for (compression scheme : {compression::lz, compression::rle}) {
        const std::string header =
            text_written_by([&](text_writer& out) { put_font_c_header(out, "f", words, scheme); });
        const std::string source =
            text_written_by([&](text_writer& out) { put_font_c_source(out, "f", "f.h", words, scheme); });
        const std::vector<std::uint8_t> stream = hex_values(source.substr(source.find("= {")));
        EXPECT_EQ(define_of(header, "F_BYTES"), "8736");  // 91 glyphs of 96 bytes
        EXPECT_EQ(define_of(header, "F_COMPRESSED_BYTES"), std::to_string(stream.size()));
        EXPECT_EQ(define_of(header, "F_COMPRESSION"), scheme == compression::lz ? "1" : "2");
        EXPECT_EQ(define_of(header, "F_GLYPH_BYTES"), "96");
        EXPECT_NE(header.find("extern const uint8_t f[F_COMPRESSED_BYTES];"), std::string::npos);
        EXPECT_EQ(decompress_bytes(scheme, stream, 8736), plain);
    }
}

TEST(compressed_font, cells_keep_their_char_map)
{
    const font_cells cells = place_in_cells(small_bdf({'A', 0xC4}), {});
    const std::string plain_source =
        text_written_by([&](text_writer& out) { put_cells_c_source(out, cells, "u", "u.h"); });
    const std::string header =
        text_written_by([&](text_writer& out) { put_cells_c_header(out, cells, "u", compression::lz); });
    const std::string source = text_written_by(
        [&](text_writer& out) { put_cells_c_source(out, cells, "u", "u.h", compression::lz); });
    const std::size_t map = source.find("u_char_map");
    ASSERT_NE(map, std::string::npos);
    EXPECT_EQ(source.substr(map), plain_source.substr(plain_source.find("u_char_map")));
    const std::vector<std::uint8_t> stream = hex_values(source.substr(0, map));
    EXPECT_EQ(define_of(header, "U_BYTES"), std::to_string(cells.bytes.size()));
    EXPECT_EQ(define_of(header, "U_COMPRESSED_BYTES"), std::to_string(stream.size()));
    EXPECT_NE(header.find("extern const uint8_t u[U_COMPRESSED_BYTES];"), std::string::npos);
    EXPECT_NE(header.find("u_char_map"), std::string::npos);
    EXPECT_EQ(decompress_bytes(compression::lz, stream, cells.bytes.size()), cells.bytes);
}

}  // namespace
