#include "tests/cli/cli_fixtures.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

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
}  // namespace
