#include "tests/cli/cli_fixtures.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST_F(s1dpack, font_array_is_the_menus_example_txt)
{
    run_dialogue("a\nc\n");
    const std::string menu_font = file_bytes("example.txt");
    std::filesystem::remove("example.txt");
    EXPECT_EQ(run({"font"}).status, 0);
    EXPECT_EQ(file_bytes("example.txt"), menu_font);
    EXPECT_EQ(run({"font", "-o", "other.txt"}).status, 0);
    EXPECT_EQ(file_bytes("other.txt"), menu_font);
    const run_result to_stdout = run({"font", "-o", "-"});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(to_stdout.out, menu_font);
}

// Two glyphs of 4 x 4 pixels, 'A' and its umlaut:
//   .##.   #..#
//   #..#   .##.
//   ####   ####
//   #..#   #..#
const std::string two_glyph_bdf =
    "STARTFONT 2.1\nFONT test\nSIZE 4 75 75\nFONTBOUNDINGBOX 4 4 0 0\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 4 0 0\nBITMAP\n60\n90\nF0\n90\nENDCHAR\n"
    "STARTCHAR Adieresis\nENCODING 196\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 4 0 "
    "0\nBITMAP\n90\n60\nF0\n90\nENDCHAR\n"
    "ENDFONT\n";

TEST_F(s1dpack, font_from_a_bdf_file_in_the_order_of_the_list)
{
    write_file("f.bdf", two_glyph_bdf);
    // One strip of 8 columns, two bytes a row, ink 11: ".##." is 00111100
    // (60) and the four fill pixels 0; "#..#" 11000011 (195); "####" 255.
    const std::string umlaut = "195, 0, 60, 0, 255, 0, 195, 0, \n";
    const std::string a = "60, 0, 195, 0, 255, 0, 195, 0, \n";
    const std::string head = "This is a line.\nThis is another line.\n\n\nArray [] = {\n";
    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--chars", "0xC4,65"}).status, 0);
    EXPECT_EQ(file_bytes("f.txt"), with_platform_eol(head + umlaut + a + "};\n"));

    const run_result missing = run({"font", "--bdf", "f.bdf", "--chars", "65-66", "-o", "m.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("s1dpack: f.bdf: "), std::string::npos);
    EXPECT_NE(missing.err.find("U+0042"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists("m.txt"));

    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--chars", "65-66", "--missing", "blank", "-o", "m.txt"}).status,
              0);
    EXPECT_EQ(file_bytes("m.txt"), with_platform_eol(head + a + "0, 0, 0, 0, 0, 0, 0, 0, \n};\n"));

    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--chars", "65,196", "-f", "c"}).status, 0);
    EXPECT_NE(file_bytes("f.h").find("#define F_GLYPH_WIDTH 4"), std::string::npos);
    ASSERT_EQ(
        run({"font", "--bdf", "f.bdf", "--chars", "65,196", "-f", "c", "--proportional", "-o", "p.c"}).status,
        0);
    EXPECT_TRUE(std::filesystem::exists("p.h"));

    ASSERT_EQ(run({"decode", "-o", "sheet.png", "--cell", "4x4", "f.txt"}).status, 0);
    // Two glyphs in the first of 16 columns: 16 * 5 - 1 by 4.
    EXPECT_EQ(png_size(file_bytes("sheet.png")), std::pair(79u, 4u));
}

// The value of "#define NAME value" in `text`, or -1.
long define_of(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("#define " + name + " ");
    return at == std::string::npos ? -1 : std::stol(text.substr(at + name.size() + 9));
}

TEST_F(s1dpack, a_truetype_font_from_debian_gives_a_decodable_sheet)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::vector<std::string> font = {
        "font", "--ttf", dejavu, "--size", "24", "--chars", "32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC"};
    std::vector<std::string> as_c = font;
    as_c.insert(as_c.end(), {"-f", "c", "-o", "dejavu.c"});
    ASSERT_EQ(run(as_c).status, 0);
    std::vector<std::string> as_text = font;
    as_text.insert(as_text.end(), {"-o", "dejavu.txt"});
    ASSERT_EQ(run(as_text).status, 0);
    const std::string header = file_bytes("dejavu.h");
    const long width = define_of(header, "DEJAVUSANS_24_GLYPH_WIDTH");
    const long height = define_of(header, "DEJAVUSANS_24_GLYPH_HEIGHT");
    EXPECT_EQ(define_of(header, "DEJAVUSANS_24_GLYPH_COUNT"), 102);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const std::string cell = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_EQ(run({"decode", "-o", "sheet.png", "--cell", cell, "dejavu.txt"}).status, 0);
    // 102 glyphs: 16 columns, 7 rows, one pixel between cells.
    EXPECT_EQ(png_size(file_bytes("sheet.png")), std::pair(static_cast<unsigned>(16 * (width + 1) - 1),
                                                           static_cast<unsigned>(7 * (height + 1) - 1)));
}

// Written as BDF, a font can be edited in a font editor and converted back:
// the built-in font comes back as exactly the menu's example.txt.
TEST_F(s1dpack, a_font_written_as_bdf_converts_back_exactly)
{
    ASSERT_EQ(run({"font"}).status, 0);
    const run_result written = run({"font", "-f", "bdf"});
    ASSERT_EQ(written.status, 0);
    EXPECT_EQ(written.err, "");
    ASSERT_EQ(run({"font", "--bdf", "font_16x24.bdf", "--chars", "32-122", "-o", "back.txt"}).status, 0);
    EXPECT_EQ(file_bytes("back.txt"), file_bytes("example.txt"));

    // A BDF of the user's, through BDF again: the same array text.
    ASSERT_EQ(
        run({"font", "--bdf", "font_16x24.bdf", "--chars", "65,0x67", "-f", "bdf", "-o", "two.bdf"}).status,
        0);
    ASSERT_EQ(run({"font", "--bdf", "two.bdf", "--chars", "65,0x67", "-o", "two.txt"}).status, 0);
    ASSERT_EQ(run({"font", "--bdf", "font_16x24.bdf", "--chars", "65,0x67", "-o", "direct.txt"}).status, 0);
    EXPECT_EQ(file_bytes("two.txt"), file_bytes("direct.txt"));

    // A character the font lacks is refused, unless it may be left out.
    const run_result missing =
        run({"font", "--bdf", "two.bdf", "--chars", "65,66", "-f", "bdf", "-o", "m.bdf"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "s1dpack: two.bdf: Zeichen U+0042 fehlt in der Schrift\n");
    EXPECT_FALSE(std::filesystem::exists("m.bdf"));
    EXPECT_EQ(run({"font", "--bdf", "two.bdf", "--chars", "65,66", "--missing", "blank", "-f", "bdf", "-o",
                   "m.bdf"})
                  .status,
              0);
    EXPECT_NE(file_bytes("m.bdf").find("CHARS 1" + std::string(kEol)), std::string::npos);
}

// Characters for the CGRAM from the two 4 x 4 glyphs, in 8 x 8 cells: one
// byte a row, the glyph from the top left, the other four rows and columns
// clear: 'A' .##. 0x60, #..# 0x90, #### 0xF0; the umlaut #..# .##. #### #..#.
TEST_F(s1dpack, font_cgram_numbers_the_characters_from_the_first_code)
{
    write_file("f.bdf", two_glyph_bdf);
    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--cgram", "8x8", "--chars", "196,65", "--first-code", "128",
                   "-f", "c", "-o", "cg.c"})
                  .status,
              0);
    const std::string source = file_bytes("cg.c");
    EXPECT_NE(source.find("/* U+00C4 */ {0x90, 0x60, 0xf0, 0x90, 0x00, 0x00, 0x00, 0x00},"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find("/* U+0041 A */ {0x60, 0x90, 0xf0, 0x90, 0x00, 0x00, 0x00, 0x00},"),
              std::string::npos);
    // Named after the font file; sorted by code point, 'A' the second glyph, code 129.
    EXPECT_NE(source.find("f_char_codes[2][2] S1DPACK_STORAGE = {" + std::string(kEol) + "    {65, 129}," +
                          std::string(kEol) + "    {196, 128},"),
              std::string::npos)
        << source;
    const std::string header = file_bytes("cg.h");
    EXPECT_EQ(define_of(header, "F_FIRST_CODE"), 128);
    EXPECT_EQ(define_of(header, "F_GLYPH_BYTES"), 8);
    EXPECT_EQ(define_of(header, "F_BPP"), 1);

    // 8 x 16: the same rows, eight clear ones more; the array text one glyph a line.
    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--cgram", "8x16", "--chars", "65"}).status, 0);
    std::string zeros;
    for (int row = 4; row < 16; ++row) zeros += "0, ";
    EXPECT_EQ(file_bytes("f.txt"),
              with_platform_eol("This is a line.\nThis is another line.\n\n\nArray [] = {\n"
                                "96, 144, 240, 144, " +
                                zeros + "\n};\n"));
}

// Beside the ROM (--beside-rom): the 64 CGRAM codes of M0 = 0, 80h..9Fh for
// the first 32 characters, E0h.. for the rest. 33 characters of the built-in
// font, 65..97 ('A'..'a'): 'A' is 128, '`' (96, the 32nd) 159 = 9Fh, 'a'
// (the 33rd) 224 = E0h.
TEST_F(s1dpack, font_cgram_beside_the_rom_takes_codes_80h_and_e0h)
{
    ASSERT_EQ(
        run({"font", "--cgram", "8x8", "--beside-rom", "--chars", "65-97", "-f", "c", "-o", "rom.c"}).status,
        0);
    const std::string source = file_bytes("rom.c");
    for (const char* pair : {"    {65, 128},", "    {96, 159},", "    {97, 224},"})
        EXPECT_NE(source.find(pair + std::string(kEol)), std::string::npos) << pair;
    const std::string header = file_bytes("rom.h");
    EXPECT_EQ(define_of(header, "CGRAM_8X8_FIRST_CODE"), 128);
    EXPECT_NE(header.find("SAG + 0x700"), std::string::npos);
    struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        {{"--cgram", "8x16", "--beside-rom"}, 2, "s1dpack: --beside-rom geht nur mit --cgram 8x8\n"},
        {{"--beside-rom"}, 2, "s1dpack: --beside-rom geht nur mit --cgram 8x8\n"},
        {{"--cgram", "8x8", "--beside-rom", "--first-code", "128"},
         2,
         "s1dpack: --beside-rom und --first-code schliessen sich aus\n"},
        // 32..96 is 65 characters.
        {{"--cgram", "8x8", "--beside-rom", "--chars", "32-96"},
         1,
         "s1dpack: --chars: 65 Zeichen, neben dem ROM fasst das CGRAM 64 (0x80-0x9F, 0xE0-0xFF)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"font", "-o", "out.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        const run_result result = run(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.status == 2 ? c.err + help_line("font") : c.err);
    }
}

TEST_F(s1dpack, font_cgram_refuses_what_the_ram_cannot_hold)
{
    write_file("f.bdf", two_glyph_bdf);
    struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        {{"--cgram", "8x12"}, 2, "s1dpack: ungueltige CGRAM-Zelle (erlaubt: 8x8, 8x16): 8x12\n"},
        {{"--first-code", "3"}, 2, "s1dpack: --first-code geht nur mit --cgram\n"},
        {{"--cgram", "8x8", "--first-code", "256"},
         2,
         "s1dpack: ungueltiger erster Zeichencode (0 bis 255): 256\n"},
        {{"--cgram", "8x8", "--bpp", "1"},
         2,
         "s1dpack: --cell, --proportional, --bpp und -f bdf gehen nicht mit --cgram (8 Pixel breit, 1 Bit je "
         "Pixel)\n"},
        // 32..122 is 91 characters: from code 166 the last would be 256.
        {{"--cgram", "8x16", "--first-code", "166"},
         1,
         "s1dpack: --chars: 91 Zeichen ab Code 166, das CGRAM fasst die Codes 0 bis 255\n"},
        {{"--cgram", "8x8", "--chars", "0-255", "--bdf", "f.bdf", "--missing", "blank"}, 0, ""},
        {{"--cgram", "8x8", "--chars", "0-256"},
         1,
         "s1dpack: --chars: 257 Zeichen ab Code 0, das CGRAM fasst die Codes 0 bis 255\n"},
        {{"--cgram", "8x8", "--chars", "0x7B"}, 1, "s1dpack: --chars: Zeichen U+007B fehlt in der Schrift\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"font", "-o", "out.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        const run_result result = run(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.status == 2 ? c.err + help_line("font") : c.err);
    }
    // Built-in, from code 165 the 91 characters end at 255.
    EXPECT_EQ(run({"font", "--cgram", "8x16", "--first-code", "165", "-f", "c"}).status, 0);
    EXPECT_EQ(define_of(file_bytes("cgram_8x16.h"), "CGRAM_8X16_GLYPH_COUNT"), 91);
}

}  // namespace
