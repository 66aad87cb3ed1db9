#include "screen/text_codes.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct codes_case {
    const char* name;
    std::string text;
    text_grid grid;
    std::uint32_t cell_height;
    bool mixed;
    std::vector<std::uint8_t> codes;
    std::vector<std::uint32_t> characters;
};

// Cells 8 x 16 take every code from the CGRAM (M0 = 1): codes 0, 1, ... in
// the order first met, the space of the empty cells one of them. Cells 8 x 8
// with at most 64 characters besides the space sit beside the ROM (M0 = 0):
// 80h, 81h, ..., the space and empty cells the ROM's blank 00h.
TEST(text_layer_codes, numbers_the_characters_in_order_of_first_use)
{
    const codes_case cases[] = {
        // H 0, i 1, the space of the empty cells 2, A 3, B 4.
        {"two lines, 8x16",
         "Hi\nAB\n",
         {4, 2, 4, 2},
         16,
         false,
         {0, 1, 2, 2, 3, 4, 2, 2},
         {'H', 'i', ' ', 'A', 'B'}},
        // H 80h, i 81h, A 82h, B 83h; the empty cells 00h, no glyph.
        {"two lines, 8x8",
         "Hi\nAB\n",
         {4, 2, 4, 2},
         8,
         true,
         {0x80, 0x81, 0x00, 0x00, 0x82, 0x83, 0x00, 0x00},
         {'H', 'i', 'A', 'B'}},
        // The mark skipped, CR LF ends a line, the last line has no end.
        {"BOM, CR LF",
         "\xEF\xBB\xBF"
         "ab\r\nb",
         {3, 2, 3, 2},
         16,
         false,
         {0, 1, 2, 1, 2, 2},
         {'a', 'b', ' '}},
        // C3 84 U+00C4, E2 82 AC U+20AC, F0 9F 98 80 U+1F600.
        {"two to four bytes",
         "\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80",
         {3, 1, 3, 1},
         8,
         true,
         {0x80, 0x81, 0x82},
         {0xC4, 0x20AC, 0x1F600}},
        // A third text row the panel shows in part: spaces; a space in the
        // text is the same character.
        {"a row shown in part", "x y", {3, 3, 3, 2}, 16, false, {0, 1, 2, 1, 1, 1, 1, 1, 1}, {'x', ' ', 'y'}},
        {"a space in the text, 8x8", "x y", {3, 1, 3, 1}, 8, true, {0x80, 0x00, 0x81}, {'x', 'y'}},
        // Nothing but spaces: the space takes 80h, so the CGRAM is not empty.
        {"no text, 8x8", "", {2, 1, 2, 1}, 8, true, {0x80, 0x80}, {' '}},
        {"no text, 8x16", "", {2, 1, 2, 1}, 16, false, {0, 0}, {' '}},
    };
    for (const codes_case& c : cases) {
        SCOPED_TRACE(c.name);
        const text_codes result = text_layer_codes(c.text, c.grid, c.cell_height);
        ASSERT_EQ(result.error, text_error::none) << text_error_text(result, c.grid);
        EXPECT_EQ(result.mixed, c.mixed);
        EXPECT_EQ(result.codes, c.codes);
        EXPECT_EQ(result.characters, c.characters);
    }
}

// UTF-8 of `count` distinct characters from U+0100, `per_line` a line.
std::string distinct_characters(std::uint32_t count, std::uint32_t per_line)
{
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t point = 0x100 + i;  // two bytes: 110xxxxx 10xxxxxx
        text += static_cast<char>(0xC0 | point >> 6);
        text += static_cast<char>(0x80 | (point & 0x3F));
        if ((i + 1) % per_line == 0) text += '\n';
    }
    return text;
}

struct refusal_case {
    const char* name;
    std::string text;
    text_grid grid;
    text_error error;
    std::string message;
};

TEST(text_layer_codes, refuses_what_the_layer_cannot_show)
{
    const refusal_case cases[] = {
        {"overlong", "ok\n\xC0\x80", {4, 2, 4, 2}, text_error::bad_utf8, "Zeile 2: kein gueltiges UTF-8"},
        {"surrogate", "\xED\xA0\x80", {4, 2, 4, 2}, text_error::bad_utf8, "Zeile 1: kein gueltiges UTF-8"},
        {"cut short", "a\xE2\x82", {4, 2, 4, 2}, text_error::bad_utf8, "Zeile 1: kein gueltiges UTF-8"},
        {"stray continuation", "\x80", {4, 2, 4, 2}, text_error::bad_utf8, "Zeile 1: kein gueltiges UTF-8"},
        {"beyond U+10FFFF",
         "\xF4\x90\x80\x80",
         {4, 2, 4, 2},
         text_error::bad_utf8,
         "Zeile 1: kein gueltiges UTF-8"},
        // Five characters (the umlaut one of them) in four whole columns,
        // though the layer has a fifth in part.
        {"line too long",
         "ab\nabc\xC3\xA4"
         "d",
         {5, 2, 4, 2},
         text_error::line_too_long,
         "Zeile 2: 5 Zeichen, das Panel zeigt 4 je Zeile"},
        {"too many lines",
         "a\nb\nc\n",
         {4, 3, 4, 2},
         text_error::too_many_lines,
         "Zeile 3: das Panel zeigt nur 2 Textzeilen"},
        // 256 distinct and the space of the 17th row's empty cells.
        {"257 characters",
         distinct_characters(256, 16),
         {16, 17, 16, 17},
         text_error::too_many_characters,
         "257 verschiedene Zeichen (mit dem Leerzeichen leerer Stellen), das CGRAM fasst 256"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const text_codes result = text_layer_codes(c.text, c.grid, 8);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(text_error_text(result, c.grid), c.message);
    }
    // 256 exactly, with no cell left empty, fit.
    const text_codes full = text_layer_codes(distinct_characters(256, 16), {16, 16, 16, 16}, 8);
    EXPECT_EQ(full.error, text_error::none);
    EXPECT_FALSE(full.mixed);
    EXPECT_EQ(full.characters.size(), 256u);
    EXPECT_EQ(full.codes.back(), 255);
}

// Where the 64 CGRAM codes beside the ROM run out: the 32nd character is
// 9Fh, the 33rd E0h (A0h..DFh are the ROM's), the 64th FFh; a 65th makes
// every code the CGRAM's, 0 .. 64.
TEST(text_layer_codes, takes_the_cgram_alone_past_64_characters)
{
    struct count_case {
        std::uint32_t count;
        bool mixed;
        std::uint8_t at_31, at_32, last;
    };
    const count_case cases[] = {
        {33, true, 0x9F, 0xE0, 0xE0},
        {64, true, 0x9F, 0xE0, 0xFF},
        {65, false, 31, 32, 64},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.count);
        const text_codes result =
            text_layer_codes(distinct_characters(c.count, c.count), {c.count, 1, c.count, 1}, 8);
        ASSERT_EQ(result.error, text_error::none);
        EXPECT_EQ(result.mixed, c.mixed);
        EXPECT_EQ(result.characters.size(), c.count);
        EXPECT_EQ(result.codes[31], c.at_31);
        EXPECT_EQ(result.codes[32], c.at_32);
        EXPECT_EQ(result.codes.back(), c.last);
    }
}

}  // namespace
