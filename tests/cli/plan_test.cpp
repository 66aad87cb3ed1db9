#include "tests/cli/cli_fixtures.h"
#include "tests/image/formats/gif_builder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    for (const std::string line :
         {"#define S1D_3D_LOGO_WIDTH 6", "#define S1D_3D_LOGO_HEIGHT 2", "#define S1D_3D_LOGO_ROW_BYTES 2",
          "#define S1D_3D_LOGO_LEVELS 4",
          "extern const uint8_t s1d_3d_logo[S1D_3D_LOGO_HEIGHT * S1D_3D_LOGO_ROW_BYTES];"})
        EXPECT_NE(header.find(line + eol), std::string::npos) << line;
    EXPECT_NE(source.find("#include \"3d-logo.h\"" + eol), std::string::npos);
    EXPECT_NE(
        source.find(
            "const uint8_t s1d_3d_logo[S1D_3D_LOGO_HEIGHT * S1D_3D_LOGO_ROW_BYTES] S1DPACK_STORAGE = {" +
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
    EXPECT_EQ(
        outside.err,
        "s1dpack: bild.bmp: Ausschnitt liegt nicht im Bild (6 x 2 Pixel)\nHilfe: s1dpack image --help\n");
    EXPECT_FALSE(std::filesystem::exists("bild.c"));
    // From standard input the size is known only once the picture is read.
    const run_result piped = run({"image", "--crop", "2,0,5,2", "-"}, file_bytes("bild.bmp"));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "s1dpack: (Standardeingabe): Ausschnitt liegt nicht im Bild (6 x 2 Pixel)\n");
    // A GIF states its screen's size, every frame's, as early.
    const gif_test::bytes gif =
        gif_test::gif(6, 2, {0, 0, 0, 255, 255, 255},
                      {{.width = 6, .height = 2, .indices = std::vector<std::uint8_t>(12, 1)}});
    write_file("bild.gif", std::string(gif.begin(), gif.end()));
    const run_result from_gif = run({"image", "--crop", "2,0,5,2", "bild.gif"});
    EXPECT_EQ(from_gif.status, 2);
    EXPECT_EQ(
        from_gif.err,
        "s1dpack: bild.gif: Ausschnitt liegt nicht im Bild (6 x 2 Pixel)\nHilfe: s1dpack image --help\n");
}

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
            const run_result result = run(args);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, message + help_line(command));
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
    const run_result result =
        run({"image", "-f", "c", "-o", "gen", "time.bmp", "stdin.bmp", "01_trash.bmp", "logo.bmp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(header_declares("gen/time.h", "time_"));
    EXPECT_TRUE(header_declares("gen/stdin.h", "stdin_"));
    EXPECT_TRUE(header_declares("gen/01_trash.h", "s1d_01_trash"));
    EXPECT_TRUE(header_declares("gen/logo.h", "logo"));
}

TEST_F(c_symbols, a_picture_from_standard_input_is_named_after_its_output)
{
    const run_result result =
        run({"image", "-f", "c", "-o", "panel_logo.c", "-"}, make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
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
        const run_result result = run({"image", "-f", "c", "-n", "pic", file});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  "s1dpack: der Name des Headers kann in keiner #include-Zeile stehen (\", \\ oder ein "
                  "Steuerzeichen): " +
                      stem + ".h\n" + help_line("image"));
        EXPECT_FALSE(std::filesystem::exists(stem + ".c"));
        // As array text there is no include line, and the picture converts.
        EXPECT_EQ(run({"image", file}).status, 0);
    }
}
#endif

using output_directory = in_scratch_dir;

// A make rule or a glob gives a directory whether it matched one picture or
// many: -o and --preview take it for any number of inputs.
TEST_F(output_directory, takes_the_outputs_of_one_input_as_of_several)
{
    write_file("a.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    write_file("b.bmp", make_bmp({.rows = plain_rows(2, 2, {9, 9, 9})}));
    struct dir_case {
        std::string comment;
        std::vector<std::string> args;
        std::vector<std::string> written;
    };
    const dir_case cases[] = {
        {"existing directory, one input", {"image", "-f", "c", "-o", "gen", "a.bmp"}, {"gen/a.c", "gen/a.h"}},
        {"trailing slash, one input", {"image", "-o", "gen/", "a.bmp"}, {"gen/a.c"}},
        {"trailing slash, two inputs",
         {"image", "-f", "bin", "-o", "gen/", "a.bmp", "b.bmp"},
         {"gen/a.bin", "gen/b.bin"}},
        {"preview into a directory",
         {"image", "-o", "x.c", "--preview", "gen/", "a.bmp"},
         {"x.c", "gen/a.png"}},
        {"standard input into a directory", {"image", "-o", "gen", "-"}, {"gen/stdin.c"}},
        {"font", {"font", "-f", "c", "-o", "gen/"}, {"gen/font_16x24.c", "gen/font_16x24.h"}},
        {"decode", {"decode", "-o", "gen/", "a.c"}, {"gen/a.png"}},
    };
    write_file("a.c", file_bytes("a.bmp"));  // replaced below by a real output
    ASSERT_EQ(run({"image", "a.bmp"}).status, 0);
    for (const dir_case& c : cases) {
        SCOPED_TRACE(c.comment);
        std::filesystem::remove_all("gen");
        std::filesystem::create_directory("gen");
        const run_result result = run(c.args, make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        for (const std::string& file : c.written) EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
}

TEST_F(output_directory, a_missing_directory_is_reported_with_the_file_in_it)
{
    write_file("a.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    const run_result result = run({"image", "-o", "nowhere/", "a.bmp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("s1dpack: " + in_dir("nowhere/", "a.c") + ": kann nicht angelegt werden", 0),
              0u)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
}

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
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        for (const std::string& file : c.files) EXPECT_TRUE(std::filesystem::exists(file)) << file;
        if (!c.symbol.empty()) {
            EXPECT_NE(file_bytes(c.files.back()).find("const uint8_t " + c.symbol), std::string::npos);
        }
    }
}

using usage_messages = in_scratch_dir;

// Each message names what the user typed, and the reason that stops the run.
TEST_F(usage_messages, name_what_was_typed_and_why)
{
    const std::string picture = make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})});
    const std::string squares = std::string(S1DCONV_TEST_DATA) + "/squares.ttf";
    struct message_case {
        std::string comment;
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const message_case cases[] = {
        {"c from standard input without -o",
         {"image", "-f", "c", "-"},
         2,
         "s1dpack: ein Bild von der Standardeingabe braucht fuer --format c ein -o/--output DATEI.c\n" +
             help_line("image")},
        {"c to standard output, typed",
         {"image", "-f", "c", "-o", "-", "-"},
         2,
         "s1dpack: -o - (Standardausgabe) geht nur mit --format array oder bin\n" + help_line("image")},
        {"only missing characters",
         {"font", "--ttf", squares, "--size", "8", "--chars", "0x4E00"},
         1,
         "s1dpack: " + squares + ": Zeichen U+4E00 fehlt in der Schrift\n"},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.comment);
        const run_result result = run(c.args, picture);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}

using stated_size = in_scratch_dir;

std::string little_endian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

std::string big_endian(std::uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
    return out;
}

// Headers of a 65535 x 2048 picture, 24-bit BMP and 8-bit RGBA PNG, and
// nothing of their pixels: decoding either ends in an error of the file.
std::string bmp_header_only()
{
    return "BM" + little_endian(54, 4) + little_endian(0, 4) + little_endian(54, 4) + little_endian(40, 4) +
           little_endian(65535, 4) + little_endian(2048, 4) + little_endian(1, 2) + little_endian(24, 2) +
           std::string(24, '\0');
}

std::string png_header_only()
{
    const std::string ihdr = big_endian(65535) + big_endian(2048) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1A\n", 8) + big_endian(13) + "IHDR" + ihdr + big_endian(0) +
           big_endian(0) + "IEND" + big_endian(0);
}

// A preview or a resize past the size limit is refused from the header's
// size, as a usage error before any decoding: the files hold no pixels, so
// a decoded picture would have been refused as damaged instead.
TEST_F(stated_size, previews_and_resizes_past_the_limit_are_refused_before_decoding)
{
    write_file("wide.bmp", bmp_header_only());
    write_file("wide.png", png_header_only());
    const std::string help = "\nHilfe: s1dpack image --help\n";
    struct {
        const char* comment;
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        // 65535 x 16 and 2048 x 16 are past 65535 a side.
        {"BMP, preview 16 times",
         {"image", "--preview", "p.png", "--preview-scale", "16", "wide.bmp"},
         2,
         "s1dpack: wide.bmp: Vorschau waere zu gross" + help},
        {"PNG, preview 16 times",
         {"image", "--preview", "p.png", "--preview-scale", "16", "wide.png"},
         2,
         "s1dpack: wide.png: Vorschau waere zu gross" + help},
        // Twice the height at the same aspect ratio: 131070 x 4096.
        {"PNG, resize",
         {"image", "--resize", "x4096", "wide.png"},
         2,
         "s1dpack: wide.png: Ergebnis waere zu gross (131070 x 4096 Pixel; hoechstens 65535 x 65535 und "
         "134217728 Pixel insgesamt)" +
             help},
        // The preview is of the cropped picture, 256 x 1 times 16: it fits,
        // so the file is decoded, and found short.
        {"PNG, preview of a crop that fits",
         {"image", "--crop", "0,0,256,1", "--preview", "p.png", "--preview-scale", "16", "wide.png"},
         1,
         "s1dpack: wide.png: Datei ist beschaedigt oder unvollstaendig\n"},
        {"BMP, preview of a crop that fits",
         {"image", "--crop", "0,0,256,1", "--preview", "p.png", "--preview-scale", "16", "wide.bmp"},
         1,
         "s1dpack: wide.bmp: Datei endet vor dem Ende der Palette oder der Bilddaten\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(std::filesystem::exists("p.png"));
        EXPECT_FALSE(std::filesystem::exists("wide.c"));
    }
}

// screen checks each layer's stated size, after the picture steps, against
// the panel before it decodes any layer: the files hold no pixels, so a
// decoded layer would have been refused as damaged instead.
TEST_F(stated_size, a_screen_layer_larger_than_the_panel_is_refused_before_decoding)
{
    write_file("wide.bmp", bmp_header_only());
    write_file("wide.png", png_header_only());
    write_file("klein.bmp", make_bmp({.rows = plain_rows(4, 2, {0, 0, 0})}));
    write_file("text.txt", "Hi\n");
    struct {
        const char* comment;
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {"PNG, layer 1",
         {"--layer1", "wide.png"},
         "s1dpack: wide.png: Ebene 1: Bild groesser als das Panel (65535 x 2048 Pixel, Panel 320 x 240 "
         "Pixel)\n"},
        // Refused before layer 1 is decoded: its picture is fine.
        {"BMP, layer 2",
         {"--layer1", "klein.bmp", "--layer2", "wide.bmp"},
         "s1dpack: wide.bmp: Ebene 2: Bild groesser als das Panel (65535 x 2048 Pixel, Panel 320 x 240 "
         "Pixel)\n"},
        {"after a text layer",
         {"--text1", "text.txt", "--layer2", "wide.png"},
         "s1dpack: wide.png: Ebene 2: Bild groesser als das Panel (65535 x 2048 Pixel, Panel 320 x 240 "
         "Pixel)\n"},
        // 65535 x 2048 to a width of 1000 keeps the aspect ratio: 1000 x 31.
        {"resized, still too wide",
         {"--layer1", "wide.png", "--resize", "1000x"},
         "s1dpack: wide.png: Ebene 1: Bild groesser als das Panel (1000 x 31 Pixel, Panel 320 x 240 "
         "Pixel)\n"},
        // The crop fits: the file is decoded, and found short.
        {"cropped to the panel",
         {"--layer1", "wide.png", "--crop", "0,0,320,240"},
         "s1dpack: wide.png: Ebene 1: Datei ist beschaedigt oder unvollstaendig\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::string> args = {"screen", "--panel", "320x240", "-o", "s.c"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(std::filesystem::exists("s.c"));
    }
}

#ifndef _WIN32  // devices and FIFOs by POSIX names
// A C pair or a screen's bin set written to a device would write the device
// and make NAME.h or NAME.init beside it (/dev/null.h): refused. One file
// alone may go to a device, as to standard output.
TEST_F(stated_size, a_set_of_outputs_is_refused_on_a_special_file)
{
    write_file("klein.bmp", make_bmp({.rows = plain_rows(4, 2, {0, 0, 0})}));
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::string refusal =
        "s1dpack: Quelle und Header (bzw. NAME.vram und NAME.init) brauchen eine gewoehnliche Datei, kein "
        "Geraet: ";
    struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        {{"image", "-f", "c", "-o", "/dev/null", "klein.bmp"},
         2,
         refusal + "/dev/null\n" + help_line("image")},
        {{"image", "-f", "c", "-o", "fifo", "klein.bmp"}, 2, refusal + "fifo\n" + help_line("image")},
        {{"screen", "--panel", "8x2", "--layer1", "klein.bmp", "-o", "/dev/null"},
         2,
         refusal + "/dev/null\n" + help_line("screen")},
        {{"screen", "--panel", "8x2", "--layer1", "klein.bmp", "-f", "bin", "-o", "/dev/null"},
         2,
         refusal + "/dev/null\n" + help_line("screen")},
        {{"image", "-f", "bin", "-o", "/dev/null", "klein.bmp"}, 0, ""},
        {{"image", "-o", "/dev/null", "--preview", "/dev/null", "klein.bmp"},
         2,
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: /dev/null\n" + help_line("image")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.args[2]);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(files_here(), (std::vector<std::string>{"fifo", "klein.bmp"}));
}
#endif

using file_identity = in_scratch_dir;

// Outputs are compared with the inputs and with each other as the file
// system tells files apart: a name that only looks different (another
// case of the letters where names ignore case, a hard link) is the same
// file, and replacing it would replace the other.
struct same_file_case {
    const char* comment;
    std::vector<std::string> args;
    std::string err;
};

void expect_refused_and_nothing_written(const same_file_case& c)
{
    SCOPED_TRACE(c.comment);
    const std::vector<std::string> before = files_here();
    const std::string menu = file_bytes("menu.bmp");
    const run_result result = run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err + "\n" + help_line(c.args.front()));
    EXPECT_EQ(files_here(), before);
    EXPECT_EQ(file_bytes("menu.bmp"), menu);
}

TEST_F(file_identity, a_hard_link_to_an_input_is_that_input)
{
    write_file("menu.bmp", make_bmp({.rows = plain_rows(4, 2, {0, 0, 0})}));
    std::filesystem::create_hard_link("menu.bmp", "link.bmp");
    const same_file_case cases[] = {
        {"image onto a link of its input",
         {"image", "-o", "link.bmp", "menu.bmp"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: link.bmp"},
        {"the preview of a screen onto a link of its layer",
         {"screen", "--panel", "8x2", "--layer1", "menu.bmp", "--preview", "link.bmp", "-o", "s.c"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: link.bmp"},
    };
    for (const same_file_case& c : cases) expect_refused_and_nothing_written(c);
}

#ifndef _WIN32  // symbolic links made without privileges
// The names of a batch are looked at once each; a name that is a link, or
// that reaches the file through a link or "..", is still that file.
TEST_F(file_identity, a_link_or_a_way_round_to_an_input_is_that_input)
{
    write_file("menu.bmp", make_bmp({.rows = plain_rows(4, 2, {0, 0, 0})}));
    std::filesystem::create_directory("sub");
    std::filesystem::create_symlink("menu.bmp", "alias.bmp");
    std::filesystem::create_directory_symlink(".", "here");
    const same_file_case cases[] = {
        {"onto a link to its input",
         {"image", "-o", "alias.bmp", "menu.bmp"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: alias.bmp"},
        {"onto its input through a linked directory",
         {"image", "-o", "here/menu.bmp", "menu.bmp"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: here/menu.bmp"},
        {"onto its input by a way through ..",
         {"image", "-o", "sub/../menu.bmp", "menu.bmp"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: sub/../menu.bmp"},
        {"a batch whose pictures are one file by two names",
         {"image", "-o", "sub", "menu.bmp", "here/menu.bmp"},
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: sub/menu.c"},
    };
    for (const same_file_case& c : cases) expect_refused_and_nothing_written(c);
}
#endif

#ifdef _WIN32
// Windows names ignore case: Menu.bmp is menu.bmp, out/LOGO.c is out/logo.c.
TEST_F(file_identity, names_that_differ_only_in_case_are_one_file_on_windows)
{
    write_file("menu.bmp", make_bmp({.rows = plain_rows(4, 2, {0, 0, 0})}));
    write_file("LOGO.bmp", file_bytes("menu.bmp"));
    std::filesystem::create_directory("out");
    const same_file_case cases[] = {
        {"the preview onto its layer",
         {"screen", "--panel", "8x2", "--layer1", "menu.bmp", "--preview", "Menu.bmp", "-o", "s.c"},
         "s1dpack: die Ausgabe wuerde eine Eingabedatei ersetzen: Menu.bmp"},
        {"two pictures, one output",
         {"image", "-o", "out/", "menu.bmp", "Menu.bmp"},
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: " + in_dir("out/", "Menu.c")},
        {"two files of the names, two pictures into one directory",
         {"image", "-o", "out", "logo.bmp", "LOGO.bmp"},
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: " + in_dir("out", "LOGO.c")},
        {"the preview onto the source",
         {"image", "-f", "c", "-o", "x.c", "--preview", "X.C", "menu.bmp"},
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: X.C"},
    };
    for (const same_file_case& c : cases) expect_refused_and_nothing_written(c);
}
#endif

}  // namespace
