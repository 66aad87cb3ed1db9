#include "tests/cli/cli_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using output_directory = in_scratch_dir;

std::string in(const std::string& dir, const std::string& name)
{
    return (std::filesystem::path(dir) / name).string();
}

// A make rule or a glob gives a directory whether it matched one picture or
// many: -o and --preview take it for any number of inputs.
TEST_F(output_directory, takes_the_outputs_of_one_input_as_of_several)
{
    write_file("a.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    write_file("b.bmp", make_bmp({.rows = plain_rows(2, 2, {9, 9, 9})}));
    struct dir_case {
        std::string comment;
        std::vector<std::string> args;
        std::vector<std::string> written;
    };
    const dir_case cases[] = {
        {"existing directory, one input", {"image", "-f", "c", "-o", "gen", "a.bmp"}, {"gen/a.c", "gen/a.h"}},
        {"trailing slash, one input", {"image", "-o", "gen/", "a.bmp"}, {"gen/a.c"}},
        {"trailing slash, two inputs",
         {"image", "-f", "bin", "-o", "gen/", "a.bmp", "b.bmp"},
         {"gen/a.bin", "gen/b.bin"}},
        {"preview into a directory",
         {"image", "-o", "x.c", "--preview", "gen/", "a.bmp"},
         {"x.c", "gen/a.png"}},
        {"standard input into a directory", {"image", "-o", "gen", "-"}, {"gen/stdin.c"}},
        {"font", {"font", "-f", "c", "-o", "gen/"}, {"gen/font_16x24.c", "gen/font_16x24.h"}},
        {"decode", {"decode", "-o", "gen/", "a.c"}, {"gen/a.png"}},
    };
    write_file("a.c", file_bytes("a.bmp"));  // replaced below by a real output
    ASSERT_EQ(run_cli({"image", "a.bmp"}).status, 0);
    for (const dir_case& c : cases) {
        SCOPED_TRACE(c.comment);
        std::filesystem::remove_all("gen");
        std::filesystem::create_directory("gen");
        const cli_run result = run_cli(c.args, make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        for (const std::string& file : c.written) EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
}

TEST_F(output_directory, a_missing_directory_is_reported_with_the_file_in_it)
{
    write_file("a.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    const cli_run result = run_cli({"image", "-o", "nowhere/", "a.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("s1dpack: " + in("nowhere/", "a.c") + ": kann nicht angelegt werden", 0), 0u)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
}

}  // namespace
