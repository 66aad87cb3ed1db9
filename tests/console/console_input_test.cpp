#include "console/console_input.h"
#include "tests/test_support.h"

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct scripted {
    explicit scripted(std::string text) : in(std::move(text)), console(in, prompts) {}
    std::istringstream in;
    std::ostringstream prompts;
    console_input console;
};

std::string read_line_text(console_input& console, std::size_t size = 256)
{
    std::vector<char> buffer(size, '#');
    if (!console.read_line(buffer)) return "<end>";
    return buffer.data();
}

// Everything the console still holds, read character by character.
std::string rest_of(console_input& console)
{
    std::string rest;
    while (const auto c = console.read_char()) rest += *c;
    return rest;
}

TEST(console_input, reads_characters_across_lines_and_reports_the_end)
{
    scripted s("ab\n\nc");
    EXPECT_EQ(rest_of(s.console), "ab\n\nc");  // a last line without a line end is still read
    EXPECT_FALSE(s.console.read_char());
}

TEST(console_input, reads_a_line_like_fgets)
{
    struct {
        const char* comment;
        std::string input;
        std::size_t buffer;
        std::string line;
        std::string rest;  // what the next reads see
    } const cases[] = {
        {"whole line with its line end", "bild.bmp\nx\n", 256, "bild.bmp\n", "x\n"},
        {"Enter alone", "\nx\n", 256, "\n", "x\n"},
        {"last line without line end", "bild.bmp", 256, "bild.bmp", ""},
        {"255 characters fit, the line end stays", std::string(255, 'p') + "\n", 256, std::string(255, 'p'),
         "\n"},
        {"300 characters are cut to 255", std::string(300, 'q') + "\n", 256, std::string(255, 'q'),
         std::string(45, 'q') + "\n"},
        {"small buffer", "abcdef\n", 4, "abc", "def\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        scripted s(c.input);
        EXPECT_EQ(read_line_text(s.console, c.buffer), c.line);
        EXPECT_EQ(rest_of(s.console), c.rest);
    }
}

TEST(console_input, line_read_takes_the_rest_of_a_started_line_without_waiting)
{
    scripted s("b bild.bmp\nnext\n");
    EXPECT_EQ(s.console.read_char(), 'b');
    EXPECT_EQ(s.console.read_char(), ' ');
    EXPECT_EQ(read_line_text(s.console), "bild.bmp\n");
    EXPECT_EQ(read_line_text(s.console), "next\n");
}

TEST(console_input, line_read_at_the_end_leaves_the_buffer_alone)
{
    scripted s("");
    std::array<char, 8> buffer{'k', 'e', 'p', 't', '\0'};
    EXPECT_FALSE(s.console.read_line(buffer));
    EXPECT_STREQ(buffer.data(), "kept");
}

TEST(console_input, reads_a_decimal_like_scanf_d)
{
    struct {
        std::string input;
        std::optional<std::int64_t> value;
        std::string rest;
    } const cases[] = {
        {"2\n", 2, "\n"},
        {"  \t0\n", 0, "\n"},
        {"\n\n 1\n", 1, "\n"},  // line ends are skipped, further lines are read
        {"+2\n", 2, "\n"},
        {"-1\n", -1, "\n"},
        {"-0\n", 0, "\n"},
        {"1.5\n", 1, ".5\n"},
        {"12abc\n", 12, "abc\n"},
        {"x\n", std::nullopt, "x\n"},
        {"+x\n", std::nullopt, "x\n"},  // the sign is taken, the letter stays
        {"-\n", std::nullopt, "\n"},
        {"", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"4294967298\n", std::int64_t{1} << 32, "\n"},  // 2^32 + 2 must not wrap to 2
        {"99999999999999999999999999\n", std::int64_t{1} << 32, "\n"},
        {"-4294967295\n", -4294967295, "\n"},
        {"-99999999999\n", -(std::int64_t{1} << 32), "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("input \"" + c.input + "\"");
        scripted s(c.input);
        EXPECT_EQ(s.console.read_decimal(), c.value);
        EXPECT_EQ(rest_of(s.console), c.rest);
    }
}

TEST(console_input, discard_drops_the_rest_of_the_line_only)
{
    scripted s("abc\ndef\n");
    EXPECT_EQ(s.console.read_char(), 'a');
    s.console.discard_pending();
    EXPECT_EQ(s.console.read_char(), 'd');
    s.console.discard_pending();
    s.console.discard_pending();  // nothing pending: nothing happens, nothing waits
    EXPECT_FALSE(s.console.read_char());
}

int typed_ahead_drops = 0;
void count_drop()
{
    ++typed_ahead_drops;
}

TEST(console_input, discard_also_drops_typed_ahead_input_of_a_terminal)
{
    std::istringstream in("x\n");
    std::ostringstream prompts;
    console_input console(in, prompts, count_drop);
    typed_ahead_drops = 0;
    console.discard_pending();
    EXPECT_EQ(typed_ahead_drops, 1);
}

int input_ends = 0;
void count_end()
{
    ++input_ends;
}

TEST(console_input, reports_the_end_of_the_input_once)
{
    std::istringstream in("x");
    std::ostringstream prompts;
    console_input console(in, prompts, nullptr, count_end);
    input_ends = 0;
    EXPECT_EQ(console.read_char(), 'x');
    EXPECT_EQ(input_ends, 0);
    EXPECT_FALSE(console.read_char());
    EXPECT_FALSE(console.read_char());
    EXPECT_EQ(input_ends, 1);
}

TEST(console_input, flushes_the_prompt_before_waiting_for_a_line)
{
    struct sync_counter : std::stringbuf {
        int syncs = 0;
        int sync() override { return ++syncs, 0; }
    } sink;
    std::ostream prompts(&sink);
    std::istringstream in("ab\n");
    console_input console(in, prompts);
    EXPECT_EQ(console.read_char(), 'a');
    EXPECT_EQ(sink.syncs, 1);
    EXPECT_EQ(console.read_char(), 'b');  // from the line already read
    EXPECT_EQ(sink.syncs, 1);
}
}  // namespace
