#include "tests/cli/cli_run.h"

#include <string>
#include <vector>

namespace {

using c_symbols = in_scratch_dir;

TEST_F(c_symbols, a_name_the_c_library_or_we_use_is_refused_from_the_command_line)
{
    write_file("a.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    const std::pair<std::string, std::string> cases[] = {
        {"stdin", "s1dpack: C-Name ist in der C-Bibliothek schon vergeben: stdin\n"},
        {"main", "s1dpack: C-Name ist in der C-Bibliothek schon vergeben: main\n"},
        {"uint8_t", "s1dpack: C-Name ist in der C-Bibliothek schon vergeben: uint8_t\n"},
        {"printf", "s1dpack: C-Name ist in der C-Bibliothek schon vergeben: printf\n"},
        {"_logo", "s1dpack: C-Name ist reserviert (beginnt mit _ oder enthaelt __): _logo\n"},
        {"S1DPACK_STORAGE", "s1dpack: C-Name ist fuer s1dpack selbst reserviert: S1DPACK_STORAGE\n"},
        {"int", "s1dpack: kein gueltiger C-Name: int\n"},
    };
    for (const auto& [name, message] : cases) {
        for (const char* command : {"image", "font"}) {
            SCOPED_TRACE(std::string(command) + " -n " + name);
            std::vector<std::string> args = {command, "-f", "c", "-n", name};
            if (std::string(command) == "image") args.push_back("a.bmp");
            const cli_run result = run_cli(args);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, message + kHelpLine);
        }
    }
    EXPECT_FALSE(std::filesystem::exists("a.c"));
    EXPECT_FALSE(std::filesystem::exists("font_16x24.c"));
}

// The declaration line of the header names the array.
bool header_declares(const std::string& header, const std::string& name)
{
    return file_bytes(header).find("const uint8_t " + name + "[") != std::string::npos;
}

TEST_F(c_symbols, a_name_made_from_a_file_is_made_safe_and_the_batch_goes_on)
{
    const std::string picture = make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})});
    for (const char* file : {"time.bmp", "stdin.bmp", "01_trash.bmp", "logo.bmp"}) write_file(file, picture);
    std::filesystem::create_directory("gen");
    const cli_run result =
        run_cli({"image", "-f", "c", "-o", "gen", "time.bmp", "stdin.bmp", "01_trash.bmp", "logo.bmp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(header_declares("gen/time.h", "time_"));
    EXPECT_TRUE(header_declares("gen/stdin.h", "stdin_"));
    EXPECT_TRUE(header_declares("gen/01_trash.h", "s1d_01_trash"));
    EXPECT_TRUE(header_declares("gen/logo.h", "logo"));
}

TEST_F(c_symbols, a_picture_from_standard_input_is_named_after_its_output)
{
    const cli_run result = run_cli({"image", "-f", "c", "-o", "panel_logo.c", "-"},
                                   make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(header_declares("panel_logo.h", "panel_logo"));
}

#ifndef _WIN32  // Windows file names hold neither '"' nor a line end
TEST_F(c_symbols, a_header_name_that_no_include_line_can_hold_is_refused)
{
    const std::string picture = make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})});
    for (const std::string file : {"q\"uote.bmp", "line\nend.bmp", "back\\slash.bmp"}) {
        SCOPED_TRACE(file);
        write_file(file, picture);
        const std::string stem = file.substr(0, file.size() - 4);
        const cli_run result = run_cli({"image", "-f", "c", "-n", "pic", file});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  "s1dpack: der Name des Headers kann in keiner #include-Zeile stehen (\", \\ oder ein "
                  "Steuerzeichen): " +
                      stem + ".h\n" + kHelpLine);
        EXPECT_FALSE(std::filesystem::exists(stem + ".c"));
        // As array text there is no include line, and the picture converts.
        EXPECT_EQ(run_cli({"image", file}).status, 0);
    }
}
#endif

}  // namespace
