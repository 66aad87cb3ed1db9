#include "font/font_array.h"
#include "tests/font/font_fixtures.h"

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- widening ----------------------------------------------------------------

TEST(expand_to_2bpp, worked_examples)
{
    struct {
        std::uint8_t in;
        std::uint16_t out;
    } const cases[] = {
        {0x00, 0x0000}, {0x01, 0x0003}, {0x03, 0x000F}, {0x80, 0xC000},
        {0x3C, 0x0FF0}, {0xAA, 0xCCCC}, {0xFF, 0xFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_to_2bpp(c.in), c.out) << int{c.in};
}

TEST(expand_to_2bpp, every_byte_doubles_each_bit)
{
    // Spelled out as text: "10" becomes "1100", read back as binary.
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::string doubled;
        for (const char bit : std::bitset<8>(byte).to_string()) doubled += {bit, bit};
        EXPECT_EQ(expand_to_2bpp(static_cast<std::uint8_t>(byte)), std::stoul(doubled, nullptr, 2)) << byte;
    }
}

// --- the font array file ------------------------------------------------------

using font_file = in_scratch_dir;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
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
    EXPECT_EQ(console.str(), "");

    const std::vector<std::string> lines = lines_of(file_bytes("example.txt"));
    ASSERT_EQ(lines.size(), 97u);
    EXPECT_EQ(lines[0], "This is a line.");
    EXPECT_EQ(lines[1], "This is another line.");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Array [] = {");
    EXPECT_EQ(lines[5], repeat("0, ", 96));  // the space
    // '!': a bar in columns 6..8 over rows 7..14 and a dot over rows 16..18;
    // columns 6, 7 are the low byte of the left strip, column 8 the high
    // byte of the right strip.
    const std::string left =
        repeat("0, ", 14) + repeat("0, 15, ", 8) + "0, 0, " + repeat("0, 15, ", 3) + repeat("0, ", 10);
    const std::string right =
        repeat("0, ", 14) + repeat("192, 0, ", 8) + "0, 0, " + repeat("192, 0, ", 3) + repeat("0, ", 10);
    EXPECT_EQ(lines[6], left + right);
    for (std::size_t i = 5; i < 96; ++i) {
        EXPECT_TRUE(lines[i].ends_with(", ")) << "line " << i + 1;
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 96) << "line " << i + 1;
    }
    EXPECT_EQ(lines[96], "};");
}

TEST_F(font_file, writes_only_whole_glyphs_and_truncates_an_old_file)
{
    write_file("example.txt", std::string(20000, 'x'));
    const std::vector<std::uint16_t> words(48 + 47, 0xFF03);  // one glyph and a bit
    std::ostringstream console;
    write_font_array(console, words, "example.txt");
    EXPECT_EQ(file_bytes("example.txt"),
              with_platform_eol("This is a line.\nThis is another line.\n\n\nArray [] = {\n" +
                                repeat("255, 3, ", 48) + "\n};\n"));
}

TEST_F(font_file, reports_a_file_it_cannot_create)
{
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
    with_file_size_limit(1000, [&] { write_font_array(console, widened_font(), "example.txt"); });
    EXPECT_EQ(console.str(), "\n  Fehler beim Schreiben der Datei\n");
    EXPECT_FALSE(std::filesystem::exists("example.txt"));
}
#endif

// --- the font array file replaces the previous one whole ------------------------

TEST_F(font_file, shows_what_the_console_holds_before_the_file_is_written)
{
    flush_recorder sink("example.txt");
    std::ostream console(&sink);
    console << "\n\n  Font wird umgewandelt\n";
    write_font_array(console, widened_font(), "example.txt");
    ASSERT_FALSE(sink.flushes.empty());
    EXPECT_EQ(sink.flushes.front(), std::make_pair(std::string("\n\n  Font wird umgewandelt\n"), false));
    EXPECT_EQ(sink.str(), "\n\n  Font wird umgewandelt\n");
    EXPECT_TRUE(std::filesystem::exists("example.txt"));
}

TEST_F(font_file, refuses_a_read_only_file_and_keeps_it)
{
    using std::filesystem::perms;
    write_file("example.txt", "previous");
    std::filesystem::permissions("example.txt", perms::owner_read | perms::group_read | perms::others_read);
    std::ostringstream console;
    write_font_array(console, widened_font(), "example.txt");
    EXPECT_EQ(console.str(), "Unable to open file");
    EXPECT_EQ(file_bytes("example.txt"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"example.txt"});
    std::filesystem::permissions("example.txt", perms::owner_write, std::filesystem::perm_options::add);
}

#ifndef _WIN32
TEST_F(font_file, a_write_failing_half_way_keeps_the_previous_file)
{
    write_file("example.txt", "previous");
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
    EXPECT_EQ(console.str(), "\n  Fehler beim Schreiben der Datei\n");
    EXPECT_EQ(file_bytes("example.txt"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"example.txt"});
}
#endif
}  // namespace
