// s1dpack decode --commands: a log of what a firmware wrote over the bus,
// run through the controller in software and drawn as the panel shows it.
// The logs here are worked out by hand from the controller's command set,
// the pixels they show too.

#include "tests/cli/cli_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

// The lines of a log, each ended by "\n".
std::string log_of(const std::vector<std::string>& lines)
{
    std::string log;
    for (const std::string& line : lines) log += line + "\n";
    return log;
}

// A 16 x 2 panel at one bit a pixel, two layers combined by XOR:
//   SYSTEM SET  P1 0x30, P2 0x87, FY 7, C/R = 16 / 8 - 1 = 1, TC/R = C/R + 4 = 5,
//               L/F = 2 - 1 = 1, AP = 2 (low, high)
//   SCROLL      SAD1 = 0, SL1 = 1; SAD2 = 2 x 2 = 4, SL2 = 1; SAD3 = SAD4 = 0
//   OVLAY       0x05: MX 01 (XOR), block 1 graphics, two layers
//   DISP ON     0x14: blocks 1 and 2 on, the cursor off
//   CSRW 0, MWRITE  layer 1 F0 0F / 00 FF, layer 2 FF 00 / 0F 0F
// Lines 1..36.
const std::vector<std::string> xor_screen = {
    "C 40", "D 30", "D 87", "D 07", "D 01", "D 05", "D 01", "D 02", "D 00",                  // 1..9
    "C 44", "D 00", "D 00", "D 01", "D 04", "D 00", "D 01", "D 00", "D 00", "D 00", "D 00",  // 10..20
    "C 5B", "D 05", "C 59", "D 14", "C 46", "D 00", "D 00",                                  // 21..27
    "C 42", "D F0", "D 0F", "D 00", "D FF", "D FF", "D 00", "D 0F", "D 0F",                  // 28..36
};

// One gray of the preview per pixel: level L drawn as 85 x L (4 levels) or
// 17 x L (16 levels), rows of levels as hexadecimal digits.
std::vector<std::uint8_t> grays_of(const std::vector<std::string>& rows, unsigned step, unsigned scale)
{
    std::vector<std::uint8_t> grays;
    for (const std::string& row : rows) {
        for (unsigned copy = 0; copy < scale; ++copy) {
            for (const char digit : row) {
                const unsigned level = static_cast<unsigned>(std::stoi(std::string(1, digit), nullptr, 16));
                grays.insert(grays.end(), scale, static_cast<std::uint8_t>(level * step));
            }
        }
    }
    return grays;
}

struct png_pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> gray;
};

png_pixels pixels_of(const std::string& png)
{
    png_pixels pixels;
    int channels = 0;
    stbi_uc* data =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                              &pixels.width, &pixels.height, &channels, 1);
    if (data == nullptr) return pixels;
    pixels.gray.assign(data, data + pixels.width * pixels.height);
    stbi_image_free(data);
    return pixels;
}

TEST_F(s1dpack, draws_the_panel_a_log_worked_out_by_hand_shows)
{
    struct shown_case {
        const char* what;
        std::vector<std::string> log;
        unsigned scale;
        unsigned step;                  // gray a level
        std::vector<std::string> rows;  // levels, 0 darkest
    };
    const std::vector<shown_case> cases = {
        // A set bit dark (level 0), a clear one light (3). XOR: F0 ^ FF = 0F,
        // 0F ^ 00 = 0F; 00 ^ 0F = 0F, FF ^ 0F = F0.
        {"1 bit, two layers by XOR", xor_screen, 2, 85, {"3333000033330000", "3333000000003333"}},
        // C/R = 16 x 2 / 8 - 1 = 3, TC/R 7, L/F 0, AP 4; GRAYSCALE 1. A code c
        // shows as level 3 - c: 1B = codes 0 1 2 3, E4 = 3 2 1 0.
        {"2 bits, one layer",
         {"C 40", "D 30", "D 87", "D 07", "D 03", "D 07", "D 00", "D 04", "D 00", "C 44", "D 00", "D 00",
          "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "C 5B", "D 04", "C 60", "D 01",
          "C 59", "D 04", "C 46", "D 00", "D 00", "C 42", "D 1B", "D E4", "D 00", "D FF"},
         1,
         85,
         {"3210012333330000"}},
        // C/R = 16 x 4 / 8 - 1 = 7, TC/R 11, AP 8; GRAYSCALE 2; level 15 - c.
        {"4 bits, one layer",
         {"C 40", "D 30", "D 87", "D 07", "D 07", "D 0B", "D 00", "D 08", "D 00", "C 44",
          "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "D 00", "D 00",
          "C 5B", "D 04", "C 60", "D 02", "C 59", "D 04", "C 46", "D 00", "D 00", "C 42",
          "D 01", "D 23", "D 45", "D 67", "D 89", "D AB", "D CD", "D EF"},
         1,
         17,
         {"FEDCBA9876543210"}},
    };
    for (const shown_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("bus.log", log_of(c.log));
        const run_result result = run({"decode", "--commands", "bus.log", "-o", "panel.png",
                                       "--preview-scale", std::to_string(c.scale)});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const png_pixels shown = pixels_of(file_bytes("panel.png"));
        EXPECT_EQ(shown.width, static_cast<int>(16 * c.scale));
        EXPECT_EQ(shown.height, static_cast<int>(c.rows.size() * c.scale));
        EXPECT_EQ(shown.gray, grays_of(c.rows, c.step, c.scale));
    }
}

TEST_F(s1dpack, reads_a_log_from_standard_input_with_any_line_end)
{
    write_file("bus.log", log_of(xor_screen));
    ASSERT_EQ(run({"decode", "--commands", "bus.log", "-o", "file.png"}).status, 0);
    // CR LF line ends, and no line end after the last line.
    std::string crlf;
    for (const std::string& line : xor_screen) crlf += line + "\r\n";
    crlf.resize(crlf.size() - 2);
    const run_result piped = run({"decode", "--commands", "-", "-o", "stdin.png"}, crlf);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(file_bytes("stdin.png"), file_bytes("file.png"));
    // A directory as the output: the PNG named after the log.
    std::filesystem::create_directory("out");
    ASSERT_EQ(run({"decode", "--commands", "bus.log", "-o", "out"}).status, 0);
    EXPECT_EQ(file_bytes(in_dir("out", "bus.png")), file_bytes("file.png"));
}

const std::string malformed = "Zeile ist keine von \"C XX\", \"D XX\", \"R 0\", \"R 1\", \"W N\"";

TEST_F(s1dpack, refuses_a_log_with_its_name_and_the_line_of_the_fault)
{
    // Changes of the hand-worked log: lines replaced (line number, text),
    // lines added after the last, or the log cut after a line; `unended`: no
    // line end after the last line.
    struct refused_case {
        const char* what;
        std::vector<std::pair<std::size_t, std::string>> replaced;
        std::vector<std::string> added;
        std::size_t cut_after;  // 0: not cut
        std::vector<std::string> extra_args;
        std::string message;
        bool unended = false;
    };
    const std::vector<refused_case> cases = {
        {"a ninth parameter of SYSTEM SET",
         {{10, "D 00"}},
         {},
         0,
         {},
         "Zeile 10: zu viele Parameter fuer Befehl 0x40 (erwartet 8, erhalten 9)"},
        {"a write past the 32768 bytes",
         {{27, "D 80"}},
         {},
         0,
         {},
         "Zeile 29: Schreiben ausserhalb des Anzeigespeichers (Adresse 32768)"},
        {"a write past a smaller memory",
         {},
         {},
         0,
         {"--vram", "6"},
         "Zeile 35: Schreiben ausserhalb des Anzeigespeichers (Adresse 6)"},
        {"an unknown command", {{21, "C 41"}}, {}, 0, {}, "Zeile 21: unbekannter Befehl 0x41"},
        {"a line that is no write", {{30, "D 0G"}}, {}, 0, {}, "Zeile 30: " + malformed},
        {"a lower case letter", {{1, "c 40"}}, {}, 0, {}, "Zeile 1: " + malformed},
        {"a line longer than a block",
         {},
         {std::string(100000, 'D'), "C 59"},
         0,
         {},
         "Zeile 37: " + malformed},
        {"a line longer than a block, without a line end",
         {},
         {std::string(100000, 'D')},
         0,
         {},
         "Zeile 37: " + malformed,
         true},
        {"a last line cut short", {}, {"C 59", "D 1"}, 0, {}, "Zeile 38: " + malformed, true},
        {"data before the first command",
         {{1, "D 40"}},
         {},
         0,
         {},
         "Zeile 1: Datenbyte vor dem ersten Befehl"},
        {"no SYSTEM SET", {{1, "C 58"}, {2, "D 00"}}, {}, 2, {}, "kein SYSTEM SET gesendet"},
        {"a panel wider than the controller's lines",
         {},
         {},
         0,
         {"--panel", "17x2"},
         "Panel groesser als das Bild des Controllers: 16 x 2 Pixel"},
        {"a panel higher than its lines",
         {},
         {},
         0,
         {"--panel", "16x3"},
         "Panel groesser als das Bild des Controllers: 16 x 2 Pixel"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = xor_screen;
        for (const auto& [number, text] : c.replaced) lines[number - 1] = text;
        lines.insert(lines.end(), c.added.begin(), c.added.end());
        if (c.cut_after != 0) lines.resize(c.cut_after);
        std::string log = log_of(lines);
        if (c.unended) log.pop_back();
        write_file("bus.log", log);
        std::vector<std::string> args = {"decode", "--commands", "bus.log", "-o", "panel.png"};
        args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
        const run_result refused = run(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "s1dpack: bus.log: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists("panel.png"));
    }
    const run_result missing = run({"decode", "--commands", "nowhere.log", "-o", "panel.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "s1dpack: nowhere.log: kann nicht geoeffnet werden: Datei nicht gefunden\n");
}

TEST_F(s1dpack, notes_what_a_panel_survives_and_fails_it_with_strict)
{
    // xor_screen (lines 1..36) with lines before and after it, or cut
    // after a line; the notes in the order they come.
    struct noted_case {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::size_t cut_after;  // 0: not cut
        std::vector<std::string> notes;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> shown = {"3333000033330000", "3333000000003333"};
    const std::string head = "s1dpack: bus.log: Hinweis: ";
    const std::vector<noted_case> cases = {
        // As drivers wake the chip: SYSTEM SET without parameters.
        {"a bare SYSTEM SET first", {"C 40"}, {}, 0, {}, shown},
        {"a reset by the rules", {"R 0", "W 1", "R 1", "W 3"}, {}, 0, {}, shown},
        {"a final blank line", {}, {""}, 0, {}, shown},
        {"OVLAY cut short at the end",
         {},
         {"C 5B"},
         0,
         {"Zeile 37: zu wenige Parameter fuer Befehl 0x5B (erwartet 1, erhalten 0); es gelten die "
          "vollstaendig "
          "gesendeten Felder"},
         shown},
        // The MWRITE without its last two bytes (lines 35, 36): layer 2 at
        // SAD2 = 4 is 4 bytes, 6 and 7 never written. Row 1: 00 ^ 00, FF ^ 00.
        {"layer bytes missing",
         {},
         {},
         34,
         {"Ebene 2: 2 angezeigte Bytes nie geschrieben (das erste an Adresse 6)"},
         {"3333000033330000", "3333333300000000"}},
        {"the display off at the end",
         {},
         {"C 58", "D 14"},
         0,
         {"die Anzeige ist am Ende aus (seit Zeile 37): das Bild zeigt nur Hintergrund"},
         {"3333333333333333", "3333333333333333"}},
        // R 1 on line 2 with no wait since R 0; SYSTEM SET on line 3.
        {"a reset too short",
         {"R 0", "R 1"},
         {},
         0,
         {"Zeile 2: RESET# nur 0 ms low (mindestens 1 ms, HFS Tbl. 7-2 S. 25)",
          "Zeile 3: erster Befehl 0 ms nach dem Loslassen von RESET# (mindestens 3 ms, HFS Tbl. 7-2 S. 25)"},
         shown},
    };
    for (const noted_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = xor_screen;
        if (c.cut_after != 0) lines.resize(c.cut_after);
        lines.insert(lines.begin(), c.before.begin(), c.before.end());
        lines.insert(lines.end(), c.after.begin(), c.after.end());
        write_file("bus.log", log_of(lines));
        std::string err;
        for (const std::string& note : c.notes) err += head + note + "\n";
        for (const bool strict : {false, true}) {
            std::filesystem::remove("panel.png");
            std::vector<std::string> args = {"decode", "--commands", "bus.log", "-o", "panel.png"};
            if (strict) args.push_back("--strict");
            const run_result result = run(args);
            EXPECT_EQ(result.status, strict && !c.notes.empty() ? 1 : 0) << strict;
            EXPECT_EQ(result.err, err);
            // --strict writes the picture all the same.
            EXPECT_EQ(pixels_of(file_bytes("panel.png")).gray, grays_of(c.rows, 85, 1));
        }
    }
    // 105 OVLAYs cut short: 100 notes, then how many more there were.
    std::vector<std::string> lines(105, "C 5B");
    lines.insert(lines.end(), xor_screen.begin(), xor_screen.end());
    write_file("bus.log", log_of(lines));
    const run_result many = run({"decode", "--commands", "bus.log", "-o", "panel.png"});
    EXPECT_EQ(many.status, 0);
    const std::string last = head + "5 weitere Hinweise nicht gezeigt\n";
    ASSERT_GT(many.err.size(), last.size());
    EXPECT_EQ(many.err.substr(many.err.size() - last.size()), last);
    EXPECT_EQ(std::count(many.err.begin(), many.err.end(), '\n'), 101);
}

// The controller's lines are whole bytes: a panel of 12 x 1 pixels on the
// 16 x 2 lines of xor_screen shows the first 12 pixels of the first line.
TEST_F(s1dpack, cuts_the_lines_of_a_log_to_the_panel)
{
    write_file("bus.log", log_of(xor_screen));
    const run_result result = run({"decode", "--commands", "bus.log", "-o", "panel.png", "--panel", "12x1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const png_pixels shown = pixels_of(file_bytes("panel.png"));
    EXPECT_EQ(shown.width, 12);
    EXPECT_EQ(shown.height, 1);
    EXPECT_EQ(shown.gray, grays_of({"333300003333"}, 85, 1));
}

// A 16 x 8 panel at one bit over 16 lines of memory (C/R 1, TC/R 5, L/F
// 7, AP 2), line n holding one dot at x = n; SCROLL sets SAD1 (8 lines).
std::vector<std::string> scroll_to(unsigned sad1)
{
    const char* digits = "0123456789ABCDEF";
    return {"C 44", std::string("D ") + digits[sad1 >> 4 & 15] + digits[sad1 & 15],
            "D 00", "D 08",
            "D 00", "D 00",
            "D 08", "D 00",
            "D 00", "D 00",
            "D 00"};
}

std::vector<std::string> diagonal_log()
{
    std::vector<std::string> log = {"C 40", "D 30", "D 87", "D 07", "D 01", "D 05", "D 07", "D 02", "D 00"};
    const std::vector<std::string> start = scroll_to(0);
    log.insert(log.end(), start.begin(), start.end());
    log.insert(log.end(), {"C 5B", "D 0C", "C 4C", "C 46", "D 00", "D 00", "C 42"});
    // Line n: 80h >> n in its first byte (n < 8), else in its second.
    const char* bytes[] = {"D 80", "D 40", "D 20", "D 10", "D 08", "D 04", "D 02", "D 01"};
    for (unsigned n = 0; n < 16; ++n) {
        log.push_back(n < 8 ? bytes[n] : "D 00");
        log.push_back(n < 8 ? "D 00" : bytes[n - 8]);
    }
    log.insert(log.end(), {"C 59", "D 04"});  // DISP ON, SAD1 on
    return log;
}

TEST_F(s1dpack, writes_a_frame_after_each_run_of_scrolling_and_the_end_state)
{
    // SAD1 = 2, a wait; SAD1 = 4, HDOT SCR 0, SAD1 = 6, CSRDIR; SAD1 = 8.
    std::vector<std::string> log = diagonal_log();
    for (const unsigned sad : {2u, 4u, 6u, 8u}) {
        const std::vector<std::string> scroll = scroll_to(sad);
        log.insert(log.end(), scroll.begin(), scroll.end());
        if (sad == 2) log.push_back("W 100");
        if (sad == 4) log.insert(log.end(), {"C 5A", "D 00"});
        if (sad == 6) log.push_back("C 4C");
    }
    write_file("bus.log", log_of(log));
    std::filesystem::create_directory("frames");
    const run_result result =
        run({"decode", "--commands", "bus.log", "-o", "panel.png", "--frames", "frames"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Levels: a dot 0 (black), no dot 3 (white). SAD1 = 2 shows lines 1..8,
    // SAD1 = 6 lines 3..10, SAD1 = 8 lines 4..11.
    const std::vector<std::vector<std::string>> frames = {
        {"3033333333333333", "3303333333333333", "3330333333333333", "3333033333333333", "3333303333333333",
         "3333330333333333", "3333333033333333", "3333333303333333"},
        {"3330333333333333", "3333033333333333", "3333303333333333", "3333330333333333", "3333333033333333",
         "3333333303333333", "3333333330333333", "3333333333033333"},
        {"3333033333333333", "3333303333333333", "3333330333333333", "3333333033333333", "3333333303333333",
         "3333333330333333", "3333333333033333", "3333333333303333"},
    };
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const png_pixels shown =
            pixels_of(file_bytes(in_dir("frames", "frame-000" + std::to_string(k + 1) + ".png")));
        EXPECT_EQ(shown.width, 16);
        EXPECT_EQ(shown.height, 8);
        EXPECT_EQ(shown.gray, grays_of(frames[k], 85, 1));
    }
    EXPECT_FALSE(std::filesystem::exists(in_dir("frames", "frame-0004.png")));
    EXPECT_EQ(file_bytes("panel.png"), file_bytes(in_dir("frames", "frame-0003.png")));
}

TEST_F(s1dpack, refuses_commands_with_an_input_or_the_options_of_an_output)
{
    write_file("bus.log", log_of(xor_screen));
    struct usage_case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<usage_case> cases = {
        {{"--commands", "bus.log", "-o", "p.png", "logo.c"},
         "--commands nimmt keine weitere Eingabe: logo.c"},
        {{"--commands", "bus.log", "-o", "p.png", "--width", "16", "--height", "2"},
         "--commands geht nicht mit --width"},
        {{"--commands", "bus.log", "-o", "p.png", "--bpp", "1"}, "--commands geht nicht mit --bpp"},
        {{"--commands", "bus.log", "-o", "p.png", "--no-invert"}, "--commands geht nicht mit --no-invert"},
        {{"--commands", "bus.log", "-o", "p.png", "--compress", "lz"},
         "--commands geht nicht mit --compress"},
        {{"--commands", "bus.log"}, "decode braucht -o/--output OUT.png"},
        {{"--commands", "bus.log", "-o", "p.png", "--vram", "0"},
         "ungueltige Speichergroesse (Bytes, 1 bis 65536): 0"},
        {{"--commands", "bus.log", "-o", "p.png", "--vram", "65537"},
         "ungueltige Speichergroesse (Bytes, 1 bis 65536): 65537"},
        {{"--commands", "bus.log", "-o", "p.png", "--preview-scale", "17"},
         "ungueltige Vergroesserung (1 bis 16): 17"},
        {{"-o", "p.png", "--vram", "65536", "bus.log"}, "--vram geht nur mit --commands oder --capture"},
        {{"-o", "p.png", "--panel", "16x2", "bus.log"}, "--panel geht nur mit --commands oder --capture"},
        {{"-o", "p.png", "--strict", "bus.log"}, "--strict geht nur mit --commands oder --capture"},
        // A bin file of a size given is no animation.
        {{"-o", "p.png", "--frames", "frames", "--width", "2", "--height", "2", "bus.log"},
         "--frames geht nur mit --commands, --capture oder einer Animation (NAME.anim, C-Paar von anim)"},
        {{"--commands", "bus.log", "-o", "p.png", "--frames", "nowhere"},
         "--frames muss ein vorhandenes Verzeichnis sein: nowhere"},
        {{"--commands", "bus.log", "-o", "p.png", "--panel", "0x2"},
         "ungueltige Panelgroesse (WxH, je mindestens 1): 0x2"},
    };
    for (const usage_case& c : cases) {
        std::vector<std::string> args = {"decode"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const run_result refused = run(args);
        EXPECT_EQ(refused.status, 2) << c.message;
        EXPECT_EQ(refused.err, "s1dpack: " + c.message + "\n" + help_line("decode"));
        EXPECT_FALSE(std::filesystem::exists("p.png"));
    }
}

}  // namespace
