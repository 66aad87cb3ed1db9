// s1dpack decode as a user runs it: font outputs of every kind drawn as the
// sheet of their array text, inputs read a block at a time from a file or
// from standard input, and inputs larger than any output refused unread.

#include "cli/s1dpack.h"
#include "tests/test_support.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using s1dpack_decode = in_scratch_dir;

struct run_result {
    int status;
    std::string err;
};

// Runs s1dpack in this process with `stdin_bytes` as its standard input.
run_result run(const std::vector<std::string>& args, const std::string& stdin_bytes = "")
{
    write_file("stdin.bin", stdin_bytes);
    std::FILE* in = std::fopen("stdin.bin", "rb");
    std::FILE* out = std::fopen("stdout.txt", "w");
    std::ostringstream err;
    const int status = run_s1dpack(args, {in, out, err});
    std::fclose(in);
    std::fclose(out);
    std::filesystem::remove("stdin.bin");
    std::filesystem::remove("stdout.txt");
    return {status, err.str()};
}

// The value of "#define NAME_FIELD value" in `header`.
std::string define_of(const std::string& header, const std::string& field)
{
    std::smatch match;
    const std::regex define("#define [A-Z0-9_]+_" + field + " ([0-9]+)");
    return std::regex_search(header, match, define) ? match[1].str() : "<none>";
}

TEST_F(s1dpack_decode, a_fonts_c_pair_gives_the_sheet_of_its_array_text_without_a_cell)
{
    ASSERT_EQ(run({"font"}).status, 0);
    ASSERT_EQ(run({"font", "-f", "c", "-o", "builtin.c"}).status, 0);
    ASSERT_EQ(run({"decode", "-o", "text.png", "example.txt"}).status, 0);
    const run_result from_c = run({"decode", "-o", "c.png", "builtin.c"});
    ASSERT_EQ(from_c.status, 0) << from_c.err;
    EXPECT_EQ(file_bytes("c.png"), file_bytes("text.png"));

    // A user's font: its array text says nothing of the cell, its header does.
    const std::string ttf = std::string(S1DCONV_TEST_DATA) + "/squares.ttf";
    const std::vector<std::string> font = {"font", "--ttf", ttf, "--size", "16", "--missing", "blank"};
    std::vector<std::string> as_c = font, as_text = font, proportional = font;
    as_c.insert(as_c.end(), {"-f", "c", "-o", "user.c"});
    as_text.insert(as_text.end(), {"-o", "user.txt"});
    proportional.insert(proportional.end(), {"--proportional", "-f", "c", "-o", "prop.c"});
    for (const auto& args : {as_c, as_text, proportional}) ASSERT_EQ(run(args).status, 0);
    const std::string header = file_bytes("user.h");
    const std::string cell = define_of(header, "GLYPH_WIDTH") + "x" + define_of(header, "GLYPH_HEIGHT");
    const run_result user_c = run({"decode", "-o", "user_c.png", "user.c"});
    ASSERT_EQ(user_c.status, 0) << user_c.err;
    ASSERT_EQ(run({"decode", "--cell", cell, "-o", "user_text.png", "user.txt"}).status, 0);
    EXPECT_EQ(file_bytes("user_c.png"), file_bytes("user_text.png"));
    const run_result prop = run({"decode", "-o", "prop.png", "prop.c"});
    EXPECT_EQ(prop.status, 0) << prop.err;
    EXPECT_NE(file_bytes("prop.png"), "<missing>");
}

TEST_F(s1dpack_decode, reads_an_input_longer_than_a_block_from_a_file_and_from_standard_input)
{
    const std::string header = "#define PIC_WIDTH 6\n#define PIC_HEIGHT 2\n#define PIC_ROW_BYTES 2\n";
    const std::string body = "const uint8_t pic[4] S1DPACK_STORAGE = {\n  0x0f, 0x80,\n  0x9f, 0x30,\n};\n";
    write_file("short.h", header);
    write_file("short.c", body);
    ASSERT_EQ(run({"decode", "-o", "short.png", "short.c"}).status, 0);

    // The storage macro that tells a C source comes only after 100 kB.
    const std::string source = "/*" + std::string(100000, ' ') + "*/\n" + body;
    write_file("long.h", header);
    write_file("long.c", source);
    const run_result from_file = run({"decode", "-o", "long.png", "long.c"});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(file_bytes("long.png"), file_bytes("short.png"));

    // Standard input is read once: the header beside "-" is "-.h".
    write_file("-.h", header);
    const run_result from_stdin = run({"decode", "-o", "stdin.png", "-"}, source);
    ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(file_bytes("stdin.png"), file_bytes("short.png"));
}

TEST_F(s1dpack_decode, an_input_larger_than_any_output_is_refused_unread)
{
    // 512 MiB and a byte, without data on disk where the file system allows.
    write_file("huge.c", "const uint8_t x[1] S1DPACK_STORAGE;\n");
    std::filesystem::resize_file("huge.c", (std::uintmax_t{512} << 20) + 1);
    write_file("huge.h", "#define HUGE_WIDTH 1\n#define HUGE_HEIGHT 1\n#define HUGE_ROW_BYTES 1\n");
    const run_result refused = run({"decode", "-o", "huge.png", "huge.c"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "s1dpack: huge.c: kann nicht geoeffnet werden\n");
    EXPECT_FALSE(std::filesystem::exists("huge.png"));
}

}  // namespace
