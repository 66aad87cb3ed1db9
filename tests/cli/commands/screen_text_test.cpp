// s1dpack screen --text1 end to end: a tiny BDF and a two-line text into
// the C pair and the bare bytes, the preview and decode of the pair, and
// the refusals.

#include "image/formats/picture_reader.h"
#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// A box of 8 x 8 on the baseline; 'H' (3 x 3) and 'i' (1 x 4, one column
// right of the pen) standing on it, so in their cells 'H' fills rows 5..7
// (#.# ### #.#: 0xA0 0xE0 0xA0) and 'i' rows 4..7 (0x40 0x00 0x40 0x40).
// No space: the empty cells' space is blank.
const std::string kTinyBdf =
    "STARTFONT 2.1\nFONT tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nCHARS 2\n"
    "STARTCHAR H\nENCODING 72\nDWIDTH 8 0\nBBX 3 3 0 0\nBITMAP\nA0\nE0\nA0\nENDCHAR\n"
    "STARTCHAR i\nENCODING 105\nDWIDTH 8 0\nBBX 1 4 1 0\nBITMAP\n80\n00\n80\n80\nENDCHAR\n"
    "ENDFONT\n";

// 24 x 16 in cells of 8 x 8: three codes a row, two rows. "Hi" / "iH":
// H 0, i 1, the space 2. A --panel or --text-font in `more` takes the
// place of the default one (an option given twice is refused).
std::vector<std::string> text_screen(std::vector<std::string> more)
{
    write_file("tiny.bdf", kTinyBdf);
    write_file("zwei.txt", "Hi\niH\n");
    std::vector<std::string> args = {"screen", "--text1", "zwei.txt"};
    for (const auto& [option, value] :
         {std::pair{"--panel", "24x16"}, std::pair{"--text-font", "tiny.bdf"}}) {
        if (std::find(more.begin(), more.end(), option) == more.end())
            args.insert(args.end(), {option, value});
    }
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(s1dpack, screen_text1_writes_the_codes_and_the_cgram)
{
    const run_result made = run(text_screen({"-o", "text.c"}));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    const std::string header = file_bytes("text.h");
    // Two characters in cells of 8 x 8: beside the ROM (M0 = 0), H 80h and i
    // 81h, the empty cells the ROM's blank 00h. AP 3 x 2 text rows = 6 bytes
    // at 0; code 80h's glyph no lower than 400h = 1024 (SAG 0), 2 glyphs of
    // 8 bytes there: 1040 bytes in all.
    for (const char* define :
         {"#define TEXT_LAYER1_BYTES 6u ", "#define TEXT_CGRAM_ADDRESS 1024u ",
          "#define TEXT_CGRAM_BYTES 16u ", "#define TEXT_VRAM_BYTES 1040u ", "#define TEXT_AP 3u ",
          "#define TEXT_LAYERS 1u\n", "#define TEXT_DISPLAY_ON_BYTES 4u "})
        EXPECT_TRUE(holds(header, with_platform_eol(define))) << define;
    EXPECT_TRUE(holds(header, "extern const uint8_t text_layer1[TEXT_LAYER1_BYTES];"));
    EXPECT_TRUE(holds(header, "extern const uint8_t text_cgram[TEXT_CGRAM_BYTES];"));
    EXPECT_FALSE(holds(header, "TEXT_SAG"));
    const std::string source = file_bytes("text.c");
    EXPECT_TRUE(
        holds(source, with_platform_eol("const uint8_t text_layer1[TEXT_LAYER1_BYTES] S1DPACK_STORAGE = {\n"
                                        "  0x80, 0x81, 0x00,\n  0x81, 0x80, 0x00,\n};\n")))
        << source;
    EXPECT_TRUE(holds(
        source,
        with_platform_eol("const uint8_t text_cgram[TEXT_CGRAM_BYTES] S1DPACK_STORAGE = {\n"
                          "  0x00, 0x00, 0x00, 0x00, 0x00, 0xa0, 0xe0, 0xa0, /* 0x80: U+0048 H */\n"
                          "  0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x40, /* 0x81: U+0069 i */\n};\n")));
    // SYSTEM SET P1 with M0 = 0, CGRAM ADR with SAG 0, OVLAY with DM1 = 0.
    EXPECT_TRUE(holds(source, "  0x30, /* P1: "));
    EXPECT_TRUE(holds(source, with_platform_eol("  0x5c, /* CGRAM ADR */\n  0x02, /* 2 parameters */\n"
                                                "  0x00, /* SAG low (0) */\n")));
    EXPECT_TRUE(holds(source, "  0x08, /* MX = OR, DM1 = 0 (layer 1 text)"));

    // The bare bytes: the codes, zeros up to 1024, then the glyphs.
    ASSERT_EQ(run(text_screen({"-f", "bin", "-o", "text.vram"})).status, 0);
    const std::string codes("\x80\x81\x00\x81\x80\x00", 6);
    const std::string glyphs = std::string(5, '\0') + "\xA0\xE0\xA0" + std::string(4, '\0') + "\x40" +
                               std::string(1, '\0') + "\x40\x40";
    EXPECT_EQ(file_bytes("text.vram"), codes + std::string(1024 - 6, '\0') + glyphs);
    EXPECT_TRUE(holds(file_bytes("text.init"), std::string("\x5C\x02\x00\x00", 4)));
    EXPECT_EQ(file_bytes("text.on"), std::string("\x59\x01\x04\x00", 4));
}

// 100 distinct characters, U+0100 .. U+0163 of a BDF in which each is one
// row of dots (its number), on 160 x 48: 20 codes a row, 6 rows, 120
// cells. More than the 64 beside the ROM, so M0 = 1 with SAG = 0 (HFS p.99):
// the 20 empty cells' space makes 101 glyphs, 808 bytes from 0, layer 1
// after them at SAD1 808. P1 = 0x10 | IV 0x20 | M0 0x01 = 0x31.
TEST_F(s1dpack, screen_text1_of_100_characters_takes_the_cgram_alone)
{
    std::string bdf = "STARTFONT 2.1\nFONT rows\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nCHARS 100\n";
    std::string text;
    for (std::uint32_t i = 0; i < 100; ++i) {
        const std::uint32_t point = 0x100 + i;
        const char hex[] = "0123456789ABCDEF";
        bdf += "STARTCHAR c" + std::to_string(i) + "\nENCODING " + std::to_string(point) +
               "\nDWIDTH 8 0\nBBX 8 1 0 0\nBITMAP\n" + hex[(i + 1) >> 4 & 0xF] + hex[(i + 1) & 0xF] +
               "\nENDCHAR\n";
        text += static_cast<char>(0xC0 | point >> 6);  // two bytes: 110xxxxx 10xxxxxx
        text += static_cast<char>(0x80 | (point & 0x3F));
        if (i % 20 == 19) text += '\n';
    }
    write_file("rows.bdf", bdf + "ENDFONT\n");
    write_file("hundert.txt", text);
    const run_result made = run({"screen", "--panel", "160x48", "--text1", "hundert.txt", "--text-font",
                                 "rows.bdf", "--preview", "h.png", "-o", "hundert.c"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string header = file_bytes("hundert.h");
    for (const char* define : {"#define HUNDERT_CGRAM_ADDRESS 0u ", "#define HUNDERT_CGRAM_BYTES 808u ",
                               "#define HUNDERT_SAD1 808u ", "#define HUNDERT_LAYER1_BYTES 120u "})
        EXPECT_TRUE(holds(header, with_platform_eol(define))) << define << header;
    const std::string source = file_bytes("hundert.c");
    EXPECT_TRUE(holds(source, "  0x31, /* P1: "));
    EXPECT_TRUE(holds(source, with_platform_eol("  0x00, /* SAG low (0) */\n  0x00, /* SAG high */\n")));
    ASSERT_EQ(run({"decode", "-o", "back.png", "hundert.c"}).status, 0);
    EXPECT_EQ(file_bytes("back.png"), file_bytes("h.png"));
}

// --missing blank, as font has it: a character the font lacks gets an empty
// glyph of its own, so the text's other characters keep their codes.
TEST_F(s1dpack, screen_text1_missing_blank_leaves_the_lacking_character_empty)
{
    const std::vector<std::string> args = text_screen({"--missing", "blank", "-f", "bin", "-o", "text.vram"});
    write_file("zwei.txt", "Hx\n");
    const run_result made = run(args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    // Beside the ROM: H 80h, x 81h, the space the ROM's blank 00h; row 2
    // all spaces. The CGRAM lies at 400h (SAG 0, code 80h at SAG + 400h):
    // 400h - 6 zero bytes after the codes, then H's glyph (rows 5..7 A0 E0
    // A0) and x's empty one, 1040 bytes in all.
    const std::string codes("\x80\x81\x00\x00\x00\x00", 6);
    const std::string gap(0x400 - 6, '\0');
    const std::string glyphs = std::string(5, '\0') + "\xA0\xE0\xA0" + std::string(8, '\0');
    EXPECT_EQ(file_bytes("text.vram"), codes + gap + glyphs);
}

// The gray of each pixel of a PNG that s1dpack wrote.
std::vector<std::uint8_t> grays_of(const std::string& png)
{
    const decoded_picture picture = decode_picture(std::vector<std::uint8_t>(png.begin(), png.end()), 255);
    std::vector<std::uint8_t> grays;
    for (std::size_t i = 0; i < picture.picture.rgb.size(); i += 3) grays.push_back(picture.picture.rgb[i]);
    return grays;
}

TEST_F(s1dpack, screen_text1_preview_shows_the_text_and_decode_agrees)
{
    ASSERT_EQ(run(text_screen({"--preview", "text.png", "-o", "text.c"})).status, 0);
    // Lines 5..7 of the first text row: H in columns 0..2, i in column 9;
    // of the second (lines 13..15): i in column 1, H in columns 8..10.
    std::vector<std::uint8_t> expected(24 * 16, 255);
    const auto dark = [&](int x, int y) { expected[static_cast<std::size_t>(y * 24 + x)] = 0; };
    for (int r = 0; r < 2; ++r) {
        const int top = 8 * r, h = 8 * r, i = 9 - 8 * r;  // H right in row 2, i left
        for (const int x : {0, 2}) dark(h + x, top + 5), dark(h + x, top + 7);
        for (int x = 0; x < 3; ++x) dark(h + x, top + 6);
        for (const int line : {4, 6, 7}) dark(i, top + line);
    }
    EXPECT_EQ(grays_of(file_bytes("text.png")), expected);
    const run_result decoded = run({"decode", "-o", "back.png", "text.c"});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(file_bytes("back.png"), file_bytes("text.png"));

    // A picture as layer 2 and compressed streams: the same in both ways.
    write_file("streifen.bmp",
               make_bmp(24, 1, [](std::uint32_t x, std::uint32_t) { return x < 4 ? black : white; }));
    // 24 x 32 in cells of 8 x 16: M0 = 1, the CGRAM of H, i and the space,
    // 3 x 16 = 48 bytes, from 0 (SAG 0); two text rows of AP 3 at 48, layer 2
    // of 3 x 32 bytes at 54.
    ASSERT_EQ(run(text_screen({"--panel", "24x32", "--layer2", "streifen.bmp", "--compress", "lz", "--cgram",
                               "8x16", "--preview", "zwei.png", "-o", "zwei.c"}))
                  .status,
              0);
    ASSERT_EQ(run({"decode", "-o", "zwei_back.png", "zwei.c"}).status, 0);
    EXPECT_EQ(file_bytes("zwei_back.png"), file_bytes("zwei.png"));
    EXPECT_TRUE(holds(file_bytes("zwei.h"), "#define ZWEI_CGRAM_ADDRESS 0u "));
    EXPECT_TRUE(holds(file_bytes("zwei.h"), "#define ZWEI_SAD1 48u "));
    EXPECT_TRUE(holds(file_bytes("zwei.h"), with_platform_eol("#define ZWEI_SAD2 54u\n")));
    EXPECT_TRUE(holds(file_bytes("zwei.h"), "#define ZWEI_CGRAM_BYTES 48u "));
}

TEST_F(s1dpack, screen_text1_refuses_a_text_the_layer_cannot_hold)
{
    const std::string too_many = [] {
        std::string text;  // 257 distinct characters from U+0100, 20 a line
        for (std::uint32_t i = 0; i < 257; ++i) {
            const std::uint32_t point = 0x100 + i;
            text += static_cast<char>(0xC0 | point >> 6);
            text += static_cast<char>(0x80 | (point & 0x3F));
            if (i % 20 == 19) text += '\n';
        }
        return text;
    }();
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> more;
        int status;
        std::string err;
    } const cases[] = {
        {"a line too long",
         "Hi\niHiH\n",
         {},
         1,
         "s1dpack: zwei.txt: Zeile 2: 4 Zeichen, das Panel zeigt 3 je Zeile\n"},
        {"too many lines",
         "H\ni\nH\n",
         {},
         1,
         "s1dpack: zwei.txt: Zeile 3: das Panel zeigt nur 2 Textzeilen\n"},
        {"not UTF-8", "Hi\n\xFF\n", {}, 1, "s1dpack: zwei.txt: Zeile 2: kein gueltiges UTF-8\n"},
        // Named where it first stands: the third line's second character
        // ("H", "i", then "ix" after "iH" has shown x nowhere before).
        {"a character the font lacks",
         "H\niH\nix\n",
         {"--panel", "24x24"},
         1,
         "s1dpack: zwei.txt: Zeile 3, Spalte 2: Zeichen U+0078 fehlt in der Schrift tiny.bdf\n"},
        // The built-in font holds 32 to 122; "{" is 123.
        {"one the built-in font lacks",
         "ab\nc{\n",
         {"--text-font", "builtin"},
         1,
         "s1dpack: zwei.txt: Zeile 2, Spalte 2: Zeichen U+007B fehlt in der Schrift\n"},
        {"--missing of no known kind",
         "Hi\n",
         {"--missing", "skip"},
         2,
         "s1dpack: ungueltiger Wert fuer --missing (erlaubt: error, blank): skip\n" + help_line("screen")},
        // 160 x 128: 20 codes a row, 16 rows; the 13th line leaves cells
        // empty, so their space makes 258.
        {"257 characters and the space",
         too_many,
         {"--panel", "160x128"},
         1,
         "s1dpack: zwei.txt: 258 verschiedene Zeichen (mit dem Leerzeichen leerer Stellen), das CGRAM fasst "
         "256\n"},
        // 1 MiB = 1024 x 1024 = 1048576 bytes is taken; one more is not.
        {"a text over 1 MiB",
         std::string(1048577, 'H'),
         {},
         1,
         "s1dpack: zwei.txt: kann nicht geoeffnet werden: zu gross (hoechstens 1048576 Bytes)\n"},
        // 6 bytes of codes at 0, 2 glyphs of 8 bytes from 1024: 1040.
        {"the CGRAM beyond the memory",
         "Hi\n",
         {"--vram", "1039"},
         1,
         "s1dpack: out.c: passt nicht in den Anzeigespeicher (Ebene 1: 6 Bytes, CGRAM ab Adresse 1024: 16 "
         "Bytes, zusammen 1040 Bytes, Speicher 1039 Bytes)\n"},
        // The layers alone over, before the text is read: the CGRAM is not
        // named (it was once given as one glyph's 8 bytes).
        {"the layers alone beyond the memory",
         "Hi\n",
         {"--vram", "5"},
         2,
         "s1dpack: out.c: passt nicht in den Anzeigespeicher (Ebene 1: 6 Bytes, zusammen 6 Bytes, Speicher 5 "
         "Bytes)\n" +
             help_line("screen")},
        {"text and two graphics layers",
         "Hi\n",
         {"--layer2", "tiny.bdf", "--layer3", "tiny.bdf"},
         2,
         "s1dpack: out.c: eine Textebene erlaubt nur eine Grafikebene dazu (OVLAY OV = 0, keine dritte "
         "Ebene: "
         "HFS S. 63-64, TM03 S. 34-40)\n" +
             help_line("screen")},
        {"with --layer1",
         "Hi\n",
         {"--layer1", "zwei.txt"},
         2,
         "s1dpack: --text1 und --layer1 schliessen sich aus\n" + help_line("screen")},
        {"--text-size without TrueType",
         "Hi\n",
         {"--text-size", "8"},
         2,
         "s1dpack: --text-size geht nur mit --text-font DATEI.ttf\n" + help_line("screen")},
        {"a font of no known kind",
         "Hi\n",
         {"--text-font", "tiny.pcf"},
         2,
         "s1dpack: ungueltige Schrift fuer --text-font (builtin, DATEI.bdf, DATEI.ttf): tiny.pcf\n" +
             help_line("screen")},
        {"text at two bits",
         "Hi\n",
         {"--bpp", "2"},
         2,
         "s1dpack: out.c: eine Textebene gibt es nur bei 1 Bit je Pixel\n" + help_line("screen")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> more = c.more;
        more.insert(more.end(), {"-o", "out.c"});
        const std::vector<std::string> args = text_screen(more);
        write_file("zwei.txt", c.text);
        const run_result result = run(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(std::filesystem::exists("out.c"));
    }
    const run_result alone =
        run({"screen", "--panel", "8x8", "--layer1", "x.bmp", "--cgram", "8x8", "-o", "o.c"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err, "s1dpack: --text-font, --text-size, --cgram und --missing gehen nur mit --text1\n" +
                             help_line("screen"));
    const run_result missing_alone =
        run({"screen", "--panel", "8x8", "--layer1", "x.bmp", "--missing", "blank", "-o", "o.c"});
    EXPECT_EQ(missing_alone.err, alone.err);
}

}  // namespace
