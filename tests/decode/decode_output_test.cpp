#include "decode/decode_output.h"
#include "font/font_array.h"
#include "font/glyph_table.h"
#include "image/layout/pack.h"
#include "image/layout/write_image_array.h"
#include "tests/image/image_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>
#include "tests/test_support.h"

namespace {

// The packed rows of `levels` as bytes: ceil(width / 4) a row, first pixel in
// bits 7..6, the last byte filled with level 3; output value 3 - level when
// inverted.
std::vector<std::uint8_t> packed_bytes(std::span<const std::uint16_t> levels, std::uint32_t width,
                                       std::uint32_t height, bool invert)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t x = 0; x < width; x += 4) {
            unsigned byte = 0;
            for (std::uint32_t k = 0; k < 4; ++k) {
                const unsigned level = x + k < width ? levels[row * width + x + k] : 3;
                byte = byte << 2 | (invert ? 3 - level : level);
            }
            bytes.push_back(static_cast<std::uint8_t>(byte));
        }
    }
    return bytes;
}

// Plane 1 (high bit of each value) for all rows, then plane 0, rows of
// ceil(width / 8) bytes padded with 0 bits, first pixel in bit 7.
std::vector<std::uint8_t> plane_bytes(std::span<const std::uint16_t> levels, std::uint32_t width,
                                      std::uint32_t height, bool invert)
{
    std::vector<std::uint8_t> bytes;
    for (const unsigned bit : {1u, 0u}) {
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; x += 8) {
                unsigned byte = 0;
                for (std::uint32_t k = 0; k < 8; ++k) {
                    unsigned value = 0;
                    if (x + k < width) {
                        const unsigned level = levels[row * width + x + k];
                        value = (invert ? 3 - level : level) >> bit & 1u;
                    }
                    byte = byte << 1 | value;
                }
                bytes.push_back(static_cast<std::uint8_t>(byte));
            }
        }
    }
    return bytes;
}

std::string hex_list(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t b : bytes) {
        char number[16];
        std::snprintf(number, sizeof number, "%#x, ", b);
        text += number;
    }
    return text;
}

// The image array text with `per_row` bytes a line.
std::string image_text_of(std::span<const std::uint8_t> bytes, std::size_t per_row, std::uint32_t height,
                          std::uint32_t width)
{
    std::string rows;
    for (std::size_t start = 0; start < bytes.size(); start += per_row) {
        rows += hex_list(bytes.subspan(start, per_row)) + "\n  ";
    }
    if (per_row == 0) {
        for (std::uint32_t row = 0; row < height; ++row) rows += "\n  ";
    }
    return "\n\n  Bild-Array [] = {\n  " + std::to_string(height) + ", /* height BMP file */\n  " +
           std::to_string(width) + ", /* width BMP file */\n\n  /* eigentliche Image-Daten */\n\n  " + rows +
           "};\n";
}

// A C pair as --format c writes it, comments and all.
struct c_pair {
    std::string source, header;
};

c_pair c_pair_of(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                 unsigned levels, bool planes)
{
    const std::size_t row_bytes = planes ? (width + 7) / 8 : (width + 3) / 4;
    const std::string n = std::to_string(row_bytes);
    c_pair pair;
    pair.header = "#ifndef PIC_H\n#define PIC_H\n#include <stdint.h>\n/* sizes */\n#define PIC_WIDTH " +
                  std::to_string(width) + "\n#define PIC_HEIGHT " + std::to_string(height) + "  // rows\n" +
                  (planes ? "#define PIC_PLANE_BYTES " : "#define PIC_ROW_BYTES ") + n +
                  "\n#define PIC_LEVELS " + std::to_string(levels) +
                  "\n#ifndef S1DPACK_STORAGE\n#define S1DPACK_STORAGE\n#endif\n#endif\n";
    pair.source = "/* made from pic.bmp,\n   2 bits per pixel */\n#include \"pic.h\"\n\n";
    const std::size_t plane_size = row_bytes * height;
    const char* names[] = {planes ? "pic_plane1" : "pic", "pic_plane0"};
    for (std::size_t plane = 0; plane < (planes ? 2u : 1u); ++plane) {
        pair.source += std::string("const uint8_t ") + names[plane] + "[PIC_HEIGHT * " +
                       (planes ? "PIC_PLANE_BYTES" : "PIC_ROW_BYTES") + "] S1DPACK_STORAGE = {\n";
        for (std::uint32_t row = 0; row < height; ++row) {
            pair.source +=
                "    " + hex_list(std::span(bytes).subspan(plane * plane_size + row * row_bytes, row_bytes)) +
                "// row\n";
        }
        pair.source += "};\n";
    }
    return pair;
}

// Levels of the level set `level_count`, in a pattern that puts every level
// next to every other.
std::vector<std::uint16_t> test_levels(std::uint32_t width, std::uint32_t height, unsigned level_count)
{
    const std::vector<std::uint16_t> set(level_sets[level_count].begin(), level_sets[level_count].end());
    std::vector<std::uint16_t> levels(std::size_t{width} * height);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = set[(i * 5 + i / 3) % set.size()];
    return levels;
}

const std::vector<std::uint16_t> worked_levels = {3, 3, 0, 0, 1, 3, 1, 2, 0, 0, 3, 0};  // 6 x 2, choice 2

TEST(decode_image_text, reads_the_menus_file_with_either_line_end)
{
    const std::string text =
        "\n\n  Bild-Array [] = {\n  2, /* height BMP file */\n  6, /* width BMP file */\n\n"
        "  /* eigentliche Image-Daten */\n\n  0xf, 0x80, \n  0x9f, 0x30, \n  };\n";
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& t : {text, crlf}) {
        const decoded_output picture = decode_image_text(t, {});
        EXPECT_EQ(picture.error, decode_error::none);
        EXPECT_EQ(picture.width, 6u);
        EXPECT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.levels, worked_levels);
    }
    const decoded_output plain = decode_image_text(text, {.invert = false});
    EXPECT_EQ(rows_of(plain.levels, 6), (std::vector<std::string>{"003320", "213303"}));
    EXPECT_EQ(output_kind_of(text), output_kind::image_text);
}

TEST(decode_image_text, names_the_line_of_what_is_wrong)
{
    const std::string head =
        "\n\n  Bild-Array [] = {\n  2, /* height BMP file */\n  6, /* width BMP file */\n\n"
        "  /* eigentliche Image-Daten */\n\n";
    struct {
        const char* comment;
        std::string text;
        decode_error error;
        std::size_t line;
    } const cases[] = {
        {"empty", "", decode_error::truncated, 1},
        {"not an image text", "This is a line.\n", decode_error::unexpected_text, 1},
        {"cut after the height", head.substr(0, head.find("  6,")), decode_error::truncated, 5},
        {"cut inside a line", head.substr(0, 40), decode_error::unexpected_text, 4},
        {"height note wrong", "\n\n  Bild-Array [] = {\n  2, /* width BMP file */\n",
         decode_error::unexpected_text, 4},
        {"height not a number", "\n\n  Bild-Array [] = {\n  x, /* height BMP file */\n",
         decode_error::unexpected_text, 4},
        {"too high", "\n\n  Bild-Array [] = {\n  70000, /* height BMP file */\n",
         decode_error::size_unsupported, 4},
        {"cut after a row", head + "  0xf, 0x80, \n", decode_error::truncated, 10},
        {"closed early", head + "  0xf, 0x80, \n  };\n", decode_error::truncated, 10},
        {"no closing line", head + "  0xf, 0x80, \n  0x9f, 0x30, \n", decode_error::truncated, 11},
        {"bad hex digit", head + "  0xf, 0x80, \n  0x9g, 0x30, \n  };\n", decode_error::bad_number, 10},
        {"beyond a byte", head + "  0x100, 0x80, \n  0x9f, 0x30, \n  };\n", decode_error::bad_number, 9},
        {"decimal", head + "  0xf, 128, \n  0x9f, 0x30, \n  };\n", decode_error::bad_number, 9},
        {"two commas", head + "  0xf,, 0x80, \n  0x9f, 0x30, \n  };\n", decode_error::bad_number, 9},
        {"one value short", head + "  0xf, 0x80, \n  0x9f, \n  };\n", decode_error::wrong_count, 10},
        {"one row more", head + "  0xf, 0x80, \n  0x9f, 0x30, \n  0, 0, \n  };\n", decode_error::wrong_count,
         11},
        {"text after the end", head + "  0xf, 0x80, \n  0x9f, 0x30, \n  };\n\nx\n",
         decode_error::unexpected_text, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_output picture = decode_image_text(c.text, {});
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        EXPECT_TRUE(picture.levels.empty());
    }
}

using decode_file = in_scratch_dir;

// The first `count` lines of `text`, line ends and all.
std::string first_lines(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t line = 0; line < count; ++line) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

TEST_F(decode_file, reads_back_what_the_menus_writer_wrote)
{
    for (const std::uint16_t width :
         {std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{6}, std::uint16_t{10}}) {
        for (unsigned level_count = 2; level_count <= 4; ++level_count) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(level_count) + " levels");
            const std::vector<std::uint16_t> levels = test_levels(width, 3, level_count);
            std::vector<std::uint16_t> cells = levels;
            pack_rows_in_place(cells, width, 3, kLevelBits, kFillLevel);
            std::ostringstream console;
            write_image_array(console, cells, 3, width, "out.c");
            const decoded_output picture = decode_image_text(file_bytes("out.c"), {});
            EXPECT_EQ(picture.error, decode_error::none);
            EXPECT_EQ(picture.width, width);
            EXPECT_EQ(picture.height, 3u);
            EXPECT_EQ(picture.levels, levels);
        }
    }
}

TEST_F(decode_file, draws_the_font_in_a_grid_of_16_columns)
{
    std::vector<std::uint16_t> words;
    for (const std::uint8_t byte : glyph_table) words.push_back(expand_to_2bpp(byte));
    std::ostringstream console;
    write_font_array(console, words, "example.txt");
    const std::string text = file_bytes("example.txt");
    EXPECT_EQ(output_kind_of(text), output_kind::font_text);
    const decoded_output picture = decode_font_text(text);
    ASSERT_EQ(picture.error, decode_error::none);
    ASSERT_EQ(picture.width, 16u * 17 - 1);
    ASSERT_EQ(picture.height, 6u * 25 - 1);
    const auto at = [&](std::size_t x, std::size_t y) { return picture.levels[y * picture.width + x]; };
    // '!' (glyph 1, cell from x = 17): ink in columns 6..8 of rows 7..14 and 16..18.
    for (std::size_t y = 0; y < 24; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            const bool ink = x >= 6 && x <= 8 && ((y >= 7 && y <= 14) || (y >= 16 && y <= 18));
            EXPECT_EQ(at(17 + x, y), ink ? 0 : 3) << x << "," << y;
            EXPECT_EQ(at(x, y), 3) << "space " << x << "," << y;
        }
    }
    for (std::size_t y = 0; y < picture.height; ++y) EXPECT_EQ(at(16, y), 2) << "gap column, row " << y;
    for (std::size_t x = 0; x < picture.width; ++x) EXPECT_EQ(at(x, 24), 2) << "gap row, column " << x;
    EXPECT_EQ(at(11 * 17, 5 * 25), 2);  // glyph 91: none
    EXPECT_EQ(at(picture.width - 1, picture.height - 1), 2);

    const std::string one_line = "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ";
    const std::string head = "This is a line.\nThis is another line.\n\n\nArray [] = {\n";
    struct {
        const char* comment;
        std::string text;
        decode_error error;
        std::size_t line;
    } const cases[] = {
        {"cut after a glyph", first_lines(text, 6), decode_error::truncated, 7},
        {"a glyph short", head + one_line + "\n", decode_error::wrong_count, 6},
        {"hex", head + "0x1, \n", decode_error::bad_number, 6},
        {"beyond a byte", head + "256, \n", decode_error::bad_number, 6},
        {"leading zero", head + "07, \n", decode_error::bad_number, 6},
        {"header changed", "This is a line.\nThis is one more line.\n", decode_error::unexpected_text, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_output broken = decode_font_text(c.text);
        EXPECT_EQ(broken.error, c.error);
        EXPECT_EQ(broken.line, c.line);
    }
}

TEST(decode_c_source, reads_the_pair_with_comments_and_either_layout)
{
    const std::vector<std::uint8_t> packed = {0xf, 0x80, 0x9f, 0x30};
    const c_pair pair = c_pair_of(packed, 6, 2, 4, false);
    EXPECT_EQ(output_kind_of(pair.source), output_kind::c_source);
    const auto crlf = [](const std::string& text) {
        std::string out;
        for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    for (const c_pair& p : {pair, c_pair{crlf(pair.source), crlf(pair.header)}}) {
        const decoded_output picture = decode_c_source(p.source, p.header, {});
        EXPECT_EQ(picture.error, decode_error::none);
        EXPECT_EQ(picture.width, 6u);
        EXPECT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.level_count, 4u);
        EXPECT_EQ(picture.levels, worked_levels);
    }

    // Inverted values 0 0 3 3 2 0 / 2 1 3 3 0 3: plane 1 bits 001110 / 101101,
    // plane 0 bits 001100 / 011101, padded to a byte with 0 bits.
    const std::vector<std::uint8_t> planes = {0x38, 0xb4, 0x30, 0x74};
    const c_pair plane_pair = c_pair_of(planes, 6, 2, 4, true);
    // The header names the layout (PIC_PLANE_BYTES or PIC_ROW_BYTES), so
    // either pair is read with or without --layout planes.
    for (const bool planes_given : {false, true}) {
        SCOPED_TRACE(planes_given);
        const decoded_output from_planes =
            decode_c_source(plane_pair.source, plane_pair.header, {.planes = planes_given});
        EXPECT_EQ(from_planes.error, decode_error::none);
        EXPECT_EQ(from_planes.levels, worked_levels);
        EXPECT_EQ(decode_c_source(pair.source, pair.header, {.planes = planes_given}).levels, worked_levels);
    }
}

TEST(decode_c_source, names_the_line_and_file_of_what_is_wrong)
{
    const c_pair good = c_pair_of(std::vector<std::uint8_t>{0xf, 0x80, 0x9f, 0x30}, 6, 2, 4, false);
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The source's lines: 1-2 comment, 3 include, 4 empty, 5 definition,
    // 6 and 7 rows, 8 "};".
    struct {
        const char* comment;
        std::string source, header;
        decode_error error;
        std::size_t line;
        bool in_header;
    } const cases[] = {
        {"no width", good.source, replaced(good.header, "PIC_WIDTH", "PIC_BREADTH"),
         decode_error::missing_size, 0, true},
        {"width not decimal", good.source, replaced(good.header, "PIC_WIDTH 6", "PIC_WIDTH 6u"),
         decode_error::bad_number, 5, true},
        {"row bytes too few for the width", good.source,
         replaced(good.header, "PIC_ROW_BYTES 2", "PIC_ROW_BYTES 1"), decode_error::wrong_count, 7, true},
        {"header comment open", good.source, good.header + "/* ", decode_error::truncated, 13, true},
        {"bad value", replaced(good.source, "0x9f", "0x9z"), good.header, decode_error::bad_number, 7, false},
        {"decimal value", replaced(good.source, "0x9f", "159"), good.header, decode_error::bad_number, 7,
         false},
        {"word in the data", replaced(good.source, "0x9f,", "x,"), good.header, decode_error::unexpected_text,
         7, false},
        {"missing comma", replaced(good.source, "0x9f,", "0x9f"), good.header, decode_error::unexpected_text,
         7, false},
        {"one value more", replaced(good.source, "0x30, ", "0x30, 0x1, "), good.header,
         decode_error::wrong_count, 7, false},
        {"a row less", replaced(good.source, "    0x9f, 0x30, // row\n", ""), good.header,
         decode_error::wrong_count, 7, false},
        {"cut in the data", good.source.substr(0, good.source.find("0x30")), good.header,
         decode_error::truncated, 7, false},
        {"other name", replaced(good.source, "uint8_t pic[", "uint8_t pict["), good.header,
         decode_error::missing_data, 0, false},
        {"source comment open", replaced(good.source, "// row\n};", "/* row\n};"), good.header,
         decode_error::truncated, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_output picture = decode_c_source(c.source, c.header, {});
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        EXPECT_EQ(picture.in_header, c.in_header);
    }
}

TEST(decode_bin, reads_packed_bytes_and_planes_of_the_given_size)
{
    const std::vector<std::uint8_t> packed = {0xf, 0x80, 0x9f, 0x30};
    EXPECT_EQ(decode_bin(packed, 6, 2, {}).levels, worked_levels);
    // 3 x 1, levels 0 1 3: inverted values 3 2 0, plain values 0 1 3.
    EXPECT_EQ(decode_bin(std::vector<std::uint8_t>{0xC0, 0x80}, 3, 1, {.planes = true}).levels,
              (std::vector<std::uint16_t>{0, 1, 3}));
    EXPECT_EQ(
        decode_bin(std::vector<std::uint8_t>{0x20, 0x60}, 3, 1, {.planes = true, .invert = false}).levels,
        (std::vector<std::uint16_t>{0, 1, 3}));
    EXPECT_EQ(decode_bin(packed, 6, 1, {}).error, decode_error::wrong_size);
    EXPECT_EQ(decode_bin(packed, 6, 3, {}).error, decode_error::wrong_size);
    EXPECT_EQ(decode_bin(packed, 70000, 1, {}).error, decode_error::size_unsupported);
    EXPECT_EQ(decode_bin({}, 0, 0, {}).error, decode_error::none);
}

TEST(decode_output, round_trips_odd_widths_every_level_count_and_layout)
{
    for (const std::uint32_t width : {1u, 3u, 5u, 7u, 9u, 13u}) {
        for (const std::uint32_t height : {1u, 4u}) {
            for (unsigned level_count = 2; level_count <= 4; ++level_count) {
                for (const bool invert : {true, false}) {
                    for (const bool planes : {false, true}) {
                        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                                     std::to_string(level_count) + " levels, invert " +
                                     std::to_string(invert) + ", planes " + std::to_string(planes));
                        const std::vector<std::uint16_t> levels = test_levels(width, height, level_count);
                        const panel_format layout{.planes = planes, .invert = invert};
                        const std::vector<std::uint8_t> bytes =
                            planes ? plane_bytes(levels, width, height, invert)
                                   : packed_bytes(levels, width, height, invert);
                        const std::size_t per_row = planes ? (width + 7) / 8 : (width + 3) / 4;
                        const c_pair pair = c_pair_of(bytes, width, height, level_count, planes);
                        const decoded_output decoded[] = {
                            decode_bin(bytes, width, height, layout),
                            decode_image_text(image_text_of(bytes, per_row, height, width), layout),
                            decode_c_source(pair.source, pair.header, layout),
                        };
                        for (const decoded_output& picture : decoded) {
                            EXPECT_EQ(picture.error, decode_error::none) << picture.line;
                            EXPECT_EQ(picture.width, width);
                            EXPECT_EQ(picture.height, height);
                            EXPECT_EQ(picture.levels, levels);
                        }
                    }
                }
            }
        }
    }
}

TEST(decode_error_text, every_error_has_a_german_text)
{
    EXPECT_EQ(decode_error_text(decode_error::truncated), "Datei endet vorzeitig");
    EXPECT_EQ(decode_error_text(decode_error::wrong_size), "Dateigroesse passt nicht zu Breite und Hoehe");
    for (int e = 1; e <= static_cast<int>(decode_error::wrong_size); ++e) {
        EXPECT_FALSE(decode_error_text(static_cast<decode_error>(e)).empty()) << e;
    }
}

// A reader handing on `text` in pieces of at most `piece` bytes.
text_reader pieces_of(const std::string& text, std::size_t piece)
{
    return [&text, piece, at = std::size_t{0}](char* into, std::size_t size) mutable {
        const std::size_t got = text.copy(into, std::min(size, piece), at);
        at += got;
        return got;
    };
}

std::string hex_of(std::uint8_t byte)
{
    constexpr std::string_view digits = "0123456789abcdef";
    if (byte == 0) return "0";
    std::string text = "0x";
    if (byte >= 16) text += digits[byte >> 4];
    return text + digits[byte & 15];
}

// The menu's image array text for packed rows of `width` pixels.
std::string image_text(std::uint32_t width, const std::vector<std::vector<std::uint8_t>>& rows)
{
    std::string text = "\n\n  Bild-Array [] = {\n  " + std::to_string(rows.size()) +
                       ", /* height BMP file */\n  " + std::to_string(width) +
                       ", /* width BMP file */\n\n  /* eigentliche Image-Daten */\n\n  ";
    for (const auto& row : rows) {
        for (const std::uint8_t byte : row) text += hex_of(byte) + ", ";
        text += "\n  ";
    }
    return text + "};\n";
}

// Pseudo-random bytes, the same on every build.
std::vector<std::vector<std::uint8_t>> rows_of(std::size_t count, std::size_t row_bytes)
{
    std::vector<std::vector<std::uint8_t>> rows(count, std::vector<std::uint8_t>(row_bytes));
    std::uint32_t state = 12345;
    for (auto& row : rows) {
        for (std::uint8_t& byte : row) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(state >> 16);
        }
    }
    return rows;
}

// Level of pixel x of a packed, inverted row, worked out bit by bit.
unsigned level_in(const std::vector<std::uint8_t>& row, std::size_t x)
{
    const unsigned shift = 6 - 2 * static_cast<unsigned>(x % 4);
    return 3 - (unsigned{row[x / 4]} >> shift & 3u);
}

using decoder = std::function<decoded_levels(const text_reader&)>;

void expect_same_in_pieces(const std::string& text, const decoder& decode)
{
    const decoded_levels whole = decode(reader_of(text));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                    std::size_t{4093}, std::size_t{65535}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const decoded_levels parts = decode(pieces_of(text, piece));
        EXPECT_EQ(parts.error, whole.error);
        EXPECT_EQ(parts.line, whole.line);
        EXPECT_EQ(parts.width, whole.width);
        EXPECT_EQ(parts.height, whole.height);
        EXPECT_EQ(parts.packed, whole.packed);
    }
}

TEST(decode_in_pieces, a_large_image_text_gives_its_levels_in_pieces_of_any_size)
{
    // 1000 x 60 pixels: about 90 kB of text, more than one block.
    const std::uint32_t width = 1000;
    const auto rows = rows_of(60, 250);
    const std::string text = image_text(width, rows);
    ASSERT_GT(text.size(), std::size_t{64 * 1024});
    const decoder image = [](const text_reader& r) { return read_image_text(r, {}); };
    const decoded_levels picture = image(reader_of(text));
    ASSERT_EQ(picture.error, decode_error::none);
    const std::vector<std::uint16_t> levels = unpacked_levels(picture);
    ASSERT_EQ(levels.size(), std::size_t{width} * rows.size());
    for (std::size_t y = 0; y < rows.size(); y += 7) {
        for (std::size_t x = 0; x < width; x += 13) {
            ASSERT_EQ(levels[y * width + x], level_in(rows[y], x)) << x << ", " << y;
        }
    }
    expect_same_in_pieces(text, image);

    // A fault far into the text is named on the same line, however it comes.
    std::string broken = text;
    const std::size_t last_row = broken.rfind("0x");
    broken.replace(last_row, 2, "0y");
    const decoded_levels refused = image(reader_of(broken));
    EXPECT_EQ(refused.error, decode_error::bad_number);
    EXPECT_EQ(refused.line, 8u + rows.size());
    expect_same_in_pieces(broken, image);
}

// A C pair: the header's macros, then the source with `body`.
c_pair picture_pair(const std::string& body)
{
    return {"/* S1DPACK_STORAGE */\n#include \"pic.h\"\n" + body,
            "#define PIC_WIDTH 6\n#define PIC_HEIGHT 2\n#define PIC_ROW_BYTES 2\n"};
}

TEST(decode_in_pieces, a_c_source_is_read_in_pieces_as_whole_and_an_open_comment_still_comes_first)
{
    const struct {
        const char* what;
        std::string body;
        decode_error error;
        std::size_t line;
    } cases[] = {
        {"picture", "const uint8_t pic[4] = {\n  0x0f, 0x80,\n  0x9f, 0x30,\n};\n", decode_error::none, 0},
        {"a long comment between the values",
         "const uint8_t pic[4] = {\n  0x0f, /*" + std::string(70000, '*') + "*/ 0x80,\n  0x9f, 0x30,\n};\n",
         decode_error::none, 0},
        // The values are wrong on line 5, but the comment opened on line 8
        // cuts the source short, and that is what is said.
        {"a bad value, then a comment left open",
         "const uint8_t pic[4] = {\n  0x0f, 0x80,\n  0x9g, 0x30,\n};\n\n/* open\n", decode_error::truncated,
         8},
        {"a bad value", "const uint8_t pic[4] = {\n  0x0f, 0x80,\n  0x9g, 0x30,\n};\n",
         decode_error::bad_number, 5},
        {"a commas only definition", "const uint8_t pic[4] = {" + std::string(100000, ',') + "};\n",
         decode_error::unexpected_text, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const c_pair pair = picture_pair(c.body);
        const decoder source = [&](const text_reader& r) {
            return read_c_source(r, reader_of(pair.header), {});
        };
        const decoded_levels picture = source(reader_of(pair.source));
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        if (c.error == decode_error::none) {
            // Inverted values 0 0 3 3 2 0 / 2 1 3 3 0 3.
            EXPECT_EQ(unpacked_levels(picture),
                      (std::vector<std::uint16_t>{3, 3, 0, 0, 1, 3, 1, 2, 0, 0, 3, 0}));
        }
        expect_same_in_pieces(pair.source, source);
    }
}

TEST(decode_in_pieces, the_kind_is_told_from_pieces_as_from_the_whole_text)
{
    const std::string c_text = std::string(100, '\n') + "const uint8_t a[1] S1DPACK_STORAGE;";
    const std::string image = " \r\n\t\n  Bild-Array [] = {\n";
    const std::string font = "\n\nThis is a line.\n";
    const std::string neither = "This is a lin";
    for (const auto& [text, kind] :
         {std::pair{c_text, output_kind::c_source}, std::pair{image, output_kind::image_text},
          std::pair{font, output_kind::font_text}, std::pair{neither, output_kind::unknown}}) {
        ASSERT_EQ(output_kind_of(text), kind) << text;
        // Split in two at every place, the mark's own included.
        for (std::size_t at = 0; at <= text.size(); ++at) {
            output_kind_scan scan;
            scan.add(std::string_view(text).substr(0, at));
            scan.add(std::string_view(text).substr(at));
            EXPECT_EQ(scan.kind(), kind) << text << " split at " << at;
        }
    }
}

}  // namespace
