// s1dpack screen --text1 end to end: a tiny BDF and a two-line text into
// the C pair and the bare bytes, the preview and decode of the pair, and
// the refusals.

#include "image/formats/picture_reader.h"
#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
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
// H 0, i 1, the space 2.
std::vector<std::string> text_screen(std::vector<std::string> more)
{
    write_file("tiny.bdf", kTinyBdf);
    write_file("zwei.txt", "Hi\niH\n");
    std::vector<std::string> args = {"screen",   "--panel",     "24x16",   "--text1",
                                     "zwei.txt", "--text-font", "tiny.bdf"};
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
    // AP 3 x 2 text rows = 6 bytes at 0; the CGRAM of 3 glyphs of 8 bytes
    // after them, at 6; 30 bytes in all.
    for (const char* define :
         {"#define TEXT_LAYER1_BYTES 6u ", "#define TEXT_SAG 6u ", "#define TEXT_CGRAM_BYTES 24u ",
          "#define TEXT_VRAM_BYTES 30u ", "#define TEXT_AP 3u ", "#define TEXT_LAYERS 1u\n"})
        EXPECT_TRUE(holds(header, with_platform_eol(define))) << define;
    EXPECT_TRUE(holds(header, "extern const uint8_t text_layer1[TEXT_LAYER1_BYTES];"));
    EXPECT_TRUE(holds(header, "extern const uint8_t text_cgram[TEXT_CGRAM_BYTES];"));
    const std::string source = file_bytes("text.c");
    EXPECT_TRUE(
        holds(source, with_platform_eol("const uint8_t text_layer1[TEXT_LAYER1_BYTES] S1DPACK_STORAGE = {\n"
                                        "  0x00, 0x01, 0x02,\n  0x01, 0x00, 0x02,\n};\n")))
        << source;
    EXPECT_TRUE(
        holds(source,
              with_platform_eol("const uint8_t text_cgram[TEXT_CGRAM_BYTES] S1DPACK_STORAGE = {\n"
                                "  0x00, 0x00, 0x00, 0x00, 0x00, 0xa0, 0xe0, 0xa0, /* 0: U+0048 H */\n"
                                "  0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x40, /* 1: U+0069 i */\n"
                                "  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, /* 2: U+0020 */\n};\n")));
    // SYSTEM SET P1 with M0 = 1, CGRAM ADR with SAG 6, OVLAY with DM1 = 0.
    EXPECT_TRUE(holds(source, "  0x31, /* P1: "));
    EXPECT_TRUE(holds(source, with_platform_eol("  0x5c, /* CGRAM ADR */\n  0x02, /* 2 parameters */\n"
                                                "  0x06, /* SAG low (6) */\n")));
    EXPECT_TRUE(holds(source, "  0x08, /* MX = OR, DM1 = 0 (layer 1 text)"));

    // The bare bytes: the codes, then the glyphs at SAG.
    ASSERT_EQ(run(text_screen({"-f", "bin", "-o", "text.vram"})).status, 0);
    const std::string codes("\x00\x01\x02\x01\x00\x02", 6);
    const std::string glyphs = std::string(5, '\0') + "\xA0\xE0\xA0" + std::string(4, '\0') + "\x40" +
                               std::string(1, '\0') + "\x40\x40" + std::string(8, '\0');
    EXPECT_EQ(file_bytes("text.vram"), codes + glyphs);
    EXPECT_TRUE(holds(file_bytes("text.init"), std::string("\x5C\x02\x06\x00", 4)));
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
    // 24 x 32 in cells of 8 x 16: two text rows of AP 3, layer 2 of 3 x 32
    // bytes, so SAG = 6 + 96.
    ASSERT_EQ(run(text_screen({"--panel", "24x32", "--layer2", "streifen.bmp", "--compress", "lz", "--cgram",
                               "8x16", "--preview", "zwei.png", "-o", "zwei.c"}))
                  .status,
              0);
    ASSERT_EQ(run({"decode", "-o", "zwei_back.png", "zwei.c"}).status, 0);
    EXPECT_EQ(file_bytes("zwei_back.png"), file_bytes("zwei.png"));
    EXPECT_TRUE(holds(file_bytes("zwei.h"), "#define ZWEI_SAG 102u "));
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
        {"a character the font lacks",
         "Hx\n",
         {},
         1,
         "s1dpack: tiny.bdf: Zeichen U+0078 fehlt in der Schrift\n"},
        // 160 x 128: 20 codes a row, 16 rows; the 13th line leaves cells
        // empty, so their space makes 258.
        {"257 characters and the space",
         too_many,
         {"--panel", "160x128"},
         1,
         "s1dpack: zwei.txt: 258 verschiedene Zeichen (mit dem Leerzeichen leerer Stellen), das CGRAM fasst "
         "256\n"},
        // 6 bytes of codes and 24 of glyphs.
        {"the CGRAM beyond the memory",
         "Hi\n",
         {"--vram", "29"},
         1,
         "s1dpack: out.c: passt nicht in den Anzeigespeicher (Ebene 1: 6 Bytes, CGRAM: 24 Bytes, zusammen 30 "
         "Bytes, Speicher 29 Bytes)\n"},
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
    EXPECT_EQ(alone.err,
              "s1dpack: --text-font, --text-size und --cgram gehen nur mit --text1\n" + help_line("screen"));
}

}  // namespace
