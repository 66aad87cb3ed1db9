#include "font/user_font_writer.h"
#include "font/bdf_reader.h"
#include "font/char_list.h"
#include "font/font_cells.h"
#include "tests/font/font_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// --- the built-in font as BDF ---

// The built-in font as a BDF file, each glyph in the tight box of its ink,
// as a bitmap font editor saves it: the baseline lies below row 18, so the
// box reaches 5 rows below it.
std::string builtin_font_as_bdf()
{
    std::string bdf =
        "STARTFONT 2.1\nFONT -s1dconv-builtin\nSIZE 24 75 75\nFONTBOUNDINGBOX 16 24 0 -5\n"
        "STARTPROPERTIES 1\nFONT_ASCENT 19\nENDPROPERTIES\nCHARS 91\n";
    constexpr char hex[] = "0123456789ABCDEF";
    for (char c = ' '; c <= 'z'; ++c) {
        const ink_box box = box_of(c);
        const bool empty = box.bottom < 0;
        const int width = empty ? 0 : box.right - box.left + 1;
        const int height = empty ? 0 : box.bottom - box.top + 1;
        bdf += "STARTCHAR U" + std::to_string(int{c}) + "\nENCODING " + std::to_string(int{c}) +
               "\nSWIDTH 667 0\nDWIDTH 16 0\nBBX " + std::to_string(width) + " " + std::to_string(height) +
               " " + std::to_string(empty ? 0 : box.left) + " " +
               std::to_string(empty ? 0 : 18 - box.bottom) + "\nBITMAP\n";
        for (int row = 0; row < height; ++row) {
            for (int byte = 0; byte < (width + 7) / 8; ++byte) {
                unsigned bits = 0;
                for (int k = 0; k < 8; ++k) {
                    const int column = box.left + byte * 8 + k;
                    if (byte * 8 + k < width && ink(c, box.top + row, column)) bits |= 0x80u >> k;
                }
                bdf += hex[bits >> 4];
                bdf += hex[bits & 15];
            }
            bdf += '\n';
        }
        bdf += "ENDCHAR\n";
    }
    return bdf + "ENDFONT\n";
}

using user_font_file = in_scratch_dir;

TEST_F(user_font_file, builtin_font_through_bdf_gives_exactly_the_font_export)
{
    std::ostringstream console;
    write_font_array(console, widened_font(), "example.txt");

    const std::string bdf = builtin_font_as_bdf();
    const char_list list = parse_char_list(kDefaultCharList);
    const bdf_font font = read_bdf(bytes_of(bdf), list.code_points);
    ASSERT_EQ(font.error, bdf_error::none);
    const font_cells cells = place_in_cells(font.font, {});
    ASSERT_EQ(cells.error, cell_error::none);
    EXPECT_EQ(cells.glyph_bytes, 96u);
    std::FILE* file = std::fopen("from_bdf.txt", "w");
    ASSERT_NE(file, nullptr);
    text_writer out(file);
    put_cells_array(out, cells);
    EXPECT_TRUE(out.finish());
    std::fclose(file);
    EXPECT_EQ(file_bytes("from_bdf.txt"), file_bytes("example.txt"));
    EXPECT_NE(bdf.find("BBX 3 12 6 0\n"), std::string::npos);  // '!': columns 6..8, rows 7..18
}

// --- writing user fonts ---

void write_text(const char* path, const std::function<void(text_writer&)>& put)
{
    std::FILE* file = std::fopen(path, "w");
    ASSERT_NE(file, nullptr) << path;
    text_writer out(file);
    put(out);
    EXPECT_TRUE(out.finish());
    std::fclose(file);
}

TEST_F(user_font_file, array_text_has_one_glyph_a_line_for_any_cell)
{
    const font_cells cells = place_in_cells(small_bdf({'A', 0xC4}), {});
    write_text("font.txt", [&](text_writer& out) { put_cells_array(out, cells); });
    EXPECT_EQ(file_bytes("font.txt"),
              with_platform_eol("This is a line.\nThis is another line.\n\n\nArray [] = {\n"
                                "0, 0, 0, 0, 63, 0, 51, 0, 63, 0, 51, 0, 0, 0, 0, 0, \n"
                                "0, 0, 0, 0, 51, 0, 0, 0, 63, 0, 51, 0, 63, 0, 255, 192, \n"
                                "};\n"));
}

#ifndef _WIN32
// The C pair of a font in cells and of a proportional font, compiled and run
// as C99 and as C++17 with every warning an error, by a program that checks
// the tables against the small font's glyphs worked out above.
constexpr std::string_view kCheckProgram = R"(#include "font.h"
#include "pfont.h"
int main(void)
{
    if (FONT_GLYPH_COUNT != 3 || FONT_GLYPH_WIDTH != 6 || FONT_GLYPH_HEIGHT != 8 || FONT_GLYPH_BYTES != 16) return 1;
    if (FONT_FIRST_CHAR != 32 || FONT_LAST_CHAR != 196 || FONT_ASCENT != 6) return 2;
    if (font[0][4] != 0x3F || font[1][14] != 0xFF || font[1][15] != 0xC0 || font[2][4] != 0) return 3;
    /* sorted by code point: space (glyph 2), A (0), A-umlaut (1) */
    if (font_char_map[0][0] != 32 || font_char_map[0][1] != 2 || font_char_map[1][0] != 65 ||
        font_char_map[1][1] != 0 || font_char_map[2][0] != 196 || font_char_map[2][1] != 1) return 4;
    if (PFONT_GLYPH_COUNT != 3 || PFONT_DATA_BYTES != 20 || PFONT_LINE_HEIGHT != 8 || PFONT_ASCENT != 6) return 5;
    if (pfont_glyphs[1].width != 5 || pfont_glyphs[1].height != 6 || pfont_glyphs[1].x_offset != -1 ||
        pfont_glyphs[1].y_offset != -2 || pfont_glyphs[1].advance != 6 || pfont_glyphs[1].byte_offset != 8) return 6;
    if (pfont[0] != 0xFC || pfont[8 + 10] != 0xFF || pfont[8 + 11] != 0xC0 || pfont_glyphs[2].advance != 4) return 7;
    return 0;
}
)";

TEST_F(user_font_file, c_pair_compiles_as_c99_and_cpp17_without_warnings)
{
    const font_bitmaps font = small_bdf({'A', 0xC4, ' '});
    const font_cells cells = place_in_cells(font, {});
    const proportional_font packed = pack_proportional(font, {});
    write_text("font.h", [&](text_writer& out) { put_cells_c_header(out, cells, "font"); });
    write_text("font.c", [&](text_writer& out) { put_cells_c_source(out, cells, "font", "font.h"); });
    write_text("pfont.h", [&](text_writer& out) { put_proportional_c_header(out, packed, "pfont"); });
    write_text("pfont.c",
               [&](text_writer& out) { put_proportional_c_source(out, packed, "pfont", "pfont.h"); });
    write_file("main.c", kCheckProgram);

    const std::string header = file_bytes("font.h");
    EXPECT_NE(header.find("#ifndef FONT_H\n#define FONT_H\n"), std::string::npos);
    EXPECT_NE(header.find("#include <stdint.h>\n"), std::string::npos);
    EXPECT_NE(header.find("#ifndef S1DPACK_STORAGE\n#define S1DPACK_STORAGE\n#endif\n"), std::string::npos);
    EXPECT_NE(header.find("#ifdef __cplusplus\nextern \"C\" {\n#endif\n"), std::string::npos);
    EXPECT_NE(header.find("#define FONT_GLYPH_BYTES 16\n"), std::string::npos);
    EXPECT_NE(header.find("extern const uint8_t font[3][FONT_GLYPH_BYTES];\n"), std::string::npos);
    EXPECT_NE(file_bytes("font.c").find("const uint8_t font[3][FONT_GLYPH_BYTES] S1DPACK_STORAGE = {\n"
                                        "    /* U+0041 A */ {0x00, 0x00, 0x00, 0x00, 0x3f, 0x00, "),
              std::string::npos);

    const char* const builds[] = {
        "gcc -std=c99 -Wall -Wextra -pedantic -Werror font.c pfont.c main.c -o check_c 2>&1 && ./check_c",
        "g++ -std=c++17 -Wall -Wextra -pedantic -Werror -x c++ font.c pfont.c main.c -o check_cpp 2>&1 && "
        "./check_cpp",
    };
    for (const char* build : builds) EXPECT_EQ(std::system(build), 0) << build;
}
#endif
}  // namespace
