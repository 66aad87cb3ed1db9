// Compressed outputs: the C pair of a compressed picture as the header and
// source writers make it, and read back by decode/, and bin streams.

#include "compress/compression.h"
#include "decode/decode_output.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/glyph_table.h"
#include "image/layout/c_source.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct c_pair {
    std::string header;
    std::string source;
};

c_pair compressed_pair(const image_c_info& info, const std::vector<std::uint8_t>& bytes)
{
    const std::vector<std::uint8_t> stream = compress_bytes(info.scheme, bytes);
    return {text_written_by([&](text_writer& out) { put_image_c_header(out, info, stream.size()); }),
            text_written_by([&](text_writer& out) { put_image_c_source(out, info, stream); })};
}

image_c_info bild(compression scheme, bool planes = false)
{
    image_c_info info;
    info.name = "bild";
    info.header_file_name = "bild.h";
    info.made_from = "bild.bmp";
    info.width = 6;
    info.height = 2;
    info.levels = 4;
    info.format.planes = planes;
    info.scheme = scheme;
    return info;
}

// The 6 x 2 picture of the menu's guide (docs/menu.md): two packed bytes a row.
const std::vector<std::uint8_t> bild_bytes{0x0F, 0x80, 0x9F, 0x30};

TEST(compressed_c_pair, names_the_scheme_and_both_sizes)
{
    // Nothing repeats: lz is one token of 4 literals and no match (0x90),
    // rle one run of 4 literals (0x03).
    const struct {
        compression scheme;
        const char* number;
        const char* first_byte;
    } cases[] = {{compression::lz, "1", "0x90"}, {compression::rle, "2", "0x03"}};
    for (const auto& c : cases) {
        const c_pair pair = compressed_pair(bild(c.scheme), bild_bytes);
        EXPECT_NE(pair.header.find(std::string("#define BILD_COMPRESSION ") + c.number +
                                   "\n#define BILD_BYTES 4\n#define BILD_COMPRESSED_BYTES 5\n"),
                  std::string::npos)
            << pair.header;
        EXPECT_NE(pair.header.find("extern const uint8_t bild[BILD_COMPRESSED_BYTES];"), std::string::npos);
        EXPECT_NE(pair.source.find(
                      std::string("const uint8_t bild[BILD_COMPRESSED_BYTES] S1DPACK_STORAGE = {\n  ") +
                      c.first_byte + ", 0x0f, 0x80, 0x9f, 0x30,\n};\n"),
                  std::string::npos)
            << pair.source;
    }
}

TEST(compressed_c_pair, decodes_to_the_picture_of_its_bytes)
{
    std::vector<std::uint8_t> planes_bytes{0xF0, 0x0C, 0x3C, 0xA8};  // plane 1's two rows, plane 0's
    for (compression scheme : {compression::lz, compression::rle}) {
        for (bool planes : {false, true}) {
            const auto& bytes = planes ? planes_bytes : bild_bytes;
            const c_pair pair = compressed_pair(bild(scheme, planes), bytes);
            const panel_format layout{.planes = planes, .invert = true};
            const decoded_output from_c = decode_c_source(pair.source, pair.header, layout);
            ASSERT_EQ(from_c.error, decode_error::none) << compression_name(scheme) << planes;
            EXPECT_EQ(from_c.levels, decode_bin(bytes, 6, 2, layout).levels);
            EXPECT_EQ(from_c.level_count, 4u);
        }
    }
}

TEST(compressed_c_pair, refuses_damage)
{
    const c_pair pair = compressed_pair(bild(compression::lz), bild_bytes);
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string header;
        std::string source;
        decode_error error;
    } cases[] = {
        // five literals for a four-byte picture
        {"stream", pair.header, replaced(pair.source, "0x90,", "0xb0,"), decode_error::damaged_stream},
        {"scheme", replaced(pair.header, "COMPRESSION 1", "COMPRESSION 7"), pair.source,
         decode_error::bad_number},
        {"decoded size", replaced(pair.header, "BILD_BYTES 4", "BILD_BYTES 5"), pair.source,
         decode_error::wrong_count},
        {"stream size", replaced(pair.header, "COMPRESSED_BYTES 5", "COMPRESSED_BYTES 6"), pair.source,
         decode_error::wrong_count},
        {"no decoded size", replaced(pair.header, "#define BILD_BYTES 4", ""), pair.source,
         decode_error::missing_size},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_c_source(c.source, c.header, {}).error, c.error) << c.name;
    }
}

TEST(compressed_font_pair, draws_the_sheet_of_the_plain_pair)
{
    std::vector<std::uint16_t> words(kGlyphTableSize);
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    const std::string plain_header = text_written_by([&](text_writer& out) { put_font_c_header(out, "f"); });
    const std::string plain_source =
        text_written_by([&](text_writer& out) { put_font_c_source(out, "f", "f.h", words); });
    const decoded_output plain = decode_c_source(plain_source, plain_header, {});
    ASSERT_EQ(plain.error, decode_error::none);
    for (compression scheme : {compression::lz, compression::rle}) {
        const std::string header =
            text_written_by([&](text_writer& out) { put_font_c_header(out, "f", words, scheme); });
        const std::string source =
            text_written_by([&](text_writer& out) { put_font_c_source(out, "f", "f.h", words, scheme); });
        const decoded_output sheet = decode_c_source(source, header, {});
        ASSERT_EQ(sheet.error, decode_error::none) << compression_name(scheme);
        EXPECT_EQ(sheet.width, plain.width);
        EXPECT_EQ(sheet.levels, plain.levels);
    }
}

TEST(compressed_bin, decodes_or_refuses_its_stream)
{
    for (compression scheme : {compression::lz, compression::rle}) {
        std::vector<std::uint8_t> stream = compress_bytes(scheme, bild_bytes);
        const decoded_output picture = decode_bin(stream, 6, 2, {}, scheme);
        ASSERT_EQ(picture.error, decode_error::none);
        EXPECT_EQ(picture.levels, decode_bin(bild_bytes, 6, 2, {}).levels);
        // For a picture one row taller the stream ends too soon.
        EXPECT_EQ(decode_bin(stream, 6, 3, {}, scheme).error, decode_error::damaged_stream);
        stream.push_back(0);
        EXPECT_EQ(decode_bin(stream, 6, 2, {}, scheme).error, decode_error::damaged_stream);
    }
}

}  // namespace
