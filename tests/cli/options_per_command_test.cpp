#include "cli/cli_texts.h"
#include "cli/options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace {

parsed_command_line parsed(std::vector<std::string> args)
{
    return parse_command_line(args);
}

// The padding takes the background's colour whichever comes first on the
// command line.
TEST(image_options, pad_with_the_background_given_before_or_after_the_fit)
{
    for (const auto& args :
         {std::vector<std::string>{"image", "--background", "black", "--fit", "8x8", "--pad", "a.bmp"},
          std::vector<std::string>{"image", "--fit", "8x8", "--pad", "a.bmp", "--background", "black"}}) {
        const parsed_command_line line = parsed(args);
        ASSERT_TRUE(line.run);
        const auto* image = std::get_if<image_options>(&*line.run);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->background, 0);
        EXPECT_EQ(image->transforms.background, (std::array<std::uint8_t, 3>{0, 0, 0}));
    }
}

// Font and decode read a glyph's cell alike: both sides at least 1, at most 1024.
TEST(cell_option, is_read_alike_by_font_and_decode)
{
    struct {
        const char* cell;
        bool taken;
        std::int32_t width, height;
    } const cases[] = {
        {"12x24", true, 12, 24}, {"1024x1", true, 1024, 1}, {"1025x1", false, 0, 0},
        {"0x8", false, 0, 0},    {"8x", false, 0, 0},       {"8", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const parsed_command_line font = parsed({"font", "--bdf", "f.bdf", "--cell", c.cell});
        const parsed_command_line decode = parsed({"decode", "-o", "o.png", "--cell", c.cell, "in.txt"});
        EXPECT_EQ(font.run.has_value(), c.taken);
        EXPECT_EQ(decode.run.has_value(), c.taken);
        if (!c.taken) {
            // The same reason, each pointing to its own command's help.
            const std::string reason = "s1dpack: " + std::string(cli_texts::bad_cell) + c.cell + "\n";
            EXPECT_EQ(font.err_text, reason + "Hilfe: s1dpack font --help\n");
            EXPECT_EQ(decode.err_text, reason + "Hilfe: s1dpack decode --help\n");
            continue;
        }
        const auto& f = std::get<font_options>(*font.run);
        const auto& d = std::get<decode_options>(*decode.run);
        EXPECT_EQ(f.cell_width, c.width);
        EXPECT_EQ(f.cell_height, c.height);
        EXPECT_EQ(d.cell_width, c.width);
        EXPECT_EQ(d.cell_height, c.height);
    }
}

}  // namespace
