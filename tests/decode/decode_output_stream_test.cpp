// The decoders reading their text as it comes: in pieces of any size they
// give what the whole text gives, and the font writers' C pairs become the
// glyph sheet of the array text.

#include "decode/decode_output.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/glyph_table.h"
#include "font/user_font_writer.h"
#include "tests/test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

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
struct c_pair {
    std::string header;
    std::string source;
};

c_pair picture_pair(const std::string& body)
{
    return {"#define PIC_WIDTH 6\n#define PIC_HEIGHT 2\n#define PIC_ROW_BYTES 2\n",
            "/* S1DPACK_STORAGE */\n#include \"pic.h\"\n" + body};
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

// --- fonts -----------------------------------------------------------------

using font_decode = in_scratch_dir;

std::string written(const std::function<void(text_writer&)>& put)
{
    std::FILE* file = std::fopen("written.txt", "wb");
    {
        text_writer out(file);
        put(out);
        out.finish();
    }
    std::fclose(file);
    return file_bytes("written.txt");
}

// The sheet's level at (x, y).
unsigned level_at(const decoded_levels& picture, std::size_t x, std::size_t y)
{
    return unpacked_levels(picture)[y * picture.width + x];
}

TEST_F(font_decode, the_built_in_fonts_c_pair_gives_the_sheet_of_its_array_text)
{
    std::vector<std::uint16_t> words(kGlyphTableSize);
    for (std::size_t i = 0; i < kGlyphTableSize; ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    const std::string array = written([&](text_writer& out) { put_font_array(out, words); });
    const std::string header = written([&](text_writer& out) { put_font_c_header(out, "font_16x24"); });
    const std::string source =
        written([&](text_writer& out) { put_font_c_source(out, "font_16x24", "font_16x24.h", words); });
    const decoded_levels from_array = read_font_text(reader_of(array), {});
    const decoded_levels from_c = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(from_array.error, decode_error::none);
    ASSERT_EQ(from_c.error, decode_error::none) << from_c.line;
    // 91 glyphs of 16 x 24, 16 to a row, 1 pixel apart: 271 x 149.
    EXPECT_EQ(from_c.width, 271u);
    EXPECT_EQ(from_c.height, 149u);
    EXPECT_EQ(from_c.packed, from_array.packed);
}

// Two glyphs of 3 x 2: 'A' with the rows # . # / . # . in ink, and the
// second with its top row inked. Strip bytes: row 0 of 'A' 11 00 11 00.
font_cells two_cells()
{
    font_cells cells;
    cells.width = 3;
    cells.height = 2;
    cells.ascent = 2;
    cells.glyph_bytes = 4;
    cells.code_points = {0x41, 0xC4};
    cells.bytes = {0xCC, 0x00, 0x30, 0x00, 0xFC, 0x00, 0x00, 0x00};
    return cells;
}

TEST_F(font_decode, a_user_fonts_c_pair_gives_its_cells_from_the_header)
{
    const font_cells cells = two_cells();
    const std::string header = written([&](text_writer& out) { put_cells_c_header(out, cells, "two"); });
    const std::string source =
        written([&](text_writer& out) { put_cells_c_source(out, cells, "two", "two.h"); });
    const decoded_levels sheet = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(sheet.error, decode_error::none) << sheet.line;
    EXPECT_EQ(sheet.width, 16u * 4 - 1);
    EXPECT_EQ(sheet.height, 2u);
    // Ink is level 0, background 3, the gaps and the empty cells 2.
    const unsigned expected[2][9] = {{0, 3, 0, 2, 0, 0, 0, 2, 2}, {3, 0, 3, 2, 3, 3, 3, 2, 2}};
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 9; ++x)
            EXPECT_EQ(level_at(sheet, x, y), expected[y][x]) << x << ", " << y;
    }
    EXPECT_EQ(level_at(sheet, 62, 1), 2u);

    // The same glyphs as array text, with the cell given.
    const std::string array = written([&](text_writer& out) { put_cells_array(out, cells); });
    EXPECT_EQ(read_font_text(reader_of(array), {3, 2}).packed, sheet.packed);
}

TEST_F(font_decode, a_proportional_fonts_glyphs_sit_on_the_baseline_by_their_metrics)
{
    // A line of 3 rows, 2 above the baseline. 'A': 2 x 2, one pixel left of
    // the pen, on the baseline, advancing 3: rows ## / #. ; the second: one
    // pixel, one right of the pen and one below the baseline.
    proportional_font font;
    font.box = {4, 3, -1, -1};
    font.glyphs = {{0x41, 2, 2, -1, 0, 3, 0}, {0x42, 1, 1, 1, -1, 2, 4}};
    font.bytes = {0xF0, 0x00, 0xC0, 0x00, 0xC0, 0x00};
    const std::string header =
        written([&](text_writer& out) { put_proportional_c_header(out, font, "prop"); });
    const std::string source =
        written([&](text_writer& out) { put_proportional_c_source(out, font, "prop", "prop.h"); });
    const decoded_levels sheet = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(sheet.error, decode_error::none) << sheet.line;
    // Cells from 1 left of the pen to 3 right of it (the advance): 4 wide.
    EXPECT_EQ(sheet.width, 16u * 5 - 1);
    EXPECT_EQ(sheet.height, 3u);
    const unsigned expected[3][10] = {
        {0, 0, 3, 3, 2, 3, 3, 3, 3, 2},
        {0, 3, 3, 3, 2, 3, 3, 3, 3, 2},
        {3, 3, 3, 3, 2, 3, 3, 0, 3, 2},
    };
    for (std::size_t y = 0; y < 3; ++y) {
        for (std::size_t x = 0; x < 10; ++x)
            EXPECT_EQ(level_at(sheet, x, y), expected[y][x]) << x << ", " << y;
    }
}

TEST_F(font_decode, a_fonts_c_pair_that_does_not_add_up_is_refused_with_its_line)
{
    const font_cells cells = two_cells();
    const std::string header = written([&](text_writer& out) { put_cells_c_header(out, cells, "two"); });
    const std::string source =
        written([&](text_writer& out) { put_cells_c_source(out, cells, "two", "two.h"); });
    proportional_font font;
    font.box = {4, 3, -1, -1};
    font.glyphs = {{0x41, 2, 2, -1, 0, 3, 0}};
    font.bytes = {0xF0, 0x00, 0xC0, 0x00};
    const std::string prop_header =
        written([&](text_writer& out) { put_proportional_c_header(out, font, "p"); });
    const std::string prop_source =
        written([&](text_writer& out) { put_proportional_c_source(out, font, "p", "p.h"); });
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const auto line_of = [](const std::string& text, const std::string& part) {
        const std::size_t at = text.find(part);
        return static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
               1;
    };
    const struct {
        const char* what;
        std::string header, source;
        decode_error error;
        std::size_t line;
        bool in_header;
    } cases[] = {
        {"a glyph byte short", header, replaced(source, "0xfc, 0x00, ", "0xfc, "), decode_error::wrong_count,
         line_of(source, "};"), false},
        {"glyph bytes that are not the cell's", replaced(header, "GLYPH_BYTES 4", "GLYPH_BYTES 6"), source,
         decode_error::wrong_count, line_of(header, "GLYPH_BYTES 4"), true},
        {"a glyph byte in decimal", header, replaced(source, "0xcc", "204"), decode_error::bad_number,
         line_of(source, "0xcc"), false},
        {"no glyphs", replaced(header, "GLYPH_COUNT 2", "GLYPH_COUNT 0"), source, decode_error::missing_data,
         0, true},
        {"a glyph beyond the bytes", prop_header, replaced(prop_source, "-1, 0, 3, 0}", "-1, 0, 3, 1}"),
         decode_error::bad_number, line_of(prop_source, "};"), false},
        {"metrics of a glyph too few", prop_header, replaced(prop_source, "-1, 0, 3, 0}", "-1, 0, 3}"),
         decode_error::wrong_count, line_of(prop_source, "};"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const decoded_levels picture = read_c_source(reader_of(c.source), reader_of(c.header), {});
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        EXPECT_EQ(picture.in_header, c.in_header);
        EXPECT_TRUE(picture.packed.empty());
    }
}

}  // namespace
