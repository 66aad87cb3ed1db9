#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every place that takes --help takes --version too, and answers as the
// program does, whatever else the command line holds.
TEST(s1dpack_version, every_command_that_takes_help_tells_the_version)
{
    for (const auto& args : {std::vector<std::string>{"--version"},
                             {"image", "--version"},
                             {"font", "--version"},
                             {"decode", "--version"},
                             {"image", "-l", "2", "logo.bmp", "--version"}}) {
        const parsed_command_line parsed = parse_command_line(args);
        EXPECT_FALSE(parsed.run.has_value()) << args.back();
        EXPECT_EQ(parsed.exit_status, 0) << args.front();
        EXPECT_EQ(parsed.out_text, "s1dpack 1.1.0\n") << args.front();
        EXPECT_EQ(parsed.err_text, "") << args.front();
    }
}

TEST(s1dpack_version, each_command_lists_version_in_its_help)
{
    for (const std::string command : {"image", "font", "decode"}) {
        const std::vector<std::string> args{command, "--help"};
        const parsed_command_line parsed = parse_command_line(args);
        EXPECT_NE(parsed.out_text.find("  --version "), std::string::npos) << command;
    }
}

}  // namespace
