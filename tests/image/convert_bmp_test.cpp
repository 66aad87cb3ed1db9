#include "image/convert_bmp.h"
#include "console/console_input.h"
#include "tests/image/image_fixtures.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- output name ------------------------------------------------------------------

TEST(output_name_for, replaces_the_extension_of_the_file_name)
{
    struct {
        std::string path, name;
    } const cases[] = {
        {"bild.bmp", "bild.c"},
        {"dir/bild.bmp", "dir/bild.c"},
        {"C:\\bilder\\bild.bmp", "C:\\bilder\\bild.c"},
        {"bild.backup.bmp", "bild.backup.c"},
        {"bild", "bild.c"},
        {"my.dir/bild", "my.dir/bild.c"},
        {"my.dir\\bild", "my.dir\\bild.c"},
        {"bild.", "bild.c"},
        {".hidden", ".c"},
        {"bild.c", "bild.c"},
        {std::string(255, 'x'), std::string(255, 'x') + ".c"},
    };
    for (const auto& c : cases) EXPECT_EQ(output_name_for(c.path), c.name) << c.path;
}

// --- the whole export ---------------------------------------------------------------

using export_image = in_scratch_dir;

const std::string gray_menu =
    "\n\n  Menue - Anzahl der Graustufen \n\n - 0) monochromes BMP erstellen\n - 1) eine Graustufe\n"
    " - 2) zwei Graustufen\n\n  Geben Sie die gewuenschte Graustufenanzahl ein:";
const std::string written = "\n\n  Ausgabe der Daten......abgeschlossen\n";

// Runs one export of `path` with `typed` as everything the user types after it.
std::string convert(const std::string& path, const std::string& typed)
{
    std::istringstream in(typed);
    std::ostringstream out;
    console_input console_in(in, out);
    convert_bmp(console_in, out, path);
    return out.str();
}

// The worked example: luminance 255 255 0 0 127 192 / 76 149 29 63 255 0.
const std::vector<std::vector<rgb>> worked_example = {
    {white, white, black, black, {128, 128, 128}, {192, 192, 192}},
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {64, 64, 64}, white, black},
};

TEST_F(export_image, converts_the_worked_example_for_every_choice)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    struct {
        std::string typed, rows;
    } const cases[] = {
        {"2\n", "0xf, 0x80, \n  0x9f, 0x30, \n  "},   {"1\n", "0xf, 0xa0, \n  0xef, 0x30, \n  "},
        {"0\n", "0xf, 0xf0, \n  0xff, 0x30, \n  "},   {"+2\n", "0xf, 0x80, \n  0x9f, 0x30, \n  "},
        {"1.5\n", "0xf, 0xa0, \n  0xef, 0x30, \n  "}, {"\n\n 1\n", "0xf, 0xa0, \n  0xef, 0x30, \n  "},
        {"x\n", "0xf, 0xf0, \n  0xff, 0x30, \n  "},  // no number: monochrome
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed " + c.typed);
        EXPECT_EQ(convert("bild.bmp", c.typed), gray_menu + written);
        EXPECT_EQ(file_bytes("bild.c"), image_text(2, 6, c.rows));
        EXPECT_EQ(files_here(), (std::vector<std::string>{"bild.bmp", "bild.c"}));
    }
}

TEST_F(export_image, refusals_write_nothing)
{
    const std::string damaged = "  Fehler: BMP-Datei ist unvollstaendig oder beschaedigt\n";
    write_file("good.bmp", make_bmp({.rows = worked_example}));
    write_file("short.bmp", make_bmp({.rows = worked_example, .cut_to = 20}));
    write_file("cut.bmp", make_bmp({.rows = worked_example, .cut_to = 80}));
    write_file("rle.bmp", make_bmp({.rows = worked_example, .compression = 1}));
    write_file("pal.bmp", make_bmp({.rows = worked_example, .bit_count = 8}));
    write_file("huge.bmp", make_bmp({.rows = worked_example, .height = 70000}));
    write_file("odd.bmp", make_bmp({.rows = plain_rows(5, 2, white)}));
    write_file("pic.c", make_bmp({.rows = worked_example}));
    std::filesystem::create_directory("dir.bmp");
    struct {
        std::string path, typed, console;
    } const cases[] = {
        {"missing.bmp", "\n", "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n"},
        {"dir.bmp", "\n", "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n"},
        {"", "\n", "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n"},
        {"short.bmp", "2\n", damaged},
        {"cut.bmp", "2\n", damaged},
        {"rle.bmp", "2\n", "komprimierte BMPs werden bis dato nicht unterst\xFCtzt\n"},
        {"pal.bmp", "2\n", "Farbtiefe des BMPs wird nicht unterst\xFCtzt\n"},
        {"huge.bmp", "2\n", "  Fehler: Bildgroesse wird nicht unterstuetzt\n"},
        {"good.bmp", "3\n", gray_menu + "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n"},
        {"good.bmp", "-1\n", gray_menu + "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n"},
        {"good.bmp", "4294967298\n",
         gray_menu + "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n"},
        {"odd.bmp", "2\n", gray_menu + "  Fehler! npad wird nicht unterstuetzt\n"},
        {"pic.c", "2\n", gray_menu + "  Fehler: Ausgabedatei waere die Bilddatei selbst\n"},
        {"./pic.c", "2\n", gray_menu + "  Fehler: Ausgabedatei waere die Bilddatei selbst\n"},
    };
    const std::vector<std::string> before = files_here();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " typed " + c.typed);
        EXPECT_EQ(convert(c.path, c.typed), c.console);
        EXPECT_EQ(files_here(), before);
    }
    EXPECT_EQ(file_bytes("pic.c"), make_bmp({.rows = worked_example}));
}

TEST_F(export_image, the_load_failure_waits_for_one_character_only)
{
    std::istringstream in("xy\n");
    std::ostringstream out;
    console_input console_in(in, out);
    convert_bmp(console_in, out, "missing.bmp");
    EXPECT_EQ(console_in.read_char(), 'y');
}

TEST_F(export_image, handles_names_longer_than_the_path_buffer)
{
    const std::string stem(250, 'n');  // with ".c" appended: beyond 255 characters
    write_file(stem, make_bmp({.rows = plain_rows(4, 1, black)}));
    EXPECT_EQ(convert(stem, "2\n"), gray_menu + written);
    EXPECT_EQ(file_bytes(stem + ".c"), image_text(1, 4, "0xff, \n  "));
}

TEST_F(export_image, converts_a_picture_saved_by_an_image_editor)
{
    // Saved by ImageMagick (BITMAPV5 header, 10 x 6 pixels); the expected
    // file was worked out by hand from its pixel values.
    std::filesystem::copy_file(std::filesystem::path(S1DCONV_TEST_DATA) / "editor.bmp", "editor.bmp");
    EXPECT_EQ(convert("editor.bmp", "2\n"), gray_menu + written);
    EXPECT_EQ(file_bytes("editor.c"),
              with_platform_eol(file_bytes(std::filesystem::path(S1DCONV_TEST_DATA) / "editor-choice2.c")));
}
}  // namespace
