#include "controller/software_controller.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct run {
    software_controller controller;
    bus_failure failure;
};

run run_log(const std::string& log, std::uint32_t memory = 32768)
{
    run result{make_controller(memory), {}};
    std::istringstream in(log);
    result.failure = run_bus_log(result.controller, in);
    return result;
}

// A 16 x 2 screen at one bit, written by hand: two bytes a line (C/R 1,
// TC/R 5, L/F 1, AP 2), layer 1 at 0, layer 2 at 4, layer 3 at 8.
const std::string kSixteenByTwo =
    "C 40\nD 30\nD 87\nD 07\nD 01\nD 05\nD 01\nD 02\nD 00\n"                           // SYSTEM SET
    "C 44\nD 00\nD 00\nD 01\nD 04\nD 00\nD 01\nD 08\nD 00\nD 00\nD 00\n"               // SCROLL
    "C 4C\n"                                                                           // CSRDIR right
    "C 46\nD 00\nD 00\n"                                                               // CSRW 0
    "C 42\nD F0\nD 0F\nD 81\nD 00\nD CC\nD CC\nD 00\nD 18\nD 01\nD 00\nD 00\nD 80\n";  // MWRITE

std::string drawn(const screen_levels& screen)
{
    std::string rows;
    for (std::uint32_t i = 0; i < screen.levels.size(); ++i) {
        rows += screen.levels[i] == 0 ? '#' : '.';
        if ((i + 1) % screen.width == 0) rows += '\n';
    }
    return rows;
}

struct screen_case {
    const char* overlay_and_display;
    const char* rows;
};

TEST(software_controller, shows_the_layers_its_log_turns_on_by_the_overlay)
{
    // L1 = F0 0F / 81 00, L2 = CC CC / 00 18, L3 = 01 00 / 00 80.
    const screen_case cases[] = {
        {"C 5B\nD 0C\nC 59\nD 04\n", "####........####\n#......#........\n"},  // L1 alone
        {"C 5B\nD 0C\nC 59\nD 14\n", "######..##..####\n#......#...##...\n"},  // L1 | L2
        {"C 5B\nD 0D\nC 59\nD 14\n", "..####..##....##\n#......#...##...\n"},  // L1 ^ L2
        {"C 5B\nD 0E\nC 59\nD 14\n", "##..........##..\n................\n"},  // L1 & L2
        {"C 5B\nD 1D\nC 59\nD 54\n", "..####.###....##\n#......##..##...\n"},  // (L1 ^ L2) | L3
        {"C 5B\nD 1E\nC 59\nD 54\n", "##.....#....##..\n........#.......\n"},  // (L1 & L2) | L3
        {"C 5B\nD 1C\nC 59\nD 50\n", "##..##.###..##..\n........#..##...\n"},  // L2 | L3, block 1 off
        {"C 5B\nD 1C\nC 58\nD 54\n", "................\n................\n"},  // DISP OFF
    };
    for (const screen_case& c : cases) {
        SCOPED_TRACE(c.overlay_and_display);
        const run result = run_log(kSixteenByTwo + c.overlay_and_display);
        ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none);
        EXPECT_EQ(screen.screen.width, 16u);
        EXPECT_EQ(screen.screen.height, 2u);
        EXPECT_EQ(drawn(screen.screen), c.rows);
    }
}

TEST(software_controller, keeps_the_registers_the_commands_set)
{
    const run result =
        run_log(kSixteenByTwo + "C 5B\nD 1D\nC 60\nD 00\nC 59\nD 54\nC 5A\nD 00\nC 5D\nD 07\nD 87\n");
    ASSERT_EQ(result.failure.error, bus_error::none);
    const controller_registers& r = result.controller.registers;
    EXPECT_TRUE(r.system_set);
    EXPECT_EQ(r.p1, 0x30);
    EXPECT_EQ(r.p2, 0x87);
    EXPECT_EQ(r.cr, 1);
    EXPECT_EQ(r.tcr, 5);
    EXPECT_EQ(r.lf, 1);
    EXPECT_EQ(r.ap, 2);
    EXPECT_EQ(r.sad[0], 0);
    EXPECT_EQ(r.sad[1], 4);
    EXPECT_EQ(r.sad[2], 8);
    EXPECT_EQ(r.sl1, 1);
    EXPECT_EQ(r.overlay, 0x1D);
    EXPECT_TRUE(r.display_on);
    EXPECT_EQ(r.display_flags, 0x54);
    EXPECT_EQ(r.crx, 7);
    EXPECT_EQ(r.cry, 0x87);
    EXPECT_EQ(r.cursor, 12);  // after the twelve bytes of MWRITE
    EXPECT_EQ(result.controller.memory[11], 0x80);
}

TEST(software_controller, moves_the_cursor_by_the_direction_and_wraps_in_16_bits)
{
    // AP 5: down steps +5, up -5, left -1.
    const std::string ap5 = "C 40\nD 30\nD 87\nD 07\nD 04\nD 08\nD 00\nD 05\nD 00\n";
    const run down = run_log(ap5 + "C 4F\nC 46\nD 01\nD 00\nC 42\nD 11\nD 22\nD 33\n");
    ASSERT_EQ(down.failure.error, bus_error::none);
    EXPECT_EQ(down.controller.memory[1], 0x11);
    EXPECT_EQ(down.controller.memory[6], 0x22);
    EXPECT_EQ(down.controller.memory[11], 0x33);
    EXPECT_EQ(down.controller.registers.cursor, 16);
    const run left = run_log(ap5 + "C 4D\nC 46\nD 02\nD 00\nC 42\nD 11\nD 22\nD 33\n");
    ASSERT_EQ(left.failure.error, bus_error::none);
    EXPECT_EQ(left.controller.memory[0], 0x33);
    EXPECT_EQ(left.controller.memory[2], 0x11);
    EXPECT_EQ(left.controller.registers.cursor, 0xFFFF);
    // Up from 3: 3, then 65534, beyond the 32 KiB.
    const run up = run_log(ap5 + "C 4E\nC 46\nD 03\nD 00\nC 42\nD 11\nD 22\n");
    EXPECT_EQ(up.failure.error, bus_error::write_outside);
    EXPECT_EQ(bus_error_text(up.failure),
              "Zeile 16: Schreiben ausserhalb des Anzeigespeichers (Adresse 65534)");
    EXPECT_EQ(up.controller.memory[3], 0x11);
}

struct refusal_case {
    const char* name;
    std::string log;
    const char* text;
};

TEST(software_controller, refuses_a_log_with_the_line_of_its_fault)
{
    const refusal_case cases[] = {
        {"too few for SYSTEM SET", "C 40\nD 30\nC 44\n",
         "Zeile 1: zu wenige Parameter fuer Befehl 0x40 (erwartet 8, erhalten 1)"},
        {"too many for OVLAY", "C 4C\nC 5B\nD 0C\nD 00\n",
         "Zeile 4: zu viele Parameter fuer Befehl 0x5B (erwartet 1, erhalten 2)"},
        {"data after CSRDIR", "C 4C\nD 00\n",
         "Zeile 2: zu viele Parameter fuer Befehl 0x4C (erwartet 0, erhalten 1)"},
        {"the log ends inside CSRW", "C 4C\nC 46\nD 00",
         "Zeile 2: zu wenige Parameter fuer Befehl 0x46 (erwartet 2, erhalten 1)"},
        {"unknown command", "C 4C\nC 41\n", "Zeile 2: unbekannter Befehl 0x41"},
        {"command 0", "C 00\n", "Zeile 1: unbekannter Befehl 0x00"},
        {"data first", "D 00\nC 4C\n", "Zeile 1: Datenbyte vor dem ersten Befehl"},
        {"a letter beyond hexadecimal", "C 4C\nD 4G\n", "Zeile 2: Zeile ist weder \"C XX\" noch \"D XX\""},
        {"one digit", "C 4C\nD 4\n", "Zeile 2: Zeile ist weder \"C XX\" noch \"D XX\""},
        {"three digits", "C 4C\nD 400\n", "Zeile 2: Zeile ist weder \"C XX\" noch \"D XX\""},
        {"lower-case kind", "c 4C\n", "Zeile 1: Zeile ist weder \"C XX\" noch \"D XX\""},
        {"no space", "C4C \n", "Zeile 1: Zeile ist weder \"C XX\" noch \"D XX\""},
        {"an empty line", "C 4C\n\nC 4C\n", "Zeile 2: Zeile ist weder \"C XX\" noch \"D XX\""},
        {"write beyond a 16-byte memory", "C 46\nD 0F\nD 00\nC 42\nD 01\nD 02\n",
         "Zeile 6: Schreiben ausserhalb des Anzeigespeichers (Adresse 16)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run result = run_log(c.log, 16);
        EXPECT_EQ(bus_error_text(result.failure), c.text);
    }
    // Lower-case digits and CR LF line ends are fine.
    const run crlf = run_log("C 46\r\nD 0a\r\nD 00\r\nC 42\r\nD ff\r\n", 16);
    EXPECT_EQ(crlf.failure.error, bus_error::none);
    EXPECT_EQ(crlf.controller.memory[10], 0xFF);
}

TEST(software_controller, refuses_a_screen_it_does_not_model)
{
    EXPECT_EQ(screen_error_text(screen_of(run_log("C 59\nD 04\n").controller).error),
              "kein SYSTEM SET gesendet");
    const std::string set = kSixteenByTwo;
    // Block 1 as text (DM1 = 0) beside the ROM (M0 = 0) is shown: its codes
    // 00h are the ROM's blank.
    EXPECT_EQ(screen_of(run_log(set + "C 5B\nD 08\nC 59\nD 04\n").controller).error, screen_error::none);
    // Two layers on at two bits a pixel.
    EXPECT_EQ(screen_of(run_log(set + "C 60\nD 01\nC 5B\nD 0C\nC 59\nD 14\n").controller).error,
              screen_error::gray_layers);
    EXPECT_EQ(screen_of(run_log(set + "C 60\nD 03\nC 59\nD 04\n").controller).error,
              screen_error::bad_grayscale);
    EXPECT_EQ(screen_of(run_log(set + "C 5A\nD 03\nC 5B\nD 0C\nC 59\nD 04\n").controller).error,
              screen_error::dot_scroll);
    // SYSTEM SET again with W/S = 1.
    EXPECT_EQ(
        screen_error_text(
            screen_of(run_log(set + "C 40\nD 38\nD 87\nD 07\nD 01\nD 05\nD 01\nD 02\nD 00\n").controller)
                .error),
        "Ansteuerung zweier Panels (W/S = 1) wird nicht nachgebildet");
}

TEST(software_controller, shows_nothing_below_a_block_nor_beyond_the_memory)
{
    // 8 x 3 at one bit, AP 1: block 1 of SL1 + 1 = 2 lines at 0, block 2 of
    // 3 lines at 14 in a 16-byte memory, so its third line lies beyond it.
    const std::string log =
        "C 40\nD 30\nD 87\nD 07\nD 00\nD 04\nD 02\nD 01\nD 00\n"
        "C 44\nD 00\nD 00\nD 01\nD 0E\nD 00\nD 02\nD 00\nD 00\nD 00\nD 00\n"
        "C 5B\nD 0C\nC 59\nD 14\n"
        "C 46\nD 00\nD 00\nC 42\nD 80\nD 40\nD 20\n"
        "C 46\nD 0E\nD 00\nC 42\nD 01\nD 02\n";
    const run result = run_log(log, 16);
    ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
    const screen_result screen = screen_of(result.controller);
    ASSERT_EQ(screen.error, screen_error::none);
    EXPECT_EQ(drawn(screen.screen), "#......#\n.#....#.\n........\n");
}

TEST(software_controller, shows_four_bits_a_pixel_from_the_layer_that_is_on)
{
    // 4 x 1 at four bits: C/R 1 (two bytes), AP 2; layer 2 at 0x10, alone on.
    const std::string log =
        "C 40\nD 30\nD 87\nD 07\nD 01\nD 05\nD 00\nD 02\nD 00\n"
        "C 44\nD 00\nD 00\nD 00\nD 10\nD 00\nD 00\nD 00\nD 00\nD 00\nD 00\n"
        "C 60\nD 02\nC 5B\nD 0C\nC 59\nD 10\n"
        "C 46\nD 10\nD 00\nC 42\nD F0\nD 18\n";
    const run result = run_log(log);
    ASSERT_EQ(result.failure.error, bus_error::none);
    const screen_result screen = screen_of(result.controller);
    ASSERT_EQ(screen.error, screen_error::none);
    EXPECT_EQ(screen.screen.level_count, 16u);
    EXPECT_EQ(screen.screen.levels, (std::vector<std::uint16_t>{0, 15, 14, 7}));
}

// "D XX" lines of `bytes`.
std::string data_lines(const std::vector<std::uint8_t>& bytes)
{
    std::string lines;
    const char* digits = "0123456789ABCDEF";
    for (const std::uint8_t byte : bytes)
        lines += std::string("D ") + digits[byte >> 4] + digits[byte & 15] + "\n";
    return lines;
}

struct text_case {
    const char* name;
    std::uint8_t p1, p2, fy, lines;       // SYSTEM SET P1, P2 (FX), FY, and the lines of the screen
    std::vector<std::uint8_t> generator;  // MWRITE at SAG 0x10
    std::vector<std::string> rows;
};

// A 16-pixel screen whose block 1 is text (OVLAY DM1 = 0, DM2 = 1): its
// first text row holds code 1 and code 0, so the left cell shows glyph 1.
// Glyph 0 is a square at the top left, glyph 1 four pixels on the right
// half of its lower rows.
TEST(software_controller, draws_text_from_the_cgram_at_sag)
{
    const std::string box = "........####....", bar = "....####........", edge = "........#..#....",
                      none = "................";
    const text_case cases[] = {
        // M0 = 1, M2 = 0: code c at SAG + 8 c.
        {"8 x 8",
         0x31,
         0x87,
         7,
         8,
         {0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0x0F, 0x0F, 0x0F},
         {box, edge, edge, box, bar, bar, bar, bar}},
        // M2 = 1, FY = 15: code c at SAG + 16 c; glyph 0 in its rows 8..11,
        // glyph 1 in rows 0 and 15.
        {"8 x 16",
         0x35,
         0x87,
         15,
         16,
         {0,    0, 0, 0, 0, 0, 0, 0, 0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0,
          0x0F, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0x0F},
         {bar, none, none, none, none, none, none, none, box, edge, edge, box, none, none, none, bar}},
        // FY = 9 with M2 = 0: cells 10 high from glyphs of 8 bytes, rows 8
        // and 9 blank.
        {"8 x 8 spaced to 10 lines",
         0x31,
         0x87,
         9,
         10,
         {0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0x0F, 0x0F, 0x0F},
         {box, edge, edge, box, bar, bar, bar, bar, none, none}},
        // FX = 5: cells 6 wide show bits 7..2 of each glyph row, and the
        // two characters end at pixel 12.
        {"cells 6 wide",
         0x31,
         0x85,
         7,
         8,
         {0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0x0F, 0x0F, 0x0F},
         {"......####......", "......#..#......", "......#..#......", "......####......", "....##..........",
          "....##..........", "....##..........", "....##.........."}},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        // C/R 1 (two characters a line), TC/R 5, AP 2; SAD1 0, SAG 0x10.
        const std::string log =
            "C 40\n" +
            data_lines({c.p1, c.p2, c.fy, 0x01, 0x05, static_cast<std::uint8_t>(c.lines - 1), 0x02, 0x00}) +
            "C 44\n" + data_lines({0, 0, static_cast<std::uint8_t>(c.lines - 1), 0, 0, 0, 0, 0, 0, 0}) +
            "C 5C\nD 10\nD 00\nC 5B\nD 08\nC 59\nD 04\nC 4C\n"
            "C 46\nD 00\nD 00\nC 42\nD 01\nD 00\n"
            "C 46\nD 10\nD 00\nC 42\n" +
            data_lines(c.generator);
        const run result = run_log(log);
        ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
        EXPECT_EQ(result.controller.registers.cgram, 0x10);
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none) << screen_error_text(screen.error);
        std::string expected;
        for (const std::string& row : c.rows) expected += row + "\n";
        EXPECT_EQ(drawn(screen.screen), expected);
    }
    // Beside the ROM (M0 = 0) only codes 80h..9Fh and E0h..FFh come from the
    // CGRAM, code 80h's glyph at SAG + 400h: with SAG 0 the square at 400h
    // shows for code 80h, code 00h (the ROM's blank) and 20h (a ROM letter,
    // not modelled) show nothing. Two characters a line, AP 2, 8 lines.
    const std::string mixed =
        "C 40\nD 30\nD 87\nD 07\nD 01\nD 05\nD 07\nD 02\nD 00\n"
        "C 44\nD 00\nD 00\nD 08\nD 00\nD 00\nD 08\nD 00\nD 00\nD 00\nD 00\n"
        "C 5C\nD 00\nD 00\nC 5B\nD 08\nC 59\nD 04\nC 4C\n"
        "C 46\nD 00\nD 00\nC 42\nD 20\nD 80\n"
        "C 46\nD 00\nD 04\nC 42\nD F0\nD 90\nD 90\nD F0\n";
    const screen_result beside_rom = screen_of(run_log(mixed).controller);
    ASSERT_EQ(beside_rom.error, screen_error::none);
    EXPECT_EQ(drawn(beside_rom.screen),
              "........####....\n........#..#....\n........#..#....\n........####....\n"
              "................\n................\n................\n................\n");
    // Text at two bits is not modelled.
    const std::string text_on = "C 5C\nD 10\nD 00\nC 5B\nD 08\nC 59\nD 04\n";
    const std::string external = "C 40\nD 31\nD 87\nD 07\nD 01\nD 05\nD 01\nD 02\nD 00\n";
    EXPECT_EQ(screen_error_text(screen_of(run_log(external + "C 60\nD 01\n" + text_on).controller).error),
              "Textebene bei 2 und 4 Bit je Pixel wird nicht nachgebildet");
}

}  // namespace
