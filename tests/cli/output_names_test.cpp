#include "tests/cli/cli_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using output_names = in_scratch_dir;

const std::string kOneGlyphBdf =
    "STARTFONT 2.1\nFONT -x\nSIZE 4 75 75\nFONTBOUNDINGBOX 4 2 0 0\nCHARS 1\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 4 2 0 0\nBITMAP\n60\n90\nENDCHAR\nENDFONT\n";

// One naming rule for every command: the files keep the input's name, and
// only the C symbol is changed to be one.
TEST_F(output_names, files_keep_the_inputs_name_and_only_the_symbol_changes)
{
    write_file("ter-u16n.bdf", kOneGlyphBdf);
    write_file("user-trash.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    const std::string squares = std::string(S1DCONV_TEST_DATA) + "/squares.ttf";
    std::filesystem::copy_file(squares, "my-squares.ttf");
    struct name_case {
        std::vector<std::string> args;
        std::vector<std::string> files;
        std::string symbol;
    };
    const name_case cases[] = {
        {{"font", "--bdf", "ter-u16n.bdf", "--chars", "65", "-f", "c"},
         {"ter-u16n.c", "ter-u16n.h"},
         "ter_u16n"},
        {{"font", "--bdf", "ter-u16n.bdf", "--chars", "65"}, {"ter-u16n.txt"}, ""},
        {{"font", "--ttf", "my-squares.ttf", "--size", "8", "--chars", "65", "-f", "c"},
         {"my-squares_8.c", "my-squares_8.h"},
         "my_squares_8"},
        {{"image", "-f", "c", "user-trash.bmp"}, {"user-trash.c", "user-trash.h"}, "user_trash"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.files.front());
        const cli_run result = run_cli(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        for (const std::string& file : c.files) EXPECT_TRUE(std::filesystem::exists(file)) << file;
        if (!c.symbol.empty())
            EXPECT_NE(file_bytes(c.files.back()).find("const uint8_t " + c.symbol), std::string::npos);
    }
}

}  // namespace
