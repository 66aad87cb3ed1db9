#include "tests/cli/cli_fixtures.h"
#include "tests/image/formats/gif_builder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST_F(s1dpack, image_array_is_the_menus_file_for_every_level)
{
    write_file("worked.bmp", make_bmp({.rows = worked_example}));
    write_file("top_down.bmp", make_bmp({.rows = worked_example, .top_down = true}));
    write_file("two.bmp", make_bmp({.rows = plain_rows(2, 3, {10, 200, 30})}));
    write_file("empty.bmp", make_bmp({.width = 0, .height = 4}));
    std::filesystem::copy_file(std::filesystem::path(S1DCONV_TEST_DATA) / "editor.bmp", "editor.bmp");
    for (const char* picture : {"worked.bmp", "top_down.bmp", "two.bmp", "empty.bmp", "editor.bmp"}) {
        for (int levels = 2; levels <= 4; ++levels) {
            SCOPED_TRACE(std::string(picture) + ", " + std::to_string(levels) + " levels");
            const std::string expected = menu_file_for(picture, levels - 2);
            ASSERT_NE(expected, "<missing>");
            const run_result result = run({"image", "-l", std::to_string(levels), "-o", "out.c", picture});
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.out + result.err, "");
            EXPECT_EQ(file_bytes("out.c"), expected);
        }
    }
}

TEST_F(s1dpack, widths_the_menu_refuses_end_in_bright_fill_pixels)
{
    // Width 5, black: one whole byte of level 0, then one pixel and three
    // fill pixels of level 3: 0b00111111, inverted 0xc0. Width 3, white:
    // 0b11111111, inverted 0. Width 1, gray 128 (level 2 of 4): 0b10111111,
    // inverted 0x40.
    write_file("w5.bmp", make_bmp({.rows = plain_rows(5, 1, black)}));
    write_file("w3.bmp", make_bmp({.rows = plain_rows(3, 2, white)}));
    write_file("w1.bmp", make_bmp({.rows = plain_rows(1, 1, {129, 129, 129})}));
    const auto text = [](int height, int width, const std::string& rows) {
        return with_platform_eol("\n\n  Bild-Array [] = {\n  " + std::to_string(height) +
                                 ", /* height BMP file */\n  " + std::to_string(width) +
                                 ", /* width BMP file */\n\n  /* eigentliche Image-Daten */\n\n  " + rows +
                                 "};\n");
    };
    EXPECT_EQ(run({"image", "w5.bmp", "w3.bmp", "w1.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("w5.c"), text(1, 5, "0xff, 0xc0, \n  "));
    EXPECT_EQ(file_bytes("w3.c"), text(2, 3, "0, \n  0, \n  "));
    EXPECT_EQ(file_bytes("w1.c"), text(1, 1, "0x40, \n  "));
}

TEST_F(s1dpack, bin_and_no_invert_give_the_bytes_as_the_panel_takes_them)
{
    // The worked example packs to 240, 127 / 96, 207 (4 levels); the menu
    // writes them inverted: 0x0f, 0x80 / 0x9f, 0x30.
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    EXPECT_EQ(run({"image", "-f", "bin", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("bild.bin"), std::string("\x0f\x80\x9f\x30"));
    EXPECT_EQ(run({"image", "-f", "bin", "--no-invert", "-o", "plain.bin", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("plain.bin"), std::string("\xf0\x7f\x60\xcf"));
    EXPECT_EQ(run({"image", "-f", "bin", "-o", "-", "-"}, file_bytes("bild.bmp")).out,
              std::string("\x0f\x80\x9f\x30"));

    EXPECT_EQ(run({"image", "--no-invert", "-o", "plain.c", "bild.bmp"}).status, 0);
    EXPECT_NE(file_bytes("plain.c").find(with_platform_eol("0xf0, 0x7f, \n  0x60, 0xcf, \n  };\n")),
              std::string::npos);
    EXPECT_EQ(run({"image", "--no-invert", "-f", "c", "-o", "pair.c", "bild.bmp"}).status, 0);
    EXPECT_NE(file_bytes("pair.c").find(with_platform_eol("  0xf0, 0x7f,\n  0x60, 0xcf,")),
              std::string::npos);
}

TEST_F(s1dpack, gamma_and_negate_change_the_luminance_before_the_levels)
{
    // Gray 64 has luminance 63: level 0 of 4, the byte 0x00, written 0xff.
    // Gamma 2.2 makes it 255 * (63/255)^(1/2.2) = 135.07, so 135: level 2,
    // the byte 0b10101010, written 0x55. Negated it is 192: level 3, 0xff,
    // written 0.
    write_file("gray.bmp", make_bmp({.rows = plain_rows(4, 1, {64, 64, 64})}));
    const struct {
        std::vector<std::string> args;
        std::string bytes;
    } cases[] = {
        {{}, "\xff"},
        {{"--gamma", "2.2"}, "\x55"},
        {{"--gamma", "1"}, "\xff"},
        {{"--negate"}, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"image", "-f", "bin", "-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("gray.bmp");
        const run_result result = run(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.bytes) << (c.args.empty() ? "plain" : c.args.front());
    }
}

TEST_F(s1dpack, array_text_read_from_a_file_as_it_is_dithered_is_that_of_the_picture_read_whole)
{
    // Wide and tall enough that error diffusion runs on several threads,
    // each reading its own rows; from standard input the picture is read
    // whole before it is dithered.
    const std::vector<std::vector<rgb>> rows = ramp_rows(2048, 300);
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool top_down;
    } cases[] = {
        {"the menu's levels", {}, false},
        {"the menu's levels, negated", {"--negate"}, false},
        {"nearest", {"--dither", "nearest", "-l", "3"}, true},
        {"bayer", {"--dither", "bayer", "--no-invert"}, false},
        {"floyd-steinberg", {"--dither", "floyd-steinberg"}, false},
        {"floyd-steinberg, top-down", {"--dither", "floyd-steinberg", "-l", "2"}, true},
        {"floyd-steinberg, gamma and negated",
         {"--dither", "floyd-steinberg", "--gamma", "2.2", "--negate"},
         false},
        {"atkinson", {"--dither", "atkinson", "-l", "3", "--no-invert"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("ramp.bmp", make_bmp({.rows = rows, .top_down = c.top_down}));
        std::vector<std::string> args = {"image"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> from_file = args;
        from_file.insert(from_file.end(), {"-o", "file.c", "ramp.bmp"});
        std::vector<std::string> from_stdin = args;
        from_stdin.insert(from_stdin.end(), {"-o", "piped.c", "-"});
        const run_result file_run = run(from_file);
        EXPECT_EQ(file_run.status, 0);
        EXPECT_EQ(file_run.out + file_run.err, "");
        ASSERT_EQ(run(from_stdin, file_bytes("ramp.bmp")).status, 0);
        EXPECT_EQ(file_bytes("file.c"), file_bytes("piped.c"));
    }
}

TEST_F(s1dpack, picture_steps_layouts_and_alpha_as_worked_out_by_hand)
{
    // The worked example's levels: 3 3 0 0 1 3 / 1 2 0 0 3 0; written
    // inverted, the output values are 0 0 3 3 2 0 / 2 1 3 3 0 3.
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    // Black pixels of alpha 0 and 128 in a 32-bit BMP with an alpha mask:
    // on white (0 * a + 255 * (255 - a) + 127) / 255 gives 255 and 127
    // (luminance 255 and 126: levels 3 and 1); on black both are 0.
    std::string alpha_pixels;
    for (const int a : {0, 128, 128, 0}) alpha_pixels += std::string("\0\0\0", 3) + static_cast<char>(a);
    write_file("alpha.bmp", make_bmp({.width = 4,
                                      .height = 1,
                                      .bit_count = 32,
                                      .compression = 3,
                                      .header_size = 108,
                                      .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                      .pixels = alpha_pixels}));
    // A GIF's first frame: black, white, the transparent index 2, black
    // (levels 0 3 ? 0, output values 3 0 ? 3); on white 3 0 0 3 = 0xc3, on
    // black 3 0 3 3 = 0xcf. Its second frame, all white, is not read.
    gif_test::image first{.width = 4, .height = 1, .indices = {0, 1, 2, 0}};
    first.transparent = 2;
    const gif_test::bytes gif = gif_test::gif(4, 1, {0, 0, 0, 255, 255, 255, 9, 9, 9, 9, 9, 9},
                                              {first, {.width = 4, .height = 1, .indices = {1, 1, 1, 1}}});
    write_file("frames.gif", std::string(gif.begin(), gif.end()));
    const struct {
        const char* comment;
        std::vector<std::string> args;
        std::string bytes;
    } cases[] = {
        // Turned half round: 0 3 0 0 2 1 / 3 1 0 0 3 3, packed 0x30 0x9f /
        // 0xd0 0xff (fill pixels 3), inverted.
        {"rotate 180", {"--rotate", "180", "bild.bmp"}, std::string("\xcf\x60\x2f\x00", 4)},
        // Columns 2..5: 0 0 1 3 / 0 0 3 0, packed 0x07 / 0x0c, inverted.
        {"crop", {"--crop", "2,0,4,2", "bild.bmp"}, "\xf8\xf3"},
        // Mirrored left to right: 3 1 0 0 3 3 / 0 3 0 0 2 1.
        {"flip h", {"--flip", "h", "bild.bmp"}, std::string("\x2f\x00\xcf\x60", 4)},
        // High bits of the output values 001110 / 101101, then the low bits
        // 001100 / 011101, each row padded with 0 bits.
        {"planes", {"--layout", "planes", "bild.bmp"}, "\x38\xb4\x30\x74"},
        // Levels 3 1 1 3, output values 0 2 2 0: 0b00101000.
        {"alpha on white", {"alpha.bmp"}, "\x28"},
        {"alpha on black", {"--background", "black", "alpha.bmp"}, "\xff"},
        {"GIF on white", {"frames.gif"}, "\xc3"},
        {"GIF on black", {"--background", "black", "frames.gif"}, "\xcf"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"image", "-f", "bin", "-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result result = run(args);
        EXPECT_EQ(result.status, 0) << c.comment << ": " << result.err;
        EXPECT_EQ(result.out, c.bytes) << c.comment;
    }
}

// FNV-1a, 64 bits.
std::uint64_t checksum(const std::string& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

TEST_F(s1dpack, a_resized_turned_dithered_picture_has_the_same_bytes_on_every_build)
{
    // The checksum is that of the bytes the Linux build writes; the Windows
    // build, tested under Wine, must write the very same.
    write_file("combo.bmp", make_bmp(61, 47, [](std::uint32_t x, std::uint32_t y) {
                   return rgb{static_cast<std::uint8_t>(x * 255 / 60),
                              static_cast<std::uint8_t>(y * 255 / 46),
                              static_cast<std::uint8_t>(x * y % 256)};
               }));
    const run_result result = run({"image", "--resize", "37x23", "--rotate", "90", "--dither",
                                   "floyd-steinberg", "-f", "bin", "-o", "-", "combo.bmp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.size(), 6u * 37u);  // turned: 23 pixels a row (6 bytes), 37 rows
    EXPECT_EQ(checksum(result.out), 0xda94c3e12e0e0ba4u);
}

TEST_F(s1dpack, a_preview_png_converts_back_to_the_same_bytes)
{
    // The shades 0, 85, 170, 255 of the preview have the luminance 0, 85,
    // 170, 255, whose levels of 4 are again 0, 1, 2, 3.
    write_file("bild.bmp", make_bmp({.rows = ramp_rows(13, 7)}));
    ASSERT_EQ(run({"image", "-f", "bin", "--preview", "bild.png", "bild.bmp"}).status, 0);
    ASSERT_EQ(run({"image", "-f", "bin", "-o", "again.bin", "bild.png"}).status, 0);
    EXPECT_EQ(file_bytes("again.bin"), file_bytes("bild.bin"));
}
}  // namespace
