#include "font/bdf_reader.h"
#include "font/font_message.h"
#include "tests/font/font_fixtures.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(bdf_reader, reads_the_glyphs_asked_for_in_that_order)
{
    const std::vector<std::uint32_t> wanted = {'A', 0xC4, 'Z', ' '};
    struct {
        const char* name;
        std::string file;
    } const cases[] = {
        {"as written", std::string(kSmallBdf)},
        {"CR LF line ends", replaced(replaced(kSmallBdf, "E0\n", "E0\r\n"), "ENDCHAR\n", "ENDCHAR\r\n")},
        {"rows padded beyond their byte, lower-case hex", replaced(kSmallBdf, "F8\n", "f800\n")},
        {"an absurd CHARS count, which is not needed", replaced(kSmallBdf, "CHARS 3", "CHARS 4000000000")},
        {"a second 'A' after the first",
         replaced(kSmallBdf, "ENDFONT",
                  "STARTCHAR A2\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT")},
        {"an unencoded glyph", replaced(kSmallBdf, "ENCODING 32", "ENCODING -1 32")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bdf_font font = read_bdf(bytes_of(c.file), wanted);
        ASSERT_EQ(font.error, bdf_error::none);
        EXPECT_EQ(font.font.box.width, 6);
        EXPECT_EQ(font.font.box.height, 8);
        EXPECT_EQ(font.font.box.x_offset, -1);
        EXPECT_EQ(font.font.box.y_offset, -2);
        std::vector<expected_glyph> expected = small_bdf_glyphs();
        if (std::string_view(c.name) == "an unencoded glyph") expected[3].present = false;
        expect_glyphs(font.font, expected);
    }
}

TEST(bdf_reader, refuses_damaged_and_absurd_fonts)
{
    struct {
        const char* name;
        std::string file;
        bdf_error error;
        std::uint32_t line;
    } const cases[] = {
        {"no font at all", "hello\n", bdf_error::not_bdf, 0},
        {"empty", "", bdf_error::not_bdf, 0},
        {"negative width", replaced(kSmallBdf, "BBX 3 4 0 0", "BBX -3 4 0 0"), bdf_error::malformed, 14},
        {"wider than the limit", replaced(kSmallBdf, "BBX 3 4 0 0", "BBX 1025 4 0 0"), bdf_error::too_large,
         14},
        // 1024 is allowed, so the 2-digit rows are too short for it
        {"as wide as the limit", replaced(kSmallBdf, "BBX 3 4 0 0", "BBX 1024 4 0 0"), bdf_error::malformed,
         16},
        {"a number past any integer", replaced(kSmallBdf, "BBX 3 4 0 0", "BBX 3 99999999999999999999 0 0"),
         bdf_error::too_large, 14},
        {"an offset beyond the limit", replaced(kSmallBdf, "BBX 3 4 0 0", "BBX 3 4 4097 0"),
         bdf_error::too_large, 14},
        {"an absurd font box", replaced(kSmallBdf, "FONTBOUNDINGBOX 6 8", "FONTBOUNDINGBOX 60000 8"),
         bdf_error::too_large, 4},
        {"a BBX short of a number", replaced(kSmallBdf, "BBX 3 4 0 0", "BBX 3 4 0"), bdf_error::malformed,
         14},
        {"a row short of a digit", replaced(kSmallBdf, "A0\n", "A\n"), bdf_error::malformed, 17},
        {"a row that is no hex", replaced(kSmallBdf, "E0\n", "G0\n"), bdf_error::malformed, 16},
        {"a row too many", replaced(kSmallBdf, "A0\nENDCHAR", "A0\nA0\nENDCHAR"), bdf_error::malformed, 20},
        {"an encoding beyond Unicode", replaced(kSmallBdf, "ENCODING 65", "ENCODING 1114112"),
         bdf_error::malformed, 11},
        {"a glyph before the font box", replaced(kSmallBdf, "FONTBOUNDINGBOX 6 8 -1 -2\n", ""),
         bdf_error::malformed, 9},
        {"a bitmap without an encoding", replaced(kSmallBdf, "ENCODING 65\n", ""), bdf_error::malformed, 14},
        {"a glyph inside a glyph", replaced(kSmallBdf, "SWIDTH 500 0", "STARTCHAR B"), bdf_error::malformed,
         12},
        {"properties that never end", replaced(kSmallBdf, "ENDPROPERTIES\n", ""), bdf_error::truncated, 0},
        {"cut inside a bitmap", std::string(kSmallBdf.substr(0, kSmallBdf.find("E0\nA0\nENDCHAR"))),
         bdf_error::truncated, 0},
        {"no ENDFONT", std::string(kSmallBdf.substr(0, kSmallBdf.find("ENDFONT"))), bdf_error::truncated, 0},
    };
    const std::vector<std::uint32_t> wanted = {'A', 0xC4, ' '};
    for (const auto& c : cases) {
        const bdf_font font = read_bdf(bytes_of(c.file), wanted);
        EXPECT_EQ(font.error, c.error) << c.name;
        EXPECT_EQ(font.line, c.line) << c.name;
        EXPECT_TRUE(font.font.glyphs.empty()) << c.name;
    }
    bdf_font damaged;
    damaged.error = bdf_error::malformed;
    damaged.line = 14;
    EXPECT_EQ(bdf_message(damaged), "BDF-Datei fehlerhaft in Zeile 14");
}
}  // namespace
