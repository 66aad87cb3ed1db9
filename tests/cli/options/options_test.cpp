#include "tests/cli/cli_fixtures.h"

#include <gtest/gtest.h>
#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>
#include "cli/cli_texts.h"
#include "cli/options/options.h"

namespace {

TEST_F(s1dpack, usage_errors_write_nothing)
{
    write_file("a.bmp", make_bmp({.rows = worked_example}));
    write_file("b.bmp", make_bmp({.rows = worked_example}));
    std::filesystem::create_directories("sub");
    write_file("sub/a.bmp", make_bmp({.rows = worked_example}));
    struct {
        const char* comment;
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {"no command", {}, "s1dpack: kein Befehl angegeben (image, font, decode oder screen)"},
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
        {"font format", {"font", "-f", "bin"}, "s1dpack: ungueltiges Format (erlaubt: array, c, bdf): bin"},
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
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: " + in_dir(".", "a.c")},
        {"same input twice",
         {"image", "a.bmp", "./a.bmp"},
         "s1dpack: zwei Ausgaben waeren dieselbe Datei: ./a.c"},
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
        const bool command_typed =
            !c.args.empty() &&
            (c.args.front() == "image" || c.args.front() == "font" || c.args.front() == "decode");
        EXPECT_EQ(result.err, c.err + "\n" + help_line(command_typed ? c.args.front() : ""));
        EXPECT_EQ(files_here(), before);
    }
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

// Each command's help shows examples of that command, not of another; the
// program's help one of each. (The examples themselves are run by the test
// docs_examples.)
TEST_F(s1dpack, each_help_shows_its_own_commands_examples)
{
    const auto example_commands = [&](const std::vector<std::string>& args) {
        std::istringstream lines(run(args).out);
        std::set<std::string> commands;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  s1dpack ", 0) != 0) continue;
            commands.insert(line.substr(10, line.find(' ', 10) - 10));
        }
        return commands;
    };
    for (const std::string command : {"image", "font", "decode", "screen", "anim"}) {
        EXPECT_EQ(example_commands({command, "--help"}), std::set<std::string>{command}) << command;
    }
    EXPECT_EQ(example_commands({"--help"}),
              (std::set<std::string>{"anim", "decode", "font", "image", "screen"}));
}

using end_of_options = in_scratch_dir;

// "--" ends the options, as in every POSIX tool: a file whose name begins
// with '-' can be given as it is.
TEST_F(end_of_options, takes_every_argument_after_it_as_an_input)
{
    write_file("-x.bmp", make_bmp({.rows = plain_rows(2, 2, {0, 0, 0})}));
    struct dash_case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const dash_case cases[] = {
        {{"image", "-l", "2", "--", "-x.bmp"}, 0, ""},
        {{"image", "--", "-x.bmp"}, 0, ""},
        // After "--" an option is a file name too.
        {{"image", "--", "-x.bmp", "-l"},
         1,
         "s1dpack: -l: kann nicht geoeffnet werden: Datei nicht gefunden\n"},
        {{"image", "-l", "2", "-x.bmp"},
         2,
         "s1dpack: unbekannte Option oder ueberzaehliges Argument: -x.bmp\n" + help_line("image")},
        {{"image", "--"}, 2, "s1dpack: kein Eingabebild angegeben\n" + help_line("image")},
    };
    for (const dash_case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::filesystem::remove("-x.c");
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(std::filesystem::exists("-x.c"), c.status != 2);
    }
}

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
        EXPECT_EQ(image->picture.background, 0);
        EXPECT_EQ(image->picture.transforms.background, (std::array<std::uint8_t, 3>{0, 0, 0}));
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

// An option that takes one value, given twice, is refused with both values
// named, whatever the command; CLI11 alone would keep the last. Options that
// take a list (the inputs) and flags may repeat.
TEST(repeated_option, is_refused_naming_its_values)
{
    struct {
        std::vector<std::string> args;
        std::string err;  // empty: taken
    } const cases[] = {
        {{"screen", "--panel", "320x240", "--layer1", "a.png", "--panel", "240x128", "-o", "s.c"},
         "s1dpack: --panel: zweimal angegeben (320x240 und 240x128)\nHilfe: s1dpack screen --help\n"},
        {{"screen", "--panel", "320x240", "--layer1", "a.png", "--layer1", "b.png", "-o", "s.c"},
         "s1dpack: --layer1: zweimal angegeben (a.png und b.png)\nHilfe: s1dpack screen --help\n"},
        // Short and long spellings are one option; "=" is the same value.
        {{"image", "-o", "x.c", "--output=y.c", "a.bmp"},
         "s1dpack: --output: zweimal angegeben (x.c und y.c)\nHilfe: s1dpack image --help\n"},
        {{"image", "-l", "2", "-l", "2", "--levels", "4", "a.bmp"},
         "s1dpack: --levels: mehrfach angegeben (2, 2 und 4)\nHilfe: s1dpack image --help\n"},
        {{"font", "--bdf", "f.bdf", "--chars", "32-64", "--chars", "65"},
         "s1dpack: --chars: zweimal angegeben (32-64 und 65)\nHilfe: s1dpack font --help\n"},
        {{"decode", "-o", "a.png", "--width", "4", "--height", "2", "--width", "8", "in.bin"},
         "s1dpack: --width: zweimal angegeben (4 und 8)\nHilfe: s1dpack decode --help\n"},
        {{"image", "--negate", "--negate", "a.bmp", "b.bmp"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const parsed_command_line line = parsed(c.args);
        EXPECT_EQ(line.run.has_value(), c.err.empty());
        EXPECT_EQ(line.exit_status, c.err.empty() ? 0 : 2);
        EXPECT_EQ(line.err_text, c.err);
    }
}

}  // namespace
