#include "cli/s1dpack.h"
#include "tests/test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using s1dpack = in_scratch_dir;

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// Runs s1dpack in this process with `stdin_bytes` as its standard input.
// Standard output is a text-mode file, as a console or pipe is: on Windows
// its line ends become CR LF.
run_result run(const std::vector<std::string>& args, const std::string& stdin_bytes = "")
{
    write_file("stdin.bin", stdin_bytes);
    std::FILE* in = std::fopen("stdin.bin", "rb");
    std::FILE* out = std::fopen("stdout.txt", "w");
    std::ostringstream err;
    const int status = run_s1dpack(args, {in, out, err});
    std::fclose(in);
    std::fclose(out);
    run_result result{status, file_bytes("stdout.txt"), err.str()};
    std::filesystem::remove("stdin.bin");
    std::filesystem::remove("stdout.txt");
    return result;
}

// "dir/name" with the platform's separator, as s1dpack names the files it
// makes in a directory.
std::string in_dir(const std::string& dir, const std::string& name)
{
    return (std::filesystem::path(dir) / name).string();
}

constexpr rgb white{255, 255, 255};
constexpr rgb black{0, 0, 0};

// Luminance 255 255 0 0 127 192 / 76 149 29 63 255 0.
const std::vector<std::vector<rgb>> worked_example = {
    {white, white, black, black, {128, 128, 128}, {192, 192, 192}},
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {64, 64, 64}, white, black},
};

// What the menu writes for `picture` and the gray-level choice.
std::string menu_file_for(const std::string& picture, int choice)
{
    write_file("menu.bmp", file_bytes(picture));
    run_dialogue("b\nmenu.bmp\n" + std::to_string(choice) + "\nc\n");
    return file_bytes("menu.c");
}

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

TEST_F(s1dpack, image_array_beside_the_input_by_default_and_four_levels)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    EXPECT_EQ(run({"image", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("bild.c"), menu_file_for("bild.bmp", 2));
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

TEST_F(s1dpack, font_array_is_the_menus_example_txt)
{
    run_dialogue("a\nc\n");
    const std::string menu_font = file_bytes("example.txt");
    std::filesystem::remove("example.txt");
    EXPECT_EQ(run({"font"}).status, 0);
    EXPECT_EQ(file_bytes("example.txt"), menu_font);
    EXPECT_EQ(run({"font", "-o", "other.txt"}).status, 0);
    EXPECT_EQ(file_bytes("other.txt"), menu_font);
    const run_result to_stdout = run({"font", "-o", "-"});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(to_stdout.out, menu_font);
}

TEST_F(s1dpack, reads_standard_input_and_writes_standard_output)
{
    const std::string picture = make_bmp({.rows = worked_example});
    write_file("bild.bmp", picture);
    const std::string expected = menu_file_for("bild.bmp", 1);
    const run_result piped = run({"image", "-l", "3", "-"}, picture);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, expected);
    EXPECT_EQ(run({"image", "-l", "3", "-o", "-", "bild.bmp"}).out, expected);
    EXPECT_EQ(run({"image", "-l", "3", "-o", "piped.c", "-"}, picture).status, 0);
    EXPECT_EQ(file_bytes("piped.c"), expected);
}

TEST_F(s1dpack, c_pair_names_and_macros)
{
    write_file("3d-logo.bmp", make_bmp({.rows = worked_example}));
    EXPECT_EQ(run({"image", "-f", "c", "3d-logo.bmp"}).status, 0);
    const std::string header = file_bytes("3d-logo.h");
    const std::string source = file_bytes("3d-logo.c");
    const std::string eol(kEol);
    for (const std::string line : {"#define _3D_LOGO_WIDTH 6", "#define _3D_LOGO_HEIGHT 2",
                                   "#define _3D_LOGO_ROW_BYTES 2", "#define _3D_LOGO_LEVELS 4",
                                   "extern const uint8_t _3d_logo[_3D_LOGO_HEIGHT * _3D_LOGO_ROW_BYTES];"})
        EXPECT_NE(header.find(line + eol), std::string::npos) << line;
    EXPECT_NE(source.find("#include \"3d-logo.h\"" + eol), std::string::npos);
    EXPECT_NE(source.find("const uint8_t _3d_logo[_3D_LOGO_HEIGHT * _3D_LOGO_ROW_BYTES] S1DPACK_STORAGE = {" +
                          eol + "  0x0f, 0x80," + eol + "  0x9f, 0x30," + eol + "};" + eol),
              std::string::npos);

    EXPECT_EQ(run({"image", "-f", "c", "-n", "logo", "-o", "out/x.c", "3d-logo.bmp"}).status, 1);
    std::filesystem::create_directory("out");
    EXPECT_EQ(run({"image", "-f", "c", "-n", "logo", "-o", "out/x.c", "3d-logo.bmp"}).status, 0);
    EXPECT_NE(file_bytes("out/x.h").find("extern const uint8_t logo[LOGO_HEIGHT * LOGO_ROW_BYTES];"),
              std::string::npos);
    EXPECT_NE(file_bytes("out/x.c").find("#include \"x.h\""), std::string::npos);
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

// A picture of every kind of pixel: gradients, so that dithering has work.
std::vector<std::vector<rgb>> ramp_rows(int width, int height)
{
    std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = {
                static_cast<std::uint8_t>(x * 255 / std::max(width - 1, 1)),
                static_cast<std::uint8_t>(y * 255 / std::max(height - 1, 1)), 128};
        }
    }
    return rows;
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

TEST_F(s1dpack, decoding_an_output_gives_the_preview_of_the_same_run)
{
    for (const int width : {1, 5, 6, 7, 13}) {
        write_file("pic.bmp", make_bmp({.rows = ramp_rows(width, 5)}));
        for (const char* levels : {"2", "3", "4"}) {
            for (const char* format : {"array", "c", "bin"}) {
                for (const bool invert : {true, false}) {
                    SCOPED_TRACE(std::to_string(width) + " wide, " + levels + " levels, " + format +
                                 (invert ? "" : ", not inverted"));
                    std::vector<std::string> args = {
                        "image",
                        "-l",
                        levels,
                        "-f",
                        format,
                        "--dither",
                        "floyd-steinberg",
                        "--preview",
                        "preview.png",
                        "-o",
                        std::string("out.") + (std::string(format) == "bin" ? "bin" : "c")};
                    if (!invert) args.push_back("--no-invert");
                    args.push_back("pic.bmp");
                    ASSERT_EQ(run(args).status, 0);
                    std::vector<std::string> decode = {"decode", "-o", "decoded.png"};
                    if (std::string(format) == "bin") {
                        decode.insert(decode.end(),
                                      {"--width", std::to_string(width), "--height", "5", "out.bin"});
                    } else {
                        decode.push_back("out.c");
                    }
                    if (!invert) decode.push_back("--no-invert");
                    const run_result decoded = run(decode);
                    EXPECT_EQ(decoded.status, 0) << decoded.err;
                    EXPECT_EQ(file_bytes("decoded.png"), file_bytes("preview.png"));
                }
            }
        }
    }
}

// Width and height from a PNG's IHDR chunk, big-endian at bytes 16 and 20.
std::pair<unsigned, unsigned> png_size(const std::string& png)
{
    const auto at = [&](std::size_t i) {
        return unsigned{static_cast<unsigned char>(png[i])} << 24 |
               unsigned{static_cast<unsigned char>(png[i + 1])} << 16 |
               unsigned{static_cast<unsigned char>(png[i + 2])} << 8 |
               unsigned{static_cast<unsigned char>(png[i + 3])};
    };
    return png.size() < 24 ? std::pair{0u, 0u} : std::pair{at(16), at(20)};
}

TEST_F(s1dpack, decodes_the_menus_files_and_names_the_line_of_a_fault)
{
    run_dialogue("a\nc\n");
    ASSERT_EQ(run({"decode", "-o", "font.png", "--preview-scale", "2", "example.txt"}).status, 0);
    // 16 glyphs of 16 x 24 a row with one pixel between them, 6 rows for 91
    // glyphs: 16 * 16 + 15 = 271 by 6 * 24 + 5 = 149, twice that at scale 2.
    EXPECT_EQ(png_size(file_bytes("font.png")), std::pair(542u, 298u));

    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "--preview", "menu.png", "bild.bmp"}).status, 0);
    ASSERT_EQ(run({"decode", "-o", "decoded.png", "bild.c"}).status, 0);
    EXPECT_EQ(file_bytes("decoded.png"), file_bytes("menu.png"));

    // The second data row, line 10 of the file, loses a value.
    std::string text = file_bytes("bild.c");
    const std::size_t second_row = text.find("0x9f, 0x30, ");
    ASSERT_NE(second_row, std::string::npos);
    text.erase(second_row, 6);
    write_file("cut.c", text);
    const run_result cut = run({"decode", "-o", "cut.png", "cut.c"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "s1dpack: cut.c: Zeile 10: falsche Anzahl von Werten\n");
    EXPECT_FALSE(std::filesystem::exists("cut.png"));

    write_file("notes.txt", "nothing to see\n");
    EXPECT_EQ(
        run({"decode", "-o", "n.png", "notes.txt"}).err,
        "s1dpack: notes.txt: keine Ausgabe von s1dconv oder s1dpack (bin braucht --width und --height)\n");
    EXPECT_EQ(run({"decode", "-o", "b.png", "--width", "5", "--height", "2", "notes.txt"}).err,
              "s1dpack: notes.txt: Dateigroesse passt nicht zu Breite und Hoehe\n");
}

// Two glyphs of 4 x 4 pixels, 'A' and its umlaut:
//   .##.   #..#
//   #..#   .##.
//   ####   ####
//   #..#   #..#
const std::string two_glyph_bdf =
    "STARTFONT 2.1\nFONT test\nSIZE 4 75 75\nFONTBOUNDINGBOX 4 4 0 0\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 4 0 0\nBITMAP\n60\n90\nF0\n90\nENDCHAR\n"
    "STARTCHAR Adieresis\nENCODING 196\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 4 0 "
    "0\nBITMAP\n90\n60\nF0\n90\nENDCHAR\n"
    "ENDFONT\n";

TEST_F(s1dpack, font_from_a_bdf_file_in_the_order_of_the_list)
{
    write_file("f.bdf", two_glyph_bdf);
    // One strip of 8 columns, two bytes a row, ink 11: ".##." is 00111100
    // (60) and the four fill pixels 0; "#..#" 11000011 (195); "####" 255.
    const std::string umlaut = "195, 0, 60, 0, 255, 0, 195, 0, \n";
    const std::string a = "60, 0, 195, 0, 255, 0, 195, 0, \n";
    const std::string head = "This is a line.\nThis is another line.\n\n\nArray [] = {\n";
    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--chars", "0xC4,65"}).status, 0);
    EXPECT_EQ(file_bytes("f.txt"), with_platform_eol(head + umlaut + a + "};\n"));

    const run_result missing = run({"font", "--bdf", "f.bdf", "--chars", "65-66", "-o", "m.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("s1dpack: f.bdf: "), std::string::npos);
    EXPECT_NE(missing.err.find("U+0042"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists("m.txt"));

    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--chars", "65-66", "--missing", "blank", "-o", "m.txt"}).status,
              0);
    EXPECT_EQ(file_bytes("m.txt"), with_platform_eol(head + a + "0, 0, 0, 0, 0, 0, 0, 0, \n};\n"));

    ASSERT_EQ(run({"font", "--bdf", "f.bdf", "--chars", "65,196", "-f", "c"}).status, 0);
    EXPECT_NE(file_bytes("f.h").find("#define F_GLYPH_WIDTH 4"), std::string::npos);
    ASSERT_EQ(
        run({"font", "--bdf", "f.bdf", "--chars", "65,196", "-f", "c", "--proportional", "-o", "p.c"}).status,
        0);
    EXPECT_TRUE(std::filesystem::exists("p.h"));

    ASSERT_EQ(run({"decode", "-o", "sheet.png", "--cell", "4x4", "f.txt"}).status, 0);
    // Two glyphs in the first of 16 columns: 16 * 5 - 1 by 4.
    EXPECT_EQ(png_size(file_bytes("sheet.png")), std::pair(79u, 4u));
}

// The value of "#define NAME value" in `text`, or -1.
long define_of(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("#define " + name + " ");
    return at == std::string::npos ? -1 : std::stol(text.substr(at + name.size() + 9));
}

TEST_F(s1dpack, a_truetype_font_from_debian_gives_a_decodable_sheet)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::vector<std::string> font = {
        "font", "--ttf", dejavu, "--size", "24", "--chars", "32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC"};
    std::vector<std::string> as_c = font;
    as_c.insert(as_c.end(), {"-f", "c", "-o", "dejavu.c"});
    ASSERT_EQ(run(as_c).status, 0);
    std::vector<std::string> as_text = font;
    as_text.insert(as_text.end(), {"-o", "dejavu.txt"});
    ASSERT_EQ(run(as_text).status, 0);
    const std::string header = file_bytes("dejavu.h");
    const long width = define_of(header, "DEJAVUSANS_24_GLYPH_WIDTH");
    const long height = define_of(header, "DEJAVUSANS_24_GLYPH_HEIGHT");
    EXPECT_EQ(define_of(header, "DEJAVUSANS_24_GLYPH_COUNT"), 102);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const std::string cell = std::to_string(width) + "x" + std::to_string(height);
    ASSERT_EQ(run({"decode", "-o", "sheet.png", "--cell", cell, "dejavu.txt"}).status, 0);
    // 102 glyphs: 16 columns, 7 rows, one pixel between cells.
    EXPECT_EQ(png_size(file_bytes("sheet.png")), std::pair(static_cast<unsigned>(16 * (width + 1) - 1),
                                                           static_cast<unsigned>(7 * (height + 1) - 1)));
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

TEST_F(s1dpack, planes_in_the_array_and_c_formats_decode_back)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    ASSERT_EQ(run({"image", "--layout", "planes", "--preview", "p.png", "bild.bmp"}).status, 0);
    EXPECT_NE(file_bytes("bild.c").find(with_platform_eol("  0x38, \n  0xb4, \n  0x30, \n  0x74, \n  };")),
              std::string::npos);
    ASSERT_EQ(run({"decode", "--layout", "planes", "-o", "d.png", "bild.c"}).status, 0);
    EXPECT_EQ(file_bytes("d.png"), file_bytes("p.png"));

    ASSERT_EQ(run({"image", "--layout", "planes", "-f", "c", "-o", "pl.c", "bild.bmp"}).status, 0);
    const std::string header = file_bytes("pl.h");
    EXPECT_NE(header.find("#define BILD_PLANE_BYTES 1"), std::string::npos);
    EXPECT_NE(header.find("extern const uint8_t bild_plane1[BILD_HEIGHT * BILD_PLANE_BYTES];"),
              std::string::npos);
    EXPECT_NE(header.find("extern const uint8_t bild_plane0[BILD_HEIGHT * BILD_PLANE_BYTES];"),
              std::string::npos);
    ASSERT_EQ(run({"decode", "--layout", "planes", "-o", "d2.png", "pl.c"}).status, 0);
    EXPECT_EQ(file_bytes("d2.png"), file_bytes("p.png"));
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

TEST_F(s1dpack, a_crop_outside_a_picture_of_known_size_is_a_usage_error)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    const run_result outside = run({"image", "--crop", "2,0,5,2", "bild.bmp"});
    EXPECT_EQ(outside.status, 2);
    EXPECT_EQ(outside.err,
              "s1dpack: bild.bmp: Ausschnitt liegt nicht im Bild (6 x 2 Pixel)\nHilfe: s1dpack --help\n");
    EXPECT_FALSE(std::filesystem::exists("bild.c"));
    // From standard input the size is known only once the picture is read.
    const run_result piped = run({"image", "--crop", "2,0,5,2", "-"}, file_bytes("bild.bmp"));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "s1dpack: (Standardeingabe): Ausschnitt liegt nicht im Bild (6 x 2 Pixel)\n");
}

TEST_F(s1dpack, usage_errors_write_nothing)
{
    write_file("a.bmp", make_bmp({.rows = worked_example}));
    write_file("b.bmp", make_bmp({.rows = worked_example}));
    std::filesystem::create_directories("sub");
    write_file("sub/a.bmp", make_bmp({.rows = worked_example}));
    const std::string help = "\nHilfe: s1dpack --help\n";
    struct {
        const char* comment;
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {"no command", {}, "s1dpack: kein Befehl angegeben (image oder font)"},
        {"unknown command", {"bild"}, "s1dpack: unbekannte Option oder ueberzaehliges Argument: bild"},
        {"unknown option",
         {"image", "--sharpen", "a.bmp"},
         "s1dpack: unbekannte Option oder ueberzaehliges Argument: --sharpen"},
        {"dither",
         {"image", "--dither", "floyd", "a.bmp"},
         "s1dpack: ungueltiges Dithering (erlaubt: none, nearest, bayer, floyd-steinberg, atkinson): floyd"},
        {"gamma",
         {"image", "--gamma", "11", "a.bmp"},
         "s1dpack: ungueltiges Gamma (0.1 bis 10, hoechstens zwei Nachkommastellen): 11"},
        {"preview scale",
         {"image", "--preview", "p.png", "--preview-scale", "17", "a.bmp"},
         "s1dpack: ungueltige Vergroesserung (1 bis 16): 17"},
        {"preview, several inputs",
         {"image", "--preview", "p.png", "a.bmp", "b.bmp"},
         "s1dpack: bei mehreren Eingabebildern muss --preview ein vorhandenes Verzeichnis sein: p.png"},
        {"preview replaces its input",
         {"image", "--preview", "b.bmp", "b.bmp"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: b.bmp"},
        {"crop",
         {"image", "--crop", "1,2,0,4", "a.bmp"},
         "s1dpack: ungueltiger Ausschnitt (X,Y,W,H, W und H mindestens 1): 1,2,0,4"},
        {"resize",
         {"image", "--resize", "x", "a.bmp"},
         "s1dpack: ungueltige Groesse (WxH, bei --resize auch Wx oder xH): x"},
        {"fit needs both sides",
         {"image", "--fit", "320x", "a.bmp"},
         "s1dpack: ungueltige Groesse (WxH, bei --resize auch Wx oder xH): 320x"},
        {"resize over the limit",
         {"image", "--resize", "70000x10", "a.bmp"},
         "s1dpack: Groesse ueber der Grenze (hoechstens 65535 x 65535 und 134217728 Pixel): 70000x10"},
        {"resize and fit",
         {"image", "--resize", "10x10", "--fit", "5x5", "a.bmp"},
         "s1dpack: --resize und --fit schliessen sich aus"},
        {"pad without fit", {"image", "--pad", "a.bmp"}, "s1dpack: --pad geht nur mit --fit"},
        {"rotate",
         {"image", "--rotate", "45", "a.bmp"},
         "s1dpack: ungueltige Drehung (erlaubt: 90, 180, 270): 45"},
        {"flip", {"image", "--flip", "x", "a.bmp"}, "s1dpack: ungueltige Spiegelung (erlaubt: h, v): x"},
        {"font options need a font file",
         {"font", "--chars", "32-64"},
         "s1dpack: --size, --levels, --chars, --missing, --cell, --clip und --proportional gehen nur mit "
         "--bdf "
         "oder --ttf"},
        {"ttf needs a size", {"font", "--ttf", "x.ttf"}, "s1dpack: --ttf braucht --size PX"},
        {"font levels",
         {"font", "--ttf", "x.ttf", "--size", "20", "-l", "3"},
         "s1dpack: ungueltige Anzahl Graustufen fuer Schriften (erlaubt: 2, 4): 3"},
        {"proportional needs c",
         {"font", "--bdf", "x.bdf", "--proportional"},
         "s1dpack: --proportional geht nur mit -f c"},
        {"decode without output", {"decode", "a.c"}, "s1dpack: decode braucht -o/--output OUT.png"},
        {"decode, two inputs",
         {"decode", "-o", "x.png", "a.c", "a.h"},
         "s1dpack: decode nimmt genau eine Eingabe"},
        {"decode, width alone",
         {"decode", "-o", "x.png", "--width", "4", "a.c"},
         "s1dpack: --width und --height gehen nur zusammen"},
        {"no input", {"image", "-l", "2"}, "s1dpack: kein Eingabebild angegeben"},
        {"levels 5",
         {"image", "-l", "5", "a.bmp"},
         "s1dpack: ungueltige Anzahl Graustufen (erlaubt: 2, 3, 4): 5"},
        {"levels 1",
         {"image", "--levels", "1", "a.bmp"},
         "s1dpack: ungueltige Anzahl Graustufen (erlaubt: 2, 3, 4): 1"},
        {"levels missing", {"image", "a.bmp", "-l"}, "s1dpack: Option ohne Wert: -l"},
        {"format",
         {"image", "-f", "png", "a.bmp"},
         "s1dpack: ungueltiges Format (erlaubt: array, c, bin): png"},
        {"font format", {"font", "-f", "bin"}, "s1dpack: ungueltiges Format (erlaubt: array, c): bin"},
        {"name not an identifier", {"image", "-n", "2x", "a.bmp"}, "s1dpack: kein gueltiger C-Name: 2x"},
        {"name a keyword", {"font", "-f", "c", "-n", "int"}, "s1dpack: kein gueltiger C-Name: int"},
        {"name with several inputs",
         {"image", "-n", "x", "a.bmp", "b.bmp"},
         "s1dpack: -n/--name geht nur mit einem Eingabebild"},
        {"several inputs, output no directory",
         {"image", "-o", "x.c", "a.bmp", "b.bmp"},
         "s1dpack: bei mehreren Eingabebildern muss -o/--output ein vorhandenes Verzeichnis sein: x.c"},
        {"c to standard output",
         {"image", "-f", "c", "-o", "-", "a.bmp"},
         "s1dpack: -o - (Standardausgabe) geht nur mit --format array oder bin"},
        {"standard input twice", {"image", "-", "-"}, "s1dpack: - (Standardeingabe) ist mehrfach angegeben"},
        {"same output twice",
         {"image", "-o", ".", "a.bmp", "sub/a.bmp"},
         "s1dpack: zwei Eingaben ergaeben dieselbe Ausgabedatei: " + in_dir(".", "a.c")},
        {"same input twice",
         {"image", "a.bmp", "./a.bmp"},
         "s1dpack: zwei Eingaben ergaeben dieselbe Ausgabedatei: ./a.c"},
        {"output replaces its input",
         {"image", "-o", "a.bmp", "a.bmp"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: a.bmp"},
        {"output replaces another input",
         {"image", "-o", ".", "a.bmp", "a.c"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: " + in_dir(".", "a.c")},
        {"header replaces an input",
         {"image", "-f", "c", "-o", "a.c", "a.h"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: a.h"},
    };
    write_file("a.h", "");
    write_file("a.c", "");
    const std::vector<std::string> before = files_here();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err + help);
        EXPECT_EQ(files_here(), before);
    }
}

TEST_F(s1dpack, failed_inputs_are_named_and_the_others_written)
{
    write_file("good.bmp", make_bmp({.rows = worked_example}));
    write_file("cut.bmp", make_bmp({.rows = worked_example, .cut_to = 80}));
    write_file("rle.bmp", make_bmp({.rows = worked_example, .compression = 1}));
    write_file("pal.bmp", make_bmp({.rows = worked_example, .bit_count = 8}));
    write_file("huge.bmp", make_bmp({.rows = worked_example, .height = 70000}));
    write_file("text.bmp", "This is a line.\n");
    std::filesystem::create_directory("dir.bmp");
    std::filesystem::create_directory("blocked.c");  // the output of blocked.bmp
    write_file("blocked.bmp", make_bmp({.rows = worked_example}));
    const run_result result = run({"image", "missing.bmp", "dir.bmp", "cut.bmp", "good.bmp", "rle.bmp",
                                   "pal.bmp", "huge.bmp", "text.bmp", "blocked.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "s1dpack: missing.bmp: kann nicht geoeffnet werden: Datei nicht gefunden\n"
              "s1dpack: dir.bmp: kann nicht geoeffnet werden: ist ein Verzeichnis\n"
              "s1dpack: cut.bmp: Datei endet vor dem Ende der Palette oder der Bilddaten\n"
              "s1dpack: rle.bmp: Datei ist beschaedigt oder unvollstaendig\n"  // RLE8 on 24 bits
              "s1dpack: pal.bmp: Datei endet vor dem Ende der Palette oder der Bilddaten\n"
              "s1dpack: huge.bmp: Bild ist zu gross\n"
              "s1dpack: text.bmp: Dateiformat unbekannt (weder BMP noch PNG)\n"
              "s1dpack: blocked.c: kann nicht angelegt werden: ist ein Verzeichnis\n");
    EXPECT_EQ(file_bytes("good.c"), menu_file_for("good.bmp", 2));
    for (const char* refused : {"cut.c", "rle.c", "pal.c", "huge.c", "text.c", "missing.c"})
        EXPECT_FALSE(std::filesystem::exists(refused)) << refused;

    const run_result piped = run({"image", "-"}, "BM");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err,
              "s1dpack: (Standardeingabe): Datei endet vor dem Ende der Palette oder der Bilddaten\n");
}

#ifndef _WIN32
TEST_F(s1dpack, a_failed_write_is_reported_and_leaves_no_pair_half_written)
{
    write_file("big.bmp", make_bmp({.rows = plain_rows(400, 300, {1, 2, 3})}));
    run_result result{};
    with_file_size_limit(20000, [&] { result = run({"image", "-f", "c", "big.bmp"}); });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "s1dpack: big.c: kann nicht geschrieben werden: Datei waere zu gross\n");
    EXPECT_FALSE(std::filesystem::exists("big.c"));
    EXPECT_FALSE(std::filesystem::exists("big.h"));
}
#endif

TEST_F(s1dpack, a_batch_with_damaged_inputs_writes_the_good_ones_and_leaves_no_temporary_file)
{
    std::filesystem::create_directory("in");
    std::filesystem::create_directory("out");
    std::vector<std::string> args = {"image", "-o", "out"};
    std::string expected_err;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "in/p" + std::to_string(i) + ".bmp";
        const bool damaged = i % 10 == 7;
        // A picture of its own for each input; the damaged ones end early.
        write_file(name, make_bmp({.rows = plain_rows(6, 3, {static_cast<std::uint8_t>(i), 80, 160}),
                                   .cut_to = damaged ? std::size_t{70} : SIZE_MAX}));
        if (damaged)
            expected_err +=
                "s1dpack: " + name + ": Datei endet vor dem Ende der Palette oder der Bilddaten\n";
        args.push_back(name);
    }
    const run_result result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, expected_err);
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator("out")) {
        EXPECT_EQ(entry.path().extension(), ".c") << entry.path();
        ++written;
    }
    EXPECT_EQ(written, 180u);
    EXPECT_EQ(file_bytes("out/p3.c"), menu_file_for("in/p3.bmp", 2));
}

TEST_F(s1dpack, help_and_version_go_to_standard_output)
{
    for (const auto& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"image", "--help"}, {"font", "-h"}}) {
        const run_result result = run(args);
        EXPECT_EQ(result.status, 0) << args.back();
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("Aufruf: s1dpack"), std::string::npos);
        EXPECT_NE(result.out.find("Beispiele:"), std::string::npos);
    }
    EXPECT_NE(run({"image", "--help"}).out.find("-l,--levels N"), std::string::npos);
    const run_result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, with_platform_eol("s1dpack 1.1.0\n"));
}

// --- batches side by side ---

TEST_F(s1dpack, a_batch_side_by_side_reports_in_input_order_and_writes_what_one_at_a_time_writes)
{
    // Slow and quick inputs mixed, so that later inputs finish before earlier
    // ones; each kind of failure comes several times, spread over the batch.
    struct kind {
        const char* comment;
        const char* stem;
        std::string bytes;    // empty: no input file
        const char* failure;  // nullptr: written
    };
    const std::vector<kind> kinds = {
        {"large", "large", make_bmp({.rows = plain_rows(700, 500, {90, 140, 30})}), nullptr},
        {"missing", "missing", "", "kann nicht geoeffnet werden: Datei nicht gefunden"},
        {"small", "small", make_bmp({.rows = worked_example}), nullptr},
        {"cut short", "cut", make_bmp({.rows = worked_example, .cut_to = 80}),
         "Datei endet vor dem Ende der Palette oder der Bilddaten"},
        {"not a picture", "text", "This is a line.\n", "Dateiformat unbekannt (weder BMP noch PNG)"},
        {"its header blocked by a directory: neither file written", "blocked",
         make_bmp({.rows = plain_rows(40, 30, {1, 2, 3})}),
         "kann nicht angelegt werden: ist ein Verzeichnis"},
    };
    constexpr int kRounds = 6;
    std::filesystem::create_directory("in");
    std::filesystem::create_directory("out");
    std::vector<std::string> args = {"image", "-f", "c", "-o", "out"};
    std::string expected_err;
    std::vector<std::string> written;
    for (int round = 0; round < kRounds; ++round) {
        for (const kind& k : kinds) {
            const std::string stem = k.stem + std::to_string(round);
            const std::string input = in_dir("in", stem + ".bmp");
            if (!k.bytes.empty()) write_file(input, k.bytes);
            args.push_back(input);
            if (k.failure == nullptr) {
                written.push_back(stem);
                continue;
            }
            const bool blocked = std::string(k.stem) == "blocked";
            if (blocked) std::filesystem::create_directory(in_dir("out", stem + ".h"));
            expected_err +=
                "s1dpack: " + (blocked ? in_dir("out", stem + ".h") : input) + ": " + k.failure + "\n";
        }
    }
    const run_result batch = run(args);
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(batch.err, expected_err);

    // The same inputs one by one, and so one after another.
    std::filesystem::create_directory("alone");
    for (const std::string& stem : written) {
        const std::string input = in_dir("in", stem + ".bmp");
        const std::string source = in_dir("alone", stem + ".c");
        ASSERT_EQ(run({"image", "-f", "c", "-o", source, input}).status, 0) << stem;
    }
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator("out")) {
        if (entry.is_regular_file()) made.push_back(entry.path().filename().string());
    }
    std::sort(made.begin(), made.end());
    std::vector<std::string> expected_made;
    for (const std::string& stem : written) {
        expected_made.push_back(stem + ".c");
        expected_made.push_back(stem + ".h");
    }
    std::sort(expected_made.begin(), expected_made.end());
    EXPECT_EQ(made, expected_made);
    for (const std::string& stem : written) {
        SCOPED_TRACE(stem);
        EXPECT_EQ(file_bytes(in_dir("out", stem + ".c")), file_bytes(in_dir("alone", stem + ".c")));
        EXPECT_EQ(file_bytes(in_dir("out", stem + ".h")), file_bytes(in_dir("alone", stem + ".h")));
    }
}

}  // namespace
