/*
 * Checks two ways of turning glyphs into a text of numbers. The built-in one widens glyph_table
 * with expand_to_2bpp and hands the words to write_font_array; the other goes from parse_char_list
 * through read_bdf or read_ttf to font_bitmaps, then through place_in_cells or pack_proportional
 * to the writers. They meet where the built-in font, rewritten as BDF, has to produce the same
 * file as the direct export. Readers keep a slot for a wanted character they lack, and the cell
 * step decides whether that is an error. Changing kSmallBdf shifts expected numbers in the reader,
 * cell and writer tests.
 */
#include "font/font_array.h"
#include "font/glyph_table.h"
#include "tests/test_support.h"

#include <array>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- widening ----------------------------------------------------------------

TEST(expand_to_2bpp, worked_examples)
{
    // Bit n of the input fills bits 2n and 2n+1 of the output: 0x80 has bit 7 set, so bits 14 and
    // 15 are set, which is 0xC000.
    struct {
        std::uint8_t in;
        std::uint16_t out;
    } const cases[] = {
        {0x00, 0x0000}, {0x01, 0x0003}, {0x03, 0x000F}, {0x80, 0xC000},
        {0x3C, 0x0FF0}, {0xAA, 0xCCCC}, {0xFF, 0xFFFF},
    };
    // A std::uint8_t would be streamed as a character, so the failure text converts it to int
    // first.
    for (const auto& c : cases) EXPECT_EQ(expand_to_2bpp(c.in), c.out) << int{c.in};
}

TEST(expand_to_2bpp, every_byte_doubles_each_bit)
{
    // Spelled out as text: "10" becomes "1100", read back as binary.
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string doubled;
        // to_string puts the highest bit first and stoul reads the highest digit first, so no
        // reversal is needed. The expected value shares no arithmetic with the function under
        // test.
        for (const char bit : std::bitset<8>(byte).to_string()) doubled += {bit, bit};
        EXPECT_EQ(expand_to_2bpp(static_cast<std::uint8_t>(byte)), std::stoul(doubled, nullptr, 2)) << byte;
    }
}

// --- the glyph table ----------------------------------------------------------

bool ink(char c, int row, int column)
{
    // A glyph is 48 bytes: 24 rows of the left eight columns, then 24 rows of the right eight. For
    // '!' at row 7, column 8 the index is 48 + 24 + 7 = 79. A character outside ' '..'z', or a row
    // or column outside 24 x 16, reads another glyph's bytes or leaves the table.
    const std::size_t glyph = static_cast<std::size_t>(c - ' ') * 48;
    const std::uint8_t byte = glyph_table[glyph + static_cast<std::size_t>(column / 8 * 24 + row)];
    // The leftmost column of a strip is the highest bit. Column 6 shifts by 1, so the 0x03 in row
    // 7 of '!' gives ink in columns 6 and 7.
    return (byte >> (7 - column % 8) & 1) != 0;
}

// Inclusive bounds of a glyph's ink. The start values lie outside the 24 x 16 grid on the wrong
// side, so the first ink pixel replaces all four. A glyph without ink keeps bottom at -1, which
// callers use as the sign for empty.
struct ink_box {
    int top = 99, bottom = -1, left = 99, right = -1;
};

ink_box box_of(char c)
{
    ink_box box;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 16; ++column) {
            if (!ink(c, row, column)) continue;
            box.top = std::min(box.top, row);
            box.bottom = std::max(box.bottom, row);
            box.left = std::min(box.left, column);
            box.right = std::max(box.right, column);
        }
    }
    return box;
}

TEST(glyph_table, covers_space_to_z_in_code_order)
{
    // 91 characters from ' ' (32) to 'z' (122), at 48 bytes each, make 4368.
    EXPECT_EQ(glyph_table.size(), 4368u);
    for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(glyph_table[i], 0) << "space byte " << i;
    EXPECT_EQ(glyph_table[48 + 7], 0x03);  // first ink row of '!'
    // 'z' is the last glyph, drawn within the table's last 48 bytes.
    EXPECT_EQ(box_of('z').top, 10);
}

TEST(glyph_table, every_glyph_keeps_the_font_metrics)
{
    // These glyphs reach down to row 21. The font's ordinary lowest ink row is 18, so a new glyph
    // with a tail has to be added here or its bottom row is refused.
    const std::string descending = "gjpqy,;()[]";
    // Starts after the space, which has no ink and would stop the test at the ASSERT below.
    for (char c = '!'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string("glyph '") + c + "'");
        const ink_box box = box_of(c);
        ASSERT_GE(box.bottom, 0) << "no ink";

        EXPECT_GE(box.top, c == '$' ? 6 : 7);
        // Later assignments win over the earlier ones, and the order is harmless because no
        // character is in two of the groups.
        int bottom = 18;
        if (descending.find(c) != std::string::npos) bottom = 21;
        if (c == 'Q') bottom = 19;
        if (c == '@' || c == '$' || c == '_') bottom = 20;
        if (c == '_') {
            EXPECT_EQ(box.top, 20);
        }
        if (c == '$') {
            EXPECT_EQ(box.top, 6);
        }
        const bool letter_or_digit = std::isalnum(static_cast<unsigned char>(c)) != 0;
        // Letters, digits and the glyphs with a bottom row of their own must hit it exactly. Other
        // punctuation, such as a quote mark or a hyphen, may end higher and only has an upper
        // limit.
        if (letter_or_digit || bottom != 18) {
            EXPECT_EQ(box.bottom, bottom);
        } else {
            EXPECT_LE(box.bottom, 18);
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            EXPECT_EQ(box.top, 7);
        }
        // 'i', 'j' and 't' are in neither this list nor the ascending one, so their top row is
        // only held to the general limit of row 7.
        const std::string x_height = "acegmnopqrsuvwxyz";
        if (x_height.find(c) != std::string::npos) {
            EXPECT_EQ(box.top, 10);
        }
        const std::string ascending = "bdfhkl";
        if (ascending.find(c) != std::string::npos) {
            EXPECT_EQ(box.top, 7);
        }

        // In the default branch these are outer limits. The characters with a case of their own
        // replace them with exact values, because they are drawn wider or further left: 'W' takes
        // all 16 columns, 0..15.
        int left = 2;
        int right = 14;
        switch (c) {
            case 'W':
                left = 0, right = 15;
                break;
            case 'w':
                left = 0, right = 14;
                break;
            case '%':
                left = 1, right = 15;
                break;
            case 'M':
            case 'm':
            case 'Y':
                left = 1, right = 13;
                break;
            default:
                EXPECT_GE(box.left, left);
                EXPECT_LE(box.right, right);
                // Inside the switch, continue belongs to the for loop: it moves on to the next
                // character and so skips the exact comparisons below, which hold for the named
                // characters alone.
                continue;
        }
        EXPECT_EQ(box.left, left);
        EXPECT_EQ(box.right, right);
    }
}

// --- the font array file ------------------------------------------------------

using font_file = in_scratch_dir;

// The words write_font_array expects for the built-in font: one 16-bit word per table byte, in
// table order, so 48 words a glyph.
std::array<std::uint16_t, kGlyphTableSize> widened_font()
{
    std::array<std::uint16_t, kGlyphTableSize> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = expand_to_2bpp(glyph_table[i]);
    return words;
}

// Splits at the platform's line end and drops it, keeping empty lines. Text after the last line
// end is not returned but reported as a failure, so a file cut off in its last line cannot pass
// unnoticed.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The search has to resume after the whole line end, whose length differs between platforms,
    // hence kEol.size() and not 1.
    for (std::size_t end; (end = text.find(kEol, start)) != std::string::npos; start = end + kEol.size()) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

std::string repeat(const std::string& text, int times)
{
    std::string out;
    while (times-- > 0) out += text;
    return out;
}

TEST_F(font_file, lays_out_one_glyph_per_line)
{
    std::ostringstream console;
    write_font_array(console, widened_font(), "example.txt");
    // Success is silent: text on the console means an error in the tests below.
    EXPECT_EQ(console.str(), "");

    const std::vector<std::string> lines = lines_of(file_bytes("example.txt"));
    // Five heading lines, 91 glyph lines and the closing brace make 97, so the glyphs are lines[5]
    // to lines[95].
    ASSERT_EQ(lines.size(), 97u);
    EXPECT_EQ(lines[0], "This is a line.");
    EXPECT_EQ(lines[1], "This is another line.");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Array [] = {");
    // 48 words a glyph, each written as two numbers with the high byte first, give 96 numbers a
    // line.
    EXPECT_EQ(lines[5], repeat("0, ", 96));  // the space
    // '!': a bar in columns 6..8 over rows 7..14 and a dot over rows 16..18;
    // columns 6, 7 are the low byte of the left strip, column 8 the high
    // byte of the right strip.
    const std::string left =
        repeat("0, ", 14) + repeat("0, 15, ", 8) + "0, 0, " + repeat("0, 15, ", 3) + repeat("0, ", 10);
    // Both strips add up to 24 rows of two numbers: 7 blank, 8 bar, 1 blank, 3 dot, 5 blank. In
    // the right strip 0x80 widens to 0xC000, written as 192, 0; in the left one 0x03 widens to
    // 0x000F, written as 0, 15.
    const std::string right =
        repeat("0, ", 14) + repeat("192, 0, ", 8) + "0, 0, " + repeat("192, 0, ", 3) + repeat("0, ", 10);
    EXPECT_EQ(lines[6], left + right);
    // Every number is followed by a comma and a blank, the last one in the line included, so the
    // commas count the numbers.
    for (std::size_t i = 5; i < 96; ++i) {
        EXPECT_TRUE(lines[i].ends_with(", ")) << "line " << i + 1;
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 96) << "line " << i + 1;
    }
    EXPECT_EQ(lines[96], "};");
}

TEST_F(font_file, writes_only_whole_glyphs_and_truncates_an_old_file)
{
    // Far longer than the few hundred bytes written next, so leftovers of the old content would
    // show up in the comparison.
    write_file("example.txt", std::string(20000, 'x'));
    // The 47 words after the first 48 do not fill a glyph and must be dropped, not written as a
    // short line. 0xFF03 has two different bytes, so a swapped byte order would show as 3, 255.
    const std::vector<std::uint16_t> words(48 + 47, 0xFF03);  // one glyph and a bit
    std::ostringstream console;
    write_font_array(console, words, "example.txt");
    EXPECT_EQ(file_bytes("example.txt"),
              with_platform_eol("This is a line.\nThis is another line.\n\n\nArray [] = {\n" +
                                repeat("255, 3, ", 48) + "\n};\n"));
}

TEST_F(font_file, reports_a_file_it_cannot_create)
{
    // A directory under the same name is a simple way to make creating the file fail without
    // touching permissions. It must still be there afterwards.
    std::filesystem::create_directory("example.txt");
    std::ostringstream console;
    write_font_array(console, widened_font(), "example.txt");
    EXPECT_EQ(console.str(), "Unable to open file");
    EXPECT_TRUE(std::filesystem::is_directory("example.txt"));
}

#ifndef _WIN32
TEST_F(font_file, reports_a_failed_write_and_leaves_no_file)
{
    std::ostringstream console;
    // The full text is over 26,000 bytes (91 lines of 96 numbers, each at least three characters),
    // so a limit of 1000 bytes lets the file be opened but not finished.
    with_file_size_limit(1000, [&] { write_font_array(console, widened_font(), "example.txt"); });
    EXPECT_EQ(console.str(), "\n  Fehler beim Schreiben der Datei\n");
    // No file existed before, so none may remain: a half-written array would look like a finished
    // one to whoever picks it up.
    EXPECT_FALSE(std::filesystem::exists("example.txt"));
}
#endif

// --- the font array file replaces the previous one whole ------------------------

TEST_F(font_file, shows_what_the_console_holds_before_the_file_is_written)
{
    flush_recorder sink("example.txt");
    std::ostream console(&sink);
    // Nothing here flushes the stream, so a flush found below comes from write_font_array.
    console << "\n\n  Font wird umgewandelt\n";
    write_font_array(console, widened_font(), "example.txt");
    // front() on an empty vector is undefined, so the test has to stop here if no flush was
    // recorded.
    ASSERT_FALSE(sink.flushes.empty());
    EXPECT_EQ(sink.flushes.front(), std::make_pair(std::string("\n\n  Font wird umgewandelt\n"), false));
    // The message is still all the console holds at the end: the export added nothing of its own.
    EXPECT_EQ(sink.str(), "\n\n  Font wird umgewandelt\n");
    EXPECT_TRUE(std::filesystem::exists("example.txt"));
}

TEST_F(font_file, refuses_a_read_only_file_and_keeps_it)
{
    using std::filesystem::perms;
    write_file("example.txt", "previous");
    // Removes the write permission for everybody but keeps reading, which file_bytes needs below
    // to compare the content.
    std::filesystem::permissions("example.txt", perms::owner_read | perms::group_read | perms::others_read);
    std::ostringstream console;
    write_font_array(console, widened_font(), "example.txt");
    EXPECT_EQ(console.str(), "Unable to open file");
    EXPECT_EQ(file_bytes("example.txt"), "previous");
    // The file must also be alone in the directory, so an attempt that is refused may not leave a
    // temporary file beside it.
    EXPECT_EQ(files_here(), std::vector<std::string>{"example.txt"});
    // Gives the write permission back before the fixture ends, because Windows does not delete a
    // read-only file.
    std::filesystem::permissions("example.txt", perms::owner_write, std::filesystem::perm_options::add);
}

#ifndef _WIN32
TEST_F(font_file, a_write_failing_half_way_keeps_the_previous_file)
{
    write_file("example.txt", "previous");
    // The lambda's result is its verdict on the console text. The file checks follow out here,
    // after the call has returned, and look at what the failed write left on disk.
    expect_in_child_with_file_size_limit(1000, [] {
        std::ostringstream console;
        write_font_array(console, widened_font(), "example.txt");
        return console.str() == "\n  Fehler beim Schreiben der Datei\n";
    });
    EXPECT_EQ(file_bytes("example.txt"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"example.txt"});
}
#else
TEST_F(font_file, a_file_that_cannot_be_replaced_is_kept_whole)
{
    write_file("example.txt", "previous");
    // Held open without sharing deletion, as an editor may: no rename over it.
    std::ifstream held("example.txt");
    std::ostringstream console;
    write_font_array(console, widened_font(), "example.txt");
    // The console gets the write message and not "Unable to open file", which sets this case apart
    // from the read-only one. The stream held closes when the test body ends, before the fixture
    // is torn down.
    EXPECT_EQ(console.str(), "\n  Fehler beim Schreiben der Datei\n");
    EXPECT_EQ(file_bytes("example.txt"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"example.txt"});
}
#endif

}  // namespace

// --- user fonts: character lists, BDF and TrueType readers, cells, writers ---

#include "font/bdf_reader.h"
#include "font/char_list.h"
#include "font/font_cells.h"
#include "font/ttf_reader.h"
#include "font/user_font_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::vector<std::uint32_t> code_points(std::initializer_list<std::uint32_t> list)
{
    return list;
}

// Both ends are included, so range(32, 122) has 91 entries; first above last gives an empty list.
// last must stay below the largest 32-bit value, or c wraps to 0 and the loop does not end.
std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t c = first; c <= last; ++c) out.push_back(c);
    return out;
}

TEST(char_list, parses_code_points_and_ranges_in_list_order)
{
    struct {
        const char* text;
        std::vector<std::uint32_t> expected;
    } const cases[] = {
        // the default: the built-in set
        {"32-122", range(32, 122)},
        // a German set: ASCII and the umlauts, in the order given
        {"32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC",
         [] {
             // 95 characters from the range and seven appended ones make 102, the number the
             // DejaVu test further down expects for the same list text.
             auto list = range(32, 126);
             for (const std::uint32_t c : {0xC4u, 0xD6u, 0xDCu, 0xDFu, 0xE4u, 0xF6u, 0xFCu})
                 list.push_back(c);
             return list;
         }()},
        // order kept, not sorted
        {"200,100", code_points({200, 100})},
        // hex ranges, upper-case prefix and digits, blanks around numbers
        {" 0X41 - 0x43 , 0xdF ", code_points({0x41, 0x42, 0x43, 0xDF})},
        // beyond the basic plane, and the very last code point
        {"0x1F600,1114111", code_points({0x1F600, 0x10FFFF})},
        // leading zeros are plain decimal, not octal
        {"010", code_points({10})},
    };
    for (const auto& c : cases) {
        const char_list list = parse_char_list(c.text);
        EXPECT_EQ(list.error, char_list_error::none) << c.text;
        EXPECT_EQ(list.code_points, c.expected) << c.text;
    }
    // The default list has to name the same 91 characters as glyph_table, in the same order. The
    // comparison of the BDF route with the direct export depends on it.
    EXPECT_EQ(parse_char_list(kDefaultCharList).code_points, range(32, 122));
    // 65536 entries are still accepted; "0-65536" below is one more and is refused as too long.
    EXPECT_EQ(parse_char_list("0-65535").code_points.size(), 65536u);  // the most a list may hold
}

// Each text breaks one rule, and the error has to say which. A number too big for 64 bits counts
// as beyond Unicode, so it must not wrap round to a small value that happens to be valid. The
// length limit holds for the whole list and not per range: "0-65535,70000" exceeds it by one. A
// duplicate may also hide inside a range, as 65 does in 64-66.
TEST(char_list, refuses_malformed_lists)
{
    struct {
        const char* text;
        char_list_error error;
    } const cases[] = {
        {"", char_list_error::malformed},
        {"65,", char_list_error::malformed},
        {",65", char_list_error::malformed},
        {"65-", char_list_error::malformed},
        {"65--66", char_list_error::malformed},
        {"x41", char_list_error::malformed},
        {"0x", char_list_error::malformed},
        {"0xG", char_list_error::malformed},
        {"65 66", char_list_error::malformed},
        {"-5", char_list_error::malformed},
        {"66-65", char_list_error::reversed},
        {"0x110000", char_list_error::beyond_unicode},
        {"65-99999999999999999999", char_list_error::beyond_unicode},
        {"0-65536", char_list_error::too_long},
        {"0-65535,70000", char_list_error::too_long},
        {"65,64-66", char_list_error::duplicate},
    };
    for (const auto& c : cases) {
        const char_list list = parse_char_list(c.text);
        EXPECT_EQ(list.error, c.error) << c.text;
        // A refused list comes back empty, so the entries read before the error cannot be used by
        // mistake.
        EXPECT_TRUE(list.code_points.empty()) << c.text;
    }
    EXPECT_EQ(char_list_message(parse_char_list("65,64-66")),
              "Zeichenliste: Zeichen U+0041 steht mehrfach darin");
    EXPECT_EQ(char_list_message(parse_char_list("66-65")),
              "Zeichenliste: Bereich mit dem groesseren Wert zuerst");
}

// A glyph drawn as text: '.' for level 0, the digit for levels 1..3.
std::vector<std::string> drawing_of(const glyph_bitmap& glyph)
{
    std::vector<std::string> rows;
    for (std::int32_t r = 0; r < glyph.height; ++r) {
        std::string row;
        for (std::int32_t c = 0; c < glyph.width; ++c) {
            // levels holds one byte per pixel, row after row with no padding, so pixel (r, c) is
            // at r * width + c.
            const std::uint8_t level = glyph.levels[static_cast<std::size_t>(r * glyph.width + c)];
            row += level == 0 ? '.' : static_cast<char>('0' + level);
        }
        rows.push_back(row);
    }
    return rows;
}

// What a reader should deliver for one wanted character. With present false, only code_point and
// present are compared and the remaining fields are ignored.
struct expected_glyph {
    std::uint32_t code_point;
    bool present;
    std::int32_t width, height, x_offset, y_offset, advance;
    std::vector<std::string> drawing;
};

// Compares by position, because the readers must answer in the order asked. The ASSERT on the
// count keeps the loop inside both vectors, but it returns from this helper only; the calling test
// carries on.
void expect_glyphs(const font_bitmaps& font, const std::vector<expected_glyph>& expected)
{
    ASSERT_EQ(font.glyphs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const glyph_bitmap& g = font.glyphs[i];
        const expected_glyph& e = expected[i];
        SCOPED_TRACE("glyph " + std::to_string(i) + ", code point " + std::to_string(e.code_point));
        EXPECT_EQ(g.code_point, e.code_point);
        EXPECT_EQ(g.present, e.present);
        if (!e.present) continue;
        EXPECT_EQ(g.width, e.width);
        EXPECT_EQ(g.height, e.height);
        EXPECT_EQ(g.x_offset, e.x_offset);
        EXPECT_EQ(g.y_offset, e.y_offset);
        EXPECT_EQ(g.advance, e.advance);
        EXPECT_EQ(drawing_of(g), e.drawing);
    }
}

// A box 6 x 8 reaching 2 rows below the baseline and 1 column left of the
// pen; an umlaut with negative offsets; a property that looks like the end.
constexpr std::string_view kSmallBdf =
    "STARTFONT 2.1\n"                        //  1
    "FONT -test-squares\n"                   //  2
    "SIZE 8 75 75\n"                         //  3
    "FONTBOUNDINGBOX 6 8 -1 -2\n"            //  4
    "STARTPROPERTIES 2\n"                    //  5
    "FONT_ASCENT 6\n"                        //  6
    "COPYRIGHT \"ENDFONT in a property\"\n"  //  7
    "ENDPROPERTIES\n"                        //  8
    "CHARS 3\n"                              //  9
    "STARTCHAR A\n"                          // 10
    "ENCODING 65\n"                          // 11
    "SWIDTH 500 0\n"                         // 12
    "DWIDTH 6 0\n"                           // 13
    "BBX 3 4 0 0\n"                          // 14
    "BITMAP\n"                               // 15
    "E0\n"                                   // 16
    "A0\n"                                   // 17
    "E0\n"                                   // 18
    "A0\n"                                   // 19
    "ENDCHAR\n"                              // 20
    "STARTCHAR Adieresis\n"                  // 21
    "ENCODING 196\n"                         // 22
    "DWIDTH 6 0\n"                           // 23
    "BBX 5 6 -1 -2\n"                        // 24
    "BITMAP\n"                               // 25
    "50\n"                                   // 26
    "00\n"                                   // 27
    "70\n"                                   // 28
    "50\n"                                   // 29
    "70\n"                                   // 30
    "F8\n"                                   // 31
    "ENDCHAR\n"                              // 32
    "STARTCHAR space\n"                      // 33
    "ENCODING 32\n"                          // 34
    "DWIDTH 4 0\n"                           // 35
    "BBX 0 0 0 0\n"                          // 36
    "BITMAP\n"                               // 37
    "ENDCHAR\n"                              // 38
    "ENDFONT\n";                             // 39

// A view and not a copy: the text must outlive the span. Passing a temporary string is fine only
// for the length of the call it appears in.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Changes the first match only: replacing "E0\n" touches the first row of 'A' and leaves its third
// row alone. A text that is not found counts as a failure, since the case would otherwise run on
// the unchanged font.
std::string replaced(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out(text);
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

// The bitmaps above drawn out, in the order the reader test asks for them. A set bit becomes level
// 3: 0x50 is 01010, hence ".3.3." at five columns. 'Z' is not in the font but keeps its place as
// an absent glyph, while the space is present with no pixels and an advance of 4.
const std::vector<expected_glyph> kSmallBdfGlyphs = {
    {'A', true, 3, 4, 0, 0, 6, {"333", "3.3", "333", "3.3"}},
    {0xC4, true, 5, 6, -1, -2, 6, {".3.3.", ".....", ".333.", ".3.3.", ".333.", "33333"}},
    {'Z', false, 0, 0, 0, 0, 0, {}},
    {' ', true, 0, 0, 0, 0, 4, {}},
};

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
    // Variations a reader has to tolerate. In "f800" the digits beyond the glyph's five columns
    // are ignored, and the CHARS count is not relied on for how much to read or reserve.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bdf_font font = read_bdf(bytes_of(c.file), wanted);
        ASSERT_EQ(font.error, bdf_error::none);
        EXPECT_EQ(font.font.box.width, 6);
        EXPECT_EQ(font.font.box.height, 8);
        EXPECT_EQ(font.font.box.x_offset, -1);
        EXPECT_EQ(font.font.box.y_offset, -2);
        std::vector<expected_glyph> expected = kSmallBdfGlyphs;
        // With ENCODING -1 the space has no code point to be found by, so the fourth wanted
        // character turns absent. That is not an error of the file.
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
        // No glyphs are handed out after an error, not even those read completely before it.
        EXPECT_TRUE(font.font.glyphs.empty()) << c.name;
    }
    bdf_font damaged;
    damaged.error = bdf_error::malformed;
    damaged.line = 14;
    EXPECT_EQ(bdf_message(damaged), "BDF-Datei fehlerhaft in Zeile 14");
}

// --- placing glyphs in cells ---

font_bitmaps small_bdf(const std::vector<std::uint32_t>& wanted)
{
    // Characters the font lacks are no reading error; they come back as absent glyphs. EXPECT is
    // used because an ASSERT can only stand in a function that returns void.
    const bdf_font font = read_bdf(bytes_of(kSmallBdf), wanted);
    EXPECT_EQ(font.error, bdf_error::none);
    return font.font;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The small font's glyphs in its 6 x 8 cell (one strip of 8 columns, two
// bytes a row, the cell's top 6 rows above the baseline). 'A' starts one
// column right of the box's left edge, in rows 2..5:
//   .###....  0x3F 0x00
//   .#.#....  0x33 0x00
// The umlaut fills rows 2..7 from column 0; its bottom row ##### is
// 3 3 3 3 | 3 0 0 0 = 0xFF 0xC0.
const std::vector<std::uint8_t> kCellA = {0, 0, 0, 0, 0x3F, 0, 0x33, 0, 0x3F, 0, 0x33, 0, 0, 0, 0, 0};
// Two bytes a row, eight rows. The box is 8 rows high and starts 2 below the baseline, so 6 rows
// lie above it; the umlaut's top row is 6 - (-2 + 6) = 2 and its first column is -1 - (-1) = 0.
// Row 2, .3.3., is 0 3 0 3 in two-bit steps, which is 0x33.
const std::vector<std::uint8_t> kCellUmlaut = {0,    0, 0,    0, 0x33, 0, 0,    0,
                                               0x3F, 0, 0x33, 0, 0x3F, 0, 0xFF, 0xC0};
// Round brackets on purpose: 16 zero bytes. With braces it would be a vector of the two values 16
// and 0.
const std::vector<std::uint8_t> kCellBlank(16, 0);

// The options are width, height, clip and leave missing characters blank, in that order; a width
// or height of 0 takes the font's box. A wider cell appends a whole second strip after the first
// instead of lengthening the rows, so 16 x 8 is kCellA followed by 16 zeros. Clipping to four
// columns turns the umlaut's bottom row from 0xFF 0xC0 into 0xFF 0x00. A height of 7 keeps the 6
// rows above the baseline and loses one below it.
TEST(font_cells, places_glyphs_on_a_common_baseline)
{
    struct {
        const char* name;
        std::vector<std::uint32_t> wanted;
        cell_options options;
        cell_error error;
        std::uint32_t code_point;
        std::int32_t width, height;
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        {"the font's box",
         {'A', 0xC4, ' '},
         {},
         cell_error::none,
         0,
         6,
         8,
         concat({kCellA, kCellUmlaut, kCellBlank})},
        {"list order", {0xC4, 'A'}, {}, cell_error::none, 0, 6, 8, concat({kCellUmlaut, kCellA})},
        // a second strip of zeros
        {"a wider cell", {'A'}, {16, 8}, cell_error::none, 0, 16, 8, concat({kCellA, kCellBlank})},
        // the umlaut's fifth column lies outside
        {"too narrow", {'A', 0xC4}, {4, 8}, cell_error::does_not_fit, 0xC4, 4, 8, {}},
        {"too narrow, clipped",
         {0xC4},
         {4, 8, true},
         cell_error::none,
         0,
         4,
         8,
         {0, 0, 0, 0, 0x33, 0, 0, 0, 0x3F, 0, 0x33, 0, 0x3F, 0, 0xFF, 0x00}},
        // the umlaut's bottom row, below the baseline, falls off a short cell
        {"too short", {0xC4}, {6, 7}, cell_error::does_not_fit, 0xC4, 6, 7, {}},
        {"a missing character", {'A', 'Z'}, {}, cell_error::missing, 'Z', 6, 8, {}},
        {"a missing character left blank",
         {'Z', 'A'},
         {0, 0, false, true},
         cell_error::none,
         0,
         6,
         8,
         concat({kCellBlank, kCellA})},
        {"no width", {'A'}, {0, 8}, cell_error::none, 0, 6, 8, kCellA},  // 0 takes the font's
        {"a cell beyond the limit", {'A'}, {1025, 8}, cell_error::bad_cell, 0, 1025, 8, {}},
        {"a negative cell", {'A'}, {-1, 8}, cell_error::bad_cell, 0, -1, 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const font_cells cells = place_in_cells(small_bdf(c.wanted), c.options);
        EXPECT_EQ(cells.error, c.error);
        // The character at fault, the first one that cannot be placed; 0 when there is no error or
        // when the cell size itself is refused.
        EXPECT_EQ(cells.code_point, c.code_point);
        EXPECT_EQ(cells.width, c.width);
        EXPECT_EQ(cells.height, c.height);
        // Empty on an error, also when earlier characters did fit: in "too narrow" the 'A' is fine
        // and the umlaut is not.
        EXPECT_EQ(cells.bytes, c.bytes);
        if (c.error == cell_error::none) {
            // Ascent, code points and glyph size are compared after success only, since the table
            // above expects nothing of them for a refused font.
            EXPECT_EQ(cells.ascent, 6);
            EXPECT_EQ(cells.code_points, c.wanted);
            EXPECT_EQ(cells.glyph_bytes * c.wanted.size(), c.bytes.size());
        }
    }
    EXPECT_EQ(cell_message(cell_error::does_not_fit, 0xC4), "Zeichen U+00C4 passt nicht in die Zelle");
    EXPECT_EQ(cell_message(cell_error::missing, 'Z'), "Zeichen U+005A fehlt in der Schrift");
}

TEST(font_cells, packs_proportional_glyphs_at_their_own_size)
{
    // The fourth option lets the absent 'Z' through as a blank glyph; the last check of this test
    // shows that it is refused without it.
    const proportional_font font = pack_proportional(small_bdf({'A', 0xC4, 'Z', ' '}), {0, 0, false, true});
    ASSERT_EQ(font.error, cell_error::none);
    // 'A' at its own 3 columns: ### is 3 3 3 0 = 0xFC, #.# is 3 0 3 0 = 0xCC.
    const std::vector<std::uint8_t> a = {0xFC, 0, 0xCC, 0, 0xFC, 0, 0xCC, 0};
    // The same bytes as in kCellUmlaut without its two blank top rows, because the umlaut starts
    // at the box's left edge. 'A' does differ from its cell form: it loses the blank column in
    // front.
    const std::vector<std::uint8_t> umlaut = {0x33, 0, 0, 0, 0x3F, 0, 0x33, 0, 0x3F, 0, 0xFF, 0xC0};
    EXPECT_EQ(font.bytes, concat({a, umlaut}));
    struct {
        std::uint32_t code_point;
        std::int32_t width, height, x_offset, y_offset, advance;
        std::uint32_t byte_offset;
    } const expected[] = {
        {'A', 3, 4, 0, 0, 6, 0},
        {0xC4, 5, 6, -1, -2, 6, 8},
        {'Z', 0, 0, 0, 0, 6, 20},  // blank, advancing by the box's width
        {' ', 0, 0, 0, 0, 4, 20},
    };
    // Offsets follow from rows times two bytes: 'A' takes 4 x 2 = 8, so the umlaut starts at 8,
    // and its 6 x 2 = 12 bytes end at 20. 'Z' and the space have no bytes and share offset 20, so
    // an offset alone does not identify a glyph.
    ASSERT_EQ(font.glyphs.size(), std::size(expected));
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const glyph_metrics& m = font.glyphs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(m.code_point, expected[i].code_point);
        EXPECT_EQ(m.width, expected[i].width);
        EXPECT_EQ(m.height, expected[i].height);
        EXPECT_EQ(m.x_offset, expected[i].x_offset);
        EXPECT_EQ(m.y_offset, expected[i].y_offset);
        EXPECT_EQ(m.advance, expected[i].advance);
        EXPECT_EQ(m.byte_offset, expected[i].byte_offset);
    }
    EXPECT_EQ(pack_proportional(small_bdf({'Z'}), {}).error, cell_error::missing);
}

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
        // The space has no ink, so its box still holds the start values 99 and -1. It gets a BBX
        // of zeros and no bitmap rows.
        const bool empty = box.bottom < 0;
        const int width = empty ? 0 : box.right - box.left + 1;
        const int height = empty ? 0 : box.bottom - box.top + 1;
        // The y offset is the distance of the lowest ink row from row 18, the last one above the
        // baseline: 0 for '!', and 18 - 21 = -3 for 'g'.
        bdf += "STARTCHAR U" + std::to_string(int{c}) + "\nENCODING " + std::to_string(int{c}) +
               "\nSWIDTH 667 0\nDWIDTH 16 0\nBBX " + std::to_string(width) + " " + std::to_string(height) +
               " " + std::to_string(empty ? 0 : box.left) + " " +
               std::to_string(empty ? 0 : 18 - box.bottom) + "\nBITMAP\n";
        for (int row = 0; row < height; ++row) {
            // Rows are padded to whole bytes, as BDF asks: 3 columns take one byte, 13 take two.
            for (int byte = 0; byte < (width + 7) / 8; ++byte) {
                unsigned bits = 0;
                for (int k = 0; k < 8; ++k) {
                    const int column = box.left + byte * 8 + k;
                    // The width test has to come before ink(). A glyph from column 2 to 14 is 13
                    // wide and takes two bytes, so column runs up to 17, and columns 16 and 17
                    // would be read from the glyph after it.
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

// Sends the built-in font the long way round, through tight BDF boxes and back into cells, and
// demands the same file as the direct export. A wrong baseline, strip order or number format in
// either route makes the two differ.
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
    // Two strips of 24 rows at two bytes each, the same 96 numbers a line as in the direct export.
    EXPECT_EQ(cells.glyph_bytes, 96u);
    // Text mode, so that the line ends match the platform's in the other file.
    std::FILE* file = std::fopen("from_bdf.txt", "w");
    ASSERT_NE(file, nullptr);
    text_writer out(file);
    put_cells_array(out, cells);
    // finish has to be asked before fclose, while the writer's FILE is still open.
    EXPECT_TRUE(out.finish());
    std::fclose(file);
    EXPECT_EQ(file_bytes("from_bdf.txt"), file_bytes("example.txt"));
    // Makes sure the boxes really were tight. With full 16 x 24 boxes the files would match too,
    // but the placing by offsets would not have been exercised.
    EXPECT_NE(bdf.find("BBX 3 12 6 0\n"), std::string::npos);  // '!': columns 6..8, rows 7..18
}

}  // namespace

// --- TrueType fonts ---

namespace {

std::string squares_ttf()
{
    return file_bytes(std::string(S1DCONV_TEST_DATA) + "/squares.ttf");
}

// Where a table starts, from the font's directory.
std::size_t table_at(const std::string& font, std::string_view tag)
{
    // TrueType numbers are stored high byte first. The casts to std::uint8_t matter because a
    // plain char may be signed, and a byte such as 0xFF would otherwise spread its sign over the
    // upper bits.
    const auto u16 = [&](std::size_t at) {
        return std::size_t{std::uint8_t(font[at])} << 8 | std::uint8_t(font[at + 1]);
    };
    // The table count is at byte 4 and the 16-byte records start at byte 12. A record holds tag,
    // checksum, offset and length of four bytes each, so the offset is at record + 8.
    for (std::size_t i = 0; i < u16(4); ++i) {
        const std::size_t record = 12 + 16 * i;
        if (font.compare(record, 4, tag) == 0) return u16(record + 8) << 16 | u16(record + 10);
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// Works on its own copy, so the good font stays intact for the next case. Bytes are overwritten
// and not inserted, which keeps all other offsets in the file valid; at() throws if a patch would
// run past the end.
std::string patched(std::string font, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes) font.at(at++) = static_cast<char>(b);
    return font;
}

// squares.ttf has 1024 units a line (768 above the baseline), so at 16 px
// a pixel is exactly 64 units, and every edge lies on a quarter pixel (see
// scripts/make_font_fixtures.py). The bar 'B' covers its four pixels by
// 1/4, 1, 1 and 1/2: coverage 64, 255, 255, 128 (c = area x 255 + 0.5,
// rounded down), levels (3c + 127) / 255 = 1, 3, 3, 2; in one bit (c >= 128)
// 0, 3, 3, 3, where the first column has no ink and is left out.
TEST(ttf_reader, renders_known_glyphs_at_a_pixel_height)
{
    // Covers a character without ink, a solid one, one with partly covered edges, one composed of
    // others and one the font lacks.
    const std::vector<std::uint32_t> wanted = {' ', 'A', 'B', 0xC4, 'Z'};
    const std::string squares = squares_ttf();
    struct {
        int levels;
        std::vector<expected_glyph> glyphs;
    } const cases[] = {
        {4,
         {
             {' ', true, 0, 0, 0, 0, 4, {}},
             {'A', true, 4, 4, 1, 0, 6, {"3333", "3333", "3333", "3333"}},
             {'B', true, 4, 1, 0, 0, 4, {"1332"}},
             // A and a dot one pixel above it, moved one pixel right
             {0xC4, true, 4, 6, 1, 0, 6, {".3..", "....", "3333", "3333", "3333", "3333"}},
             {'Z', false, 0, 0, 0, 0, 0, {}},
         }},
        {2,
         {
             {' ', true, 0, 0, 0, 0, 4, {}},
             {'A', true, 4, 4, 1, 0, 6, {"3333", "3333", "3333", "3333"}},
             {'B', true, 3, 1, 1, 0, 4, {"333"}},
             {0xC4, true, 4, 6, 1, 0, 6, {".3..", "....", "3333", "3333", "3333", "3333"}},
             {'Z', false, 0, 0, 0, 0, 0, {}},
         }},
    };
    // With two levels ink is still written as level 3, not 1, so the result fits the same two-bit
    // cells. Dropping the uncovered first column of 'B' moves its x offset from 0 to 1 and leaves
    // the advance at 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels");
        const ttf_font font = read_ttf(bytes_of(squares), wanted, 16, c.levels);
        ASSERT_EQ(font.error, ttf_error::none);
        expect_glyphs(font.font, c.glyphs);
        // The line: 12 px above the baseline, 4 below, 6 wide (the widest advance).
        EXPECT_EQ(font.font.box.width, 6);
        EXPECT_EQ(font.font.box.height, 16);
        EXPECT_EQ(font.font.box.x_offset, 0);
        EXPECT_EQ(font.font.box.y_offset, -4);
    }
    // At 8 px a pixel is 128 units: the square A spans x 0.5..2.5 and y 0..2,
    // half covering its outer columns (coverage 128, level 2).
    const ttf_font small = read_ttf(bytes_of(squares), code_points({'A'}), 8, 4);
    ASSERT_EQ(small.error, ttf_error::none);
    // Full coverage lies only in the middle column, hence "232". Advance and height halve along
    // with the pixel height: 6 becomes 3 and 4 becomes 2.
    expect_glyphs(small.font, {{'A', true, 3, 2, 0, 0, 3, {"232", "232"}}});
}

TEST(ttf_reader, refuses_broken_tables_before_rendering)
{
    const std::string good = squares_ttf();
    // The patches below are given as table start plus field offset. This font's loca is in the
    // short format: two bytes per glyph, holding half the offset into glyf. Glyph 4 is therefore
    // read at loca + 8 and doubled.
    const std::size_t glyf = table_at(good, "glyf");
    const std::size_t loca = table_at(good, "loca");
    const std::size_t cmap = table_at(good, "cmap");
    // The umlaut is glyph 4; its first component's glyph index follows the
    // glyph header (10 bytes) and the component's flags.
    const std::size_t umlaut =
        glyf + 2 * (std::size_t{std::uint8_t(good[loca + 8])} << 8 | std::uint8_t(good[loca + 9]));
    // code_point stays 0 where the file or the requested height is refused as a whole, and names
    // the character where a single glyph is at fault. Entry 2 of loca, at loca + 4, is also where
    // glyph 1 ends, so a huge value there makes 'A' run past glyf.
    struct {
        const char* name;
        std::string file;
        std::int32_t pixel_height;
        ttf_error error;
        std::uint32_t code_point;
    } const cases[] = {
        {"empty", "", 16, ttf_error::malformed, 0},
        {"cut in the directory", good.substr(0, 40), 16, ttf_error::malformed, 0},
        {"cut in the tables", good.substr(0, good.size() - 8), 16, ttf_error::malformed, 0},
        {"not a font", std::string(100, 'x'), 16, ttf_error::malformed, 0},
        {"CFF outlines", patched(good, 0, {'O', 'T', 'T', 'O'}), 16, ttf_error::unsupported, 0},
        {"a collection", patched(good, 0, {'t', 't', 'c', 'f'}), 16, ttf_error::unsupported, 0},
        {"more tables than the file holds", patched(good, 4, {0xFF, 0xFF}), 16, ttf_error::malformed, 0},
        {"a table past the end", patched(good, 12 + 16 * 1 + 12, {0x00, 0xFF, 0xFF, 0xFF}), 16,
         ttf_error::malformed, 0},  // record 1 is glyf
        {"an unknown loca format", patched(good, table_at(good, "head") + 50, {0, 2}), 16,
         ttf_error::malformed, 0},
        {"no horizontal metrics", patched(good, table_at(good, "hhea") + 34, {0, 0}), 16,
         ttf_error::malformed, 0},
        {"more glyphs than loca holds", patched(good, table_at(good, "maxp") + 4, {0x01, 0x00}), 16,
         ttf_error::malformed, 0},
        {"no Unicode map", patched(good, cmap + 4, {0, 1}), 16, ttf_error::unsupported, 0},
        {"a map past its table", patched(good, cmap + 8, {0, 0, 0xFF, 0}), 16, ttf_error::malformed, 0},
        {"a glyph past glyf", patched(good, loca + 4, {0xFF, 0xFF}), 16, ttf_error::glyph_malformed, 'A'},
        {"a glyph that contains itself", patched(good, umlaut + 12, {0, 4}), 16, ttf_error::glyph_malformed,
         0xC4},
        {"a component that does not exist", patched(good, umlaut + 12, {0, 99}), 16,
         ttf_error::glyph_malformed, 0xC4},
        {"more points than the glyph holds", patched(good, glyf + 10, {0x01, 0x00}), 16,
         ttf_error::glyph_malformed, 'A'},  // glyph 1 ('A') starts glyf, .notdef being empty
        // A's first point moved 32767 units right: at 1024 px, one unit a pixel
        {"a glyph beyond the size limit", patched(good, glyf + 18, {0x7F, 0xFF}), 1024,
         ttf_error::glyph_too_large, 'A'},
        {"no height", good, 0, ttf_error::bad_size, 0},
        {"too high", good, 1025, ttf_error::bad_size, 0},
    };
    const std::vector<std::uint32_t> wanted = {' ', 'A', 0xC4};
    for (const auto& c : cases) {
        const ttf_font font = read_ttf(bytes_of(c.file), wanted, c.pixel_height, 4);
        EXPECT_EQ(font.error, c.error) << c.name;
        EXPECT_EQ(font.code_point, c.code_point) << c.name;
        // As with the other readers, an error leaves no glyphs, although the space and 'A' come
        // before the umlaut and are intact when only the umlaut is broken.
        EXPECT_TRUE(font.font.glyphs.empty()) << c.name;
    }
    ttf_font broken;
    broken.error = ttf_error::glyph_malformed;
    broken.code_point = 0xC4;
    EXPECT_EQ(ttf_message(broken), "TrueType-Datei: Glyphe fuer U+00C4 beschaedigt");
}

}  // namespace

// --- a real TrueType font, the same on every platform ---

namespace {

// From Debian's fonts-dejavu-core; under Wine the same path names the same
// file through the Z: drive.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Condenses the cell bytes to one number that can be kept in the test. XOR comes before the
// multiplication; swapping them gives another checksum. The product wraps at 64 bits, which is
// defined for unsigned types and is the same in 32-bit builds. An empty span returns the start
// value.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3u;
    return hash;
}

// The checksums were taken from the Linux build; the 32-bit Windows build
// under Wine must give the same bytes, which is what this test is for: the
// rendering uses floats, and only exact IEEE arithmetic keeps them equal.
TEST(ttf_reader, dejavu_sans_at_24_px_gives_the_same_bytes_everywhere)
{
    const std::string file = file_bytes(kDejaVuSans);
    // file_bytes answers "<missing>" for a file that is not there, and the test stops here with a
    // hint instead of failing later as a malformed font.
    ASSERT_NE(file, "<missing>") << kDejaVuSans << ": apt-get install fonts-dejavu-core";
    const char_list list = parse_char_list("32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC");
    struct {
        int levels;
        std::uint64_t checksum;
    } const cases[] = {
        {4, 15595501264633326265u},
        {2, 13888278118285982631u},
    };
    // The box checks come before the checksum to help with a mismatch: they tell a changed line
    // height or width apart from changed pixels.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels");
        const ttf_font font = read_ttf(bytes_of(file), list.code_points, 24, c.levels);
        ASSERT_EQ(font.error, ttf_error::none);
        const font_cells cells = place_in_cells(font.font, {});
        ASSERT_EQ(cells.error, cell_error::none);
        EXPECT_EQ(cells.code_points.size(), 102u);
        // The line is 24 px, 19 of them above the baseline (ascent 1901 of
        // 2384 units); the widest glyph reaches one pixel left of the pen.
        EXPECT_EQ(font.font.box.width, 22);
        EXPECT_EQ(font.font.box.height, 24);
        EXPECT_EQ(font.font.box.x_offset, -1);
        EXPECT_EQ(font.font.box.y_offset, -5);
        EXPECT_EQ(fnv1a(cells.bytes), c.checksum);
        // Anti-aliased edges have gray levels; one-bit glyphs have none.
        bool gray = false;
        // Takes each byte apart into its four two-bit pixels, from the lowest up. The order does
        // not matter for finding a level 1 or 2; 0x33, for example, holds only levels 0 and 3.
        for (const std::uint8_t byte : cells.bytes) {
            for (int pixel = 0; pixel < 4; ++pixel) {
                const int level = byte >> (2 * pixel) & 3;
                gray = gray || level == 1 || level == 2;
            }
        }
        EXPECT_EQ(gray, c.levels == 4);
    }
}

}  // namespace

// --- writing user fonts ---

namespace {

// Writes one file with whatever put sends to the writer, and checks that finish reports success
// before closing it. If the file cannot be opened, the ASSERT leaves this function only, and the
// calling test goes on to compare a file that was not written.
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
    // A 6 x 8 cell is one strip of eight rows, so a line has 16 numbers instead of 96. The heading
    // and the trailing comma and blank are those of the built-in export.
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

// Checks the generated pair twice: its text here, and its meaning through kCheckProgram, which
// returns a different number from 1 to 7 for each group of checks that fails.
TEST_F(user_font_file, c_pair_compiles_as_c99_and_cpp17_without_warnings)
{
    // The space is asked for last although its code point is the lowest, so list order and sorted
    // order differ. The glyph arrays must keep the list's order while font_char_map is sorted.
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
    // The empty default applies only if the macro is not defined yet, so a build can supply its
    // own text to stand between the array's name and its initialiser.
    EXPECT_NE(header.find("#ifndef S1DPACK_STORAGE\n#define S1DPACK_STORAGE\n#endif\n"), std::string::npos);
    EXPECT_NE(header.find("#ifdef __cplusplus\nextern \"C\" {\n#endif\n"), std::string::npos);
    EXPECT_NE(header.find("#define FONT_GLYPH_BYTES 16\n"), std::string::npos);
    // In C++ a const array at file scope is private to its source file unless it is declared
    // extern, so main.c could not link against the C++ build without this.
    EXPECT_NE(header.find("extern const uint8_t font[3][FONT_GLYPH_BYTES];\n"), std::string::npos);
    EXPECT_NE(file_bytes("font.c").find("const uint8_t font[3][FONT_GLYPH_BYTES] S1DPACK_STORAGE = {\n"
                                        "    /* U+0041 A */ {0x00, 0x00, 0x00, 0x00, 0x3f, 0x00, "),
              std::string::npos);

    const char* const builds[] = {
        "gcc -std=c99 -Wall -Wextra -pedantic -Werror font.c pfont.c main.c -o check_c 2>&1 && ./check_c",
        "g++ -std=c++17 -Wall -Wextra -pedantic -Werror -x c++ font.c pfont.c main.c -o check_cpp 2>&1 && "
        "./check_cpp",
    };
    // The shell runs the program only if the compiler succeeded, so a warning, a link error and a
    // wrong table all end in a status other than 0.
    for (const char* build : builds) EXPECT_EQ(std::system(build), 0) << build;
}
#endif

}  // namespace
