// s1dpack's --bpp and --stride: what the command line takes, and that image,
// font and decode carry them through to the bytes.

#include "cli/cli_texts.h"
#include "cli/options/options.h"
#include "font/glyph_table.h"
#include "image/layout/png_writer.h"
#include "tests/bmp_builder.h"
#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace {

TEST(bpp_options, take_the_levels_each_pixel_mode_holds)
{
    struct {
        std::vector<std::string> args;
        unsigned bits, levels;
        std::uint32_t stride;
        std::string error;  // the usage error's text, or empty
    } const cases[] = {
        {{"image", "a.bmp"}, 2, 4, 0, ""},
        {{"image", "--bpp", "2", "-l", "3", "a.bmp"}, 2, 3, 0, ""},
        {{"image", "--bpp", "1", "a.bmp"}, 1, 2, 0, ""},
        {{"image", "--bpp", "1", "-l", "2", "a.bmp"}, 1, 2, 0, ""},
        {{"image", "--bpp", "4", "a.bmp"}, 4, 16, 0, ""},
        {{"image", "--bpp", "4", "-l", "16", "--stride", "40", "a.bmp"}, 4, 16, 40, ""},
        {{"image", "--stride", "65535", "a.bmp"}, 2, 4, 65535, ""},
        {{"image", "--bpp", "1", "-l", "4", "a.bmp"},
         0,
         0,
         0,
         std::string(cli_texts::levels_need_bpp_2) + "4"},
        {{"image", "--bpp", "4", "-l", "4", "a.bmp"},
         0,
         0,
         0,
         std::string(cli_texts::levels_need_bpp_2) + "4"},
        {{"image", "-l", "16", "a.bmp"}, 0, 0, 0, std::string(cli_texts::bad_levels) + "16"},
        {{"image", "--bpp", "3", "a.bmp"}, 0, 0, 0, std::string(cli_texts::bad_bpp) + "3"},
        {{"image", "--bpp", "8", "a.bmp"}, 0, 0, 0, std::string(cli_texts::bad_bpp) + "8"},
        {{"image", "--stride", "0", "a.bmp"}, 0, 0, 0, std::string(cli_texts::bad_stride) + "0"},
        {{"image", "--stride", "65536", "a.bmp"}, 0, 0, 0, std::string(cli_texts::bad_stride) + "65536"},
        {{"image", "--stride", "4x", "a.bmp"}, 0, 0, 0, std::string(cli_texts::bad_stride) + "4x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] + " " + c.args[3] : "defaults");
        const parsed_command_line line = parse_command_line(c.args);
        if (!c.error.empty()) {
            EXPECT_FALSE(line.run);
            EXPECT_EQ(line.exit_status, 2);
            EXPECT_EQ(line.err_text, usage_error_text(c.error, "image"));
            continue;
        }
        ASSERT_TRUE(line.run);
        const auto& image = std::get<image_options>(*line.run);
        EXPECT_EQ(image.picture.format.bits_per_pixel, c.bits);
        EXPECT_EQ(image.picture.levels, c.levels);
        EXPECT_EQ(image.picture.format.stride, c.stride);
    }
}

TEST(bpp_options, give_truetype_fonts_the_levels_of_the_pixel_mode)
{
    struct {
        std::vector<std::string> args;
        unsigned bits, levels;
        std::string error;
    } const cases[] = {
        {{"font", "--bpp", "1"}, 1, 2, ""},
        {{"font", "--ttf", "f.ttf", "--size", "16", "--bpp", "4"}, 4, 16, ""},
        {{"font", "--ttf", "f.ttf", "--size", "16", "--bpp", "4", "-l", "16"}, 4, 16, ""},
        {{"font", "--ttf", "f.ttf", "--size", "16", "--bpp", "1"}, 1, 2, ""},
        {{"font", "--ttf", "f.ttf", "--size", "16", "-l", "2"}, 2, 2, ""},
        {{"font", "--ttf", "f.ttf", "--size", "16", "--bpp", "1", "-l", "4"},
         0,
         0,
         std::string(cli_texts::levels_need_bpp_2) + "4"},
        {{"font", "--ttf", "f.ttf", "--size", "16", "--bpp", "4", "-l", "4"},
         0,
         0,
         std::string(cli_texts::levels_need_bpp_2) + "4"},
        {{"font", "--bpp", "5"}, 0, 0, std::string(cli_texts::bad_bpp) + "5"},
        {{"font", "--bpp", "1", "-f", "bdf"}, 0, 0, std::string(cli_texts::bpp_not_with_bdf)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        const parsed_command_line line = parse_command_line(c.args);
        if (!c.error.empty()) {
            EXPECT_FALSE(line.run);
            EXPECT_EQ(line.err_text, usage_error_text(c.error, "font"));
            continue;
        }
        ASSERT_TRUE(line.run);
        const auto& font = std::get<font_options>(*line.run);
        EXPECT_EQ(font.bits_per_pixel, c.bits);
        EXPECT_EQ(font.levels, c.levels);
    }
}

// Black, white, black, white / white, black, white, at -l 2 and 1 bit:
// dark pixels set, 0b1010 and fill 0: 0xA0; 0b010 and fill 0: 0x40. With
// --stride 3 each row takes two bytes more, blank (0).
TEST_F(s1dpack, image_bpp_1_with_a_stride_writes_the_rows_apart)
{
    bmp_fields fields;
    fields.rows = {{black, white, black, white}, {white, black, white}};
    fields.rows[1].push_back(white);
    write_file("four.bmp", make_bmp(fields));
    const run_result result =
        run({"image", "--bpp", "1", "--stride", "3", "-f", "bin", "-o", "-", "four.bmp"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string("\xA0\x00\x00\x40\x00\x00", 6));
    // Decoded with the same options it is the picture again: 4 x 2, black
    // where the bits are set.
    write_file("four.bin", result.out);
    EXPECT_EQ(run({"decode", "--bpp", "1", "--stride", "3", "--width", "4", "--height", "2", "-o", "four.png",
                   "four.bin"})
                  .status,
              0);
    EXPECT_EQ(
        run({"decode", "--bpp", "1", "--width", "4", "--height", "2", "-o", "four.png", "four.bin"}).status,
        1);
    // A stride below the row's byte names the input.
    const run_result narrow =
        run({"image", "--bpp", "4", "--stride", "1", "-f", "bin", "-o", "-", "four.bmp"});
    EXPECT_EQ(narrow.status, 1);
    EXPECT_EQ(narrow.err, "s1dpack: four.bmp: " + std::string(cli_texts::stride_too_small) + "2\n");
}

// A white column of 1 x 65535 pixels deflates to about a kilobyte; at
// 2 bits a row is 1 byte, so --stride 65535 would pad it by (65535 - 1) x
// 65535 = 4294770690 bytes, 4 GiB. It is refused before anything is made.
TEST_F(s1dpack, a_stride_cannot_make_a_small_png_write_gigabytes)
{
    const std::vector<std::uint8_t> png = png_of({1, 65535, std::vector<std::uint8_t>(65535, 255)});
    ASSERT_LT(png.size(), 2048u);
    write_file("column.png", std::string(png.begin(), png.end()));
    for (const char* format : {"bin", "c", "array"}) {
        SCOPED_TRACE(format);
        const run_result result =
            run({"image", "--stride", "65535", "-f", format, "-o", "out.x", "column.png"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "s1dpack: column.png: --stride fuellt das Bild um 4294770690 Bytes auf, hoechstens 65536 "
                  "(64 KiB)\n");
        EXPECT_FALSE(std::filesystem::exists("out.x"));
    }
    // (2 - 1) x 65535 = 65535 bytes of padding is within the bound.
    EXPECT_EQ(run({"image", "--stride", "2", "-f", "bin", "-o", "out.bin", "column.png"}).status, 0);
    EXPECT_EQ(std::filesystem::file_size("out.bin"), 2u * 65535u);
}

// The built-in font at 1 bit is its own 48-byte glyphs, in decimal, one a line.
TEST_F(s1dpack, font_bpp_1_writes_the_glyph_table_itself)
{
    const run_result result = run({"font", "--bpp", "1", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string lines;
    for (std::size_t glyph = 0; glyph < kGlyphCount; ++glyph) {
        for (std::size_t i = 0; i < kGlyphBytes; ++i)
            lines += std::to_string(glyph_table[glyph * kGlyphBytes + i]) + ", ";
        lines += "\n";
    }
    EXPECT_NE(result.out.find(with_platform_eol(lines)), std::string::npos);
}

}  // namespace
