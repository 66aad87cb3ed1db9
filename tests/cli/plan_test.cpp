#include "tests/cli/cli_fixtures.h"

#include <filesystem>
#include <string>

namespace {

TEST_F(s1dpack, image_array_beside_the_input_by_default_and_four_levels)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    EXPECT_EQ(run({"image", "bild.bmp"}).status, 0);
    EXPECT_EQ(file_bytes("bild.c"), menu_file_for("bild.bmp", 2));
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
}  // namespace
