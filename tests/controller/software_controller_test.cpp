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
    std::string text;
};

const std::string malformed = "Zeile ist keine von \"C XX\", \"D XX\", \"R 0\", \"R 1\", \"W N\"";

TEST(software_controller, refuses_a_log_with_the_line_of_its_fault)
{
    const refusal_case cases[] = {
        {"too many for OVLAY", "C 4C\nC 5B\nD 0C\nD 00\n",
         "Zeile 4: zu viele Parameter fuer Befehl 0x5B (erwartet 1, erhalten 2)"},
        {"data after CSRDIR", "C 4C\nD 00\n",
         "Zeile 2: zu viele Parameter fuer Befehl 0x4C (erwartet 0, erhalten 1)"},
        {"unknown command", "C 4C\nC 41\n", "Zeile 2: unbekannter Befehl 0x41"},
        {"command 0", "C 00\n", "Zeile 1: unbekannter Befehl 0x00"},
        {"data first", "D 00\nC 4C\n", "Zeile 1: Datenbyte vor dem ersten Befehl"},
        {"a letter beyond hexadecimal", "C 4C\nD 4G\n", "Zeile 2: " + malformed},
        {"one digit", "C 4C\nD 4\n", "Zeile 2: " + malformed},
        {"three digits", "C 4C\nD 400\n", "Zeile 2: " + malformed},
        {"lower-case kind", "c 4C\n", "Zeile 1: " + malformed},
        {"no space", "C4C \n", "Zeile 1: " + malformed},
        {"a wait beyond 16 bits", "C 4C\nW 65536\n", "Zeile 2: " + malformed},
        {"a negative wait", "W -1\n", "Zeile 1: " + malformed},
        {"a wait without its time", "W \n", "Zeile 1: " + malformed},
        {"a reset level of 2", "R 2\n", "Zeile 1: " + malformed},
        {"a reset level with a space more", "R 0 \n", "Zeile 1: " + malformed},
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
    // Two layers on at two bits a pixel.
    EXPECT_EQ(screen_of(run_log(set + "C 60\nD 01\nC 5B\nD 0C\nC 59\nD 14\n").controller).error,
              screen_error::gray_layers);
    EXPECT_EQ(screen_of(run_log(set + "C 60\nD 03\nC 59\nD 04\n").controller).error,
              screen_error::bad_grayscale);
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
        // Drawn, but the HFS has the CGRAM of M0 = 1 at 0 (p.99).
        EXPECT_EQ(screen.notes,
                  std::vector<std::string>{
                      "Text mit M0 = 1 aus dem CGRAM an SAG = 0x10: das HFS verlangt dann SAG = 0 (S. 99)"});
    }
    // Text at two bits is not modelled.
    const std::string text_on = "C 5C\nD 10\nD 00\nC 5B\nD 08\nC 59\nD 04\n";
    const std::string external = "C 40\nD 31\nD 87\nD 07\nD 01\nD 05\nD 01\nD 02\nD 00\n";
    EXPECT_EQ(screen_error_text(screen_of(run_log(external + "C 60\nD 01\n" + text_on).controller).error),
              "Textebene bei 2 und 4 Bit je Pixel wird nicht nachgebildet");
}

// The notes of a run, "Zeile N: text" each.
std::vector<std::string> notes_of(const software_controller& controller)
{
    std::vector<std::string> texts;
    for (const controller_note& note : controller.notes) texts.push_back(note_text(note));
    return texts;
}

using texts = std::vector<std::string>;

TEST(software_controller, keeps_the_fields_a_command_cut_short_fully_received)
{
    // SYSTEM SET of kSixteenByTwo (C/R 1, TC/R 5, L/F 1, AP 2) first; then
    // the command cut short, then CSRDIR so that it ends.
    const std::string set = "C 40\nD 30\nD 87\nD 07\nD 01\nD 05\nD 01\nD 02\nD 00\n";
    struct cut_case {
        const char* name;
        std::string log;
        texts notes;
        std::uint8_t cr, lf;
        std::uint16_t ap, sad1, sad2, cursor;
        std::uint8_t sl1;
    };
    const std::string cut = "; es gelten die vollstaendig gesendeten Felder";
    const cut_case cases[] = {
        // A SYSTEM SET without parameters, as drivers send to wake the chip.
        {"a bare SYSTEM SET", "C 40\n" + set, {}, 1, 1, 2, 0, 0, 0, 0},
        // C/R 3 and L/F 7 latch; AP's low byte 04 alone does not (line 10).
        {"SYSTEM SET without AP high",
         set + "C 40\nD 30\nD 87\nD 07\nD 03\nD 07\nD 07\nD 04\nC 4C\n",
         {"Zeile 10: zu wenige Parameter fuer Befehl 0x40 (erwartet 8, erhalten 7)" + cut},
         3,
         7,
         2,
         0,
         0,
         0,
         0},
        // SAD1 = 0x0120 and SL1 = 5 latch; SAD2's low byte 0x40 does not.
        {"SCROLL after four parameters",
         set + "C 44\nD 20\nD 01\nD 05\nD 40\nC 4C\n",
         {"Zeile 10: zu wenige Parameter fuer Befehl 0x44 (erwartet 10, erhalten 4)" + cut},
         1,
         1,
         2,
         0x0120,
         0,
         0,
         5},
        // The cursor's low byte alone, at the log's end (line 13).
        {"CSRW at the end",
         set + "C 46\nD 03\nD 00\nC 46\nD 07",
         {"Zeile 13: zu wenige Parameter fuer Befehl 0x46 (erwartet 2, erhalten 1)" + cut},
         1,
         1,
         2,
         0,
         0,
         3,
         0},
        // OVLAY followed at once by another command; and a reset ending a
        // SCROLL after SAD1 (R 0 puts the registers to their power-on state).
        {"OVLAY without its parameter",
         set + "C 5B\nC 4C\n",
         {"Zeile 10: zu wenige Parameter fuer Befehl 0x5B (erwartet 1, erhalten 0)" + cut},
         1,
         1,
         2,
         0,
         0,
         0,
         0},
        {"a reset inside SCROLL",
         set + "C 44\nD 20\nD 01\nR 0\n",
         {"Zeile 10: zu wenige Parameter fuer Befehl 0x44 (erwartet 10, erhalten 2)" + cut},
         0,
         0,
         0,
         0,
         0,
         0,
         0},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run result = run_log(c.log);
        ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
        EXPECT_EQ(notes_of(result.controller), c.notes);
        const controller_registers& r = result.controller.registers;
        EXPECT_EQ(r.cr, c.cr);
        EXPECT_EQ(r.lf, c.lf);
        EXPECT_EQ(r.ap, c.ap);
        EXPECT_EQ(r.sad[0], c.sad1);
        EXPECT_EQ(r.sad[1], c.sad2);
        EXPECT_EQ(r.cursor, c.cursor);
        EXPECT_EQ(r.sl1, c.sl1);
    }
}

TEST(software_controller, notes_system_set_values_the_documents_do_not_allow)
{
    // SYSTEM SET lines 1..9: P1 on line 2, C/R (P4) on 5, TC/R (P5) on 6,
    // AP high (P8) on 9. C/R 1 throughout but in the C/R case.
    struct value_case {
        const char* name;
        std::uint8_t p1, cr, tcr, ap_high;
        texts notes;
    };
    const char* tm03 = " (TM03 S. 23; das HFS verlangt C/R + 2, S. 50)";
    const char* both = " (HFS S. 50) und C/R + 4 (TM03 S. 23)";
    const value_case cases[] = {
        {"TC/R = C/R + 4", 0x30, 0x01, 0x05, 0x00, {}},
        // C/R + 4 = 1 + 4 = 5; C/R + 2 = 3.
        {"TC/R = C/R + 3",
         0x30,
         0x01,
         0x04,
         0x00,
         {std::string("Zeile 6: SYSTEM SET: TC/R = 0x04 kleiner als C/R + 4 = 0x05") + tm03}},
        {"TC/R = C/R + 2",
         0x30,
         0x01,
         0x03,
         0x00,
         {std::string("Zeile 6: SYSTEM SET: TC/R = 0x03 kleiner als C/R + 4 = 0x05") + tm03}},
        {"TC/R = C/R + 1",
         0x30,
         0x01,
         0x02,
         0x00,
         {std::string("Zeile 6: SYSTEM SET: TC/R = 0x02 kleiner als C/R + 2 = 0x03") + both}},
        {"TC/R = 0",
         0x30,
         0x01,
         0x00,
         0x00,
         {std::string("Zeile 6: SYSTEM SET: TC/R = 0x00 kleiner als C/R + 2 = 0x03") + both}},
        // 0x30 without bit 4 (0x10) is 0x20.
        {"P1 bit 4 clear",
         0x20,
         0x01,
         0x05,
         0x00,
         {"Zeile 2: SYSTEM SET: P1 Bit 4 = 0, die Beispiele von HFS und TM03 setzen es auf 1"}},
        // C/R F0h: 241 bytes a line; TC/R FFh is at least F0h + 4 = F4h.
        {"C/R over EFh",
         0x30,
         0xF0,
         0xFF,
         0x00,
         {"Zeile 5: SYSTEM SET: C/R = 0xF0, mehr als 240 Bytes je Zeile (hoechstens 0xEF, HFS S. 50)"}},
        // AP = 0x80 x 256 + 0x02 = 0x8002.
        {"AP over 7FFFh",
         0x30,
         0x01,
         0x05,
         0x80,
         {"Zeile 9: SYSTEM SET: AP = 0x8002, mehr als 0x7FFF (HFS S. 51)"}},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run result =
            run_log("C 40\n" + data_lines({c.p1, 0x87, 0x07, c.cr, c.tcr, 0x01, 0x02, c.ap_high}));
        ASSERT_EQ(result.failure.error, bus_error::none);
        EXPECT_EQ(notes_of(result.controller), c.notes);
    }
}

TEST(software_controller, times_the_reset_by_the_waits_of_the_log)
{
    struct reset_case {
        const char* name;
        std::string log;
        texts notes;
    };
    const char* wait_tail = " ms nach dem Loslassen von RESET# (mindestens 3 ms, HFS Tbl. 7-2 S. 25)";
    const reset_case cases[] = {
        {"1 ms low, 3 ms after", "R 0\nW 1\nR 1\nW 3\n" + kSixteenByTwo, {}},
        {"the waits add up", "R 0\nW 0\nW 1\nR 1\nW 1\nW 2\n" + kSixteenByTwo, {}},
        {"no wait while low",
         "R 0\nR 1\nW 3\n" + kSixteenByTwo,
         {"Zeile 2: RESET# nur 0 ms low (mindestens 1 ms, HFS Tbl. 7-2 S. 25)"}},
        // The first command on line 5, 2 ms after the release.
        {"2 ms after the release",
         "R 0\nW 1\nR 1\nW 2\n" + kSixteenByTwo,
         {std::string("Zeile 5: erster Befehl 2") + wait_tail}},
        {"no wait after the release",
         "R 0\nW 5\nR 1\n" + kSixteenByTwo,
         {std::string("Zeile 4: erster Befehl 0") + wait_tail}},
        // Writes while low are ignored, noted once; SYSTEM SET's P1 and
        // C/R 0x7F never reach the registers.
        {"writes while low",
         "R 0\nC 40\nD 30\nW 1\nR 1\nW 3\n" + kSixteenByTwo,
         {"Zeile 2: Bytes bei RESET# low ignoriert der Controller (auch die folgenden bis RESET# high)"}},
        // Blank lines, a CR alone and a final blank line are passed over.
        {"blank lines", "\n\r\n" + kSixteenByTwo + "\n\n", {}},
    };
    for (const reset_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run result = run_log(c.log);
        ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
        EXPECT_EQ(notes_of(result.controller), c.notes);
        EXPECT_EQ(result.controller.registers.cr, 1);
        EXPECT_EQ(result.controller.memory[11], 0x80);
    }
    // A reset after the screen: the registers at power-on, the memory kept.
    const run reset = run_log(kSixteenByTwo + "C 59\nD 04\nR 0\nW 1\nR 1\n");
    const controller_registers& r = reset.controller.registers;
    EXPECT_TRUE(r.power_save);
    EXPECT_FALSE(r.display_on);
    EXPECT_FALSE(r.system_set);
    EXPECT_EQ(r.p1, 0x10);
    EXPECT_EQ(r.cr, 0);
    EXPECT_EQ(r.ap, 0);
    EXPECT_EQ(reset.controller.memory[0], 0xF0);
    EXPECT_EQ(screen_of(reset.controller).error, screen_error::no_system_set);
}

TEST(software_controller, shows_background_while_the_display_is_off_or_in_power_save)
{
    // kSixteenByTwo is lines 1..37; OVLAY 38-39, then the commands below
    // from line 40 on.
    struct dark_case {
        const char* name;
        std::string tail;
        texts notes;
    };
    const char* shown = "####........####\n#......#........\n";  // L1 alone
    const char* dark = "................\n................\n";
    const char* background = "): das Bild zeigt nur Hintergrund";
    const std::string set = "C 40\nD 30\nD 87\nD 07\nD 01\nD 05\nD 01\nD 02\nD 00\n";
    const dark_case cases[] = {
        {"never on", "", {std::string("die Anzeige ist am Ende aus (kein DISP ON") + background}},
        {"DISP OFF",
         "C 59\nD 04\nC 58\nD 04\n",
         {std::string("die Anzeige ist am Ende aus (seit Zeile 42") + background}},
        {"POWER SAVE",
         "C 59\nD 04\nC 53\n",
         {std::string("der Controller ist am Ende im Energiesparmodus (POWER SAVE in Zeile 42") +
          background}},
        // P1 blanks the display (line 43, after DISP ON and C 40).
        {"SYSTEM SET after DISP ON",
         "C 59\nD 04\n" + set,
         {std::string("die Anzeige ist am Ende aus (seit Zeile 43") + background}},
        {"SYSTEM SET and DISP ON after POWER SAVE", "C 53\n" + set + "C 59\nD 04\n", {}},
    };
    for (const dark_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run result = run_log(kSixteenByTwo + "C 5B\nD 0C\n" + c.tail);
        ASSERT_EQ(result.failure.error, bus_error::none);
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none);
        EXPECT_EQ(screen.notes, c.notes);
        EXPECT_EQ(drawn(screen.screen), c.notes.empty() ? shown : dark);
    }
}

TEST(software_controller, shows_the_lower_blocks_below_sl1_and_sl2)
{
    // 8 x 4 at one bit (C/R 0, L/F 3, AP 1), OR of two layers, blocks 1, 2
    // and 3 on (DISP ON 0x54). Block 1 at 0: 80 40 20 10; SAD3 at 0x20:
    // F0 F0 F0 F0; block 2 at 0x10: 01 02 04 08; SAD4 at 0x30: 0F 0F 0F 0F.
    struct split_case {
        const char* name;
        std::uint8_t sl1, sl2;
        const char* rows;
    };
    const split_case cases[] = {
        // Unsplit: SL = lines - 1 = 3, the line count 4, or more. Rows
        // 80|01, 40|02, 20|04, 10|08.
        {"SL = lines - 1", 3, 3, "#......#\n.#....#.\n..#..#..\n...##...\n"},
        {"SL = the line count", 4, 4, "#......#\n.#....#.\n..#..#..\n...##...\n"},
        {"SL = FFh", 0xFF, 0xFF, "#......#\n.#....#.\n..#..#..\n...##...\n"},
        // SL1 = 1: block 1 on lines 0-1, SAD3's lines 0-1 on lines 2-3;
        // SL2 = 2: block 2 on 0-2, SAD4's line 0 on 3. 80|01, 40|02,
        // F0|04, F0|0F.
        {"SL1 = 1, SL2 = 2", 1, 2, "#......#\n.#....#.\n####.#..\n########\n"},
        // SL1 = 0: F0|02, F0|04, F0|08 below the first line.
        {"SL1 = 0", 0, 3, "#......#\n####..#.\n####.#..\n#####...\n"},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = "C 40\n" + data_lines({0x30, 0x87, 0x07, 0x00, 0x04, 0x03, 0x01, 0x00}) +
                                "C 44\n" +
                                data_lines({0x00, 0x00, c.sl1, 0x10, 0x00, c.sl2, 0x20, 0x00, 0x30, 0x00}) +
                                "C 5B\nD 0C\nC 59\nD 54\nC 4C\n" + "C 46\nD 00\nD 00\nC 42\n" +
                                data_lines({0x80, 0x40, 0x20, 0x10}) + "C 46\nD 10\nD 00\nC 42\n" +
                                data_lines({0x01, 0x02, 0x04, 0x08}) + "C 46\nD 20\nD 00\nC 42\n" +
                                data_lines({0xF0, 0xF0, 0xF0, 0xF0}) + "C 46\nD 30\nD 00\nC 42\n" +
                                data_lines({0x0F, 0x0F, 0x0F, 0x0F});
        const run result = run_log(log);
        ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none);
        EXPECT_EQ(screen.notes, texts{});
        EXPECT_EQ(drawn(screen.screen), c.rows);
    }
}

TEST(software_controller, shifts_the_screen_by_hdot_scr_at_one_bit)
{
    // A line of 16 pixels (C/R 1, AP 2), one line: 81 C3 =
    // #......# ##....##. With HDOT SCR n the panel is one byte narrower (8
    // pixels) and shows pixels n..n + 7 of the line.
    struct dot_case {
        std::uint8_t dots;
        const char* rows;
    };
    const dot_case cases[] = {
        {0, "#......###....##\n"}, {1, "......##\n"}, {3, "....###.\n"}, {7, "###....#\n"}};
    for (const dot_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dots));
        const run result =
            run_log("C 40\n" + data_lines({0x30, 0x87, 0x07, 0x01, 0x05, 0x00, 0x02, 0x00}) + "C 44\n" +
                    data_lines({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "C 5A\n" + data_lines({c.dots}) +
                    "C 5B\nD 0C\nC 59\nD 04\nC 4C\nC 46\nD 00\nD 00\nC 42\nD 81\nD C3\n");
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none);
        EXPECT_EQ(screen.notes, texts{});
        EXPECT_EQ(drawn(screen.screen), c.rows);
    }
    // At two bits (8 pixels of C/R 1) HDOT SCR 2 is noted, not applied:
    // 1B E4 = codes 0 1 2 3 3 2 1 0, levels 3 2 1 0 0 1 2 3.
    const run gray =
        run_log("C 40\n" + data_lines({0x30, 0x87, 0x07, 0x01, 0x05, 0x00, 0x02, 0x00}) + "C 44\n" +
                data_lines({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                "C 5A\nD 02\nC 60\nD 01\nC 5B\nD 0C\nC 59\nD 04\nC 4C\nC 46\nD 00\nD 00\nC 42\nD 1B\nD E4\n");
    const screen_result screen = screen_of(gray.controller);
    ASSERT_EQ(screen.error, screen_error::none);
    EXPECT_EQ(screen.screen.levels, (std::vector<std::uint16_t>{3, 2, 1, 0, 0, 1, 2, 3}));
    EXPECT_EQ(screen.notes,
              texts{"HDOT SCR = 2 bei 2 und 4 Bit je Pixel nicht angewandt (das HFS verlangt 0, S. 69)"});
}

TEST(software_controller, draws_m0_0_text_from_the_cgram_and_names_the_rom_codes)
{
    // 16 x 16 at one bit, text block 1 (OVLAY 08): C/R 1 (two cells a
    // row), FY 7, L/F 15 (two text rows), AP 2, M0 = 0 (P1 0x30), SAG
    // 0x0100. Code 80h's glyph at 0x100 + 8 x 0x80 = 0x500, E0h's at 0x100 +
    // 8 x 0xE0 = 0x800, each 8 rows.
    struct rom_case {
        const char* name;
        std::vector<std::uint8_t> codes;  // row 0 at 0, row 1 at 2
        std::vector<std::string> rows;    // the first eight lines; the lower eight in `lower`
        std::vector<std::string> lower;
        texts notes;
    };
    const std::string box = "####....", edge = "#..#....", bar = "....####", none = "........";
    const rom_case cases[] = {
        {"the CGRAM's two ranges",
         {0x80, 0xE0, 0xE0, 0x80},
         {box + bar, edge + bar, edge + bar, box + bar, none + bar, none + bar, none + bar, none + bar},
         {bar + box, bar + edge, bar + edge, bar + box, bar + none, bar + none, bar + none, bar + none},
         {}},
        // 05h blank in the ROM without a note; 41h and A0h from the ROM:
        // two cells, left blank.
        {"codes of the ROM",
         {0x41, 0x05, 0x80, 0xA0},
         {none + none, none + none, none + none, none + none, none + none, none + none, none + none,
          none + none},
         {box + none, edge + none, edge + none, box + none, none + none, none + none, none + none,
          none + none},
         {"2 Textzellen mit Codes des eingebauten Zeichen-ROM nicht gezeichnet: 0x41, 0xA0"}},
    };
    for (const rom_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log =
            "C 40\n" + data_lines({0x30, 0x87, 0x07, 0x01, 0x05, 0x0F, 0x02, 0x00}) + "C 44\n" +
            data_lines({0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0}) +
            "C 5C\nD 00\nD 01\nC 5B\nD 08\nC 59\nD 04\nC 4C\n" + "C 46\nD 00\nD 00\nC 42\n" +
            data_lines(c.codes) + "C 46\nD 00\nD 05\nC 42\n" +
            data_lines({0xF0, 0x90, 0x90, 0xF0, 0, 0, 0, 0}) + "C 46\nD 00\nD 08\nC 42\n" +
            data_lines({0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F});
        const run result = run_log(log);
        ASSERT_EQ(result.failure.error, bus_error::none) << bus_error_text(result.failure);
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none);
        std::string expected;
        for (const std::string& row : c.rows) expected += row + "\n";
        for (const std::string& row : c.lower) expected += row + "\n";
        EXPECT_EQ(drawn(screen.screen), expected);
        EXPECT_EQ(screen.notes, c.notes);
    }
}

TEST(software_controller, names_the_displayed_bytes_the_log_never_wrote)
{
    // kSixteenByTwo writes addresses 0..11: L1 at 0, L2 at 4, L3 at 8, two
    // lines of two bytes each (AP 2).
    struct unwritten_case {
        const char* name;
        std::string tail;
        texts notes;
    };
    const unwritten_case cases[] = {
        {"all written", "C 5B\nD 1C\nC 59\nD 54\n", {}},
        // SCROLL again: SAD2 = 0x20, its four bytes 32..35 never written.
        {"layer 2 elsewhere",
         "C 44\n" + data_lines({0, 0, 1, 0x20, 0, 1, 8, 0, 0, 0}) + "C 5B\nD 1C\nC 59\nD 54\n",
         {"Ebene 2: 4 angezeigte Bytes nie geschrieben (das erste an Adresse 32)"}},
        // SAD1 = 10: bytes 10, 11 written, 12 and 13 not; SAD3 = 0x7FFE in
        // a memory of 32768: 32766, 32767 and two beyond it.
        {"layers 1 and 3 in part",
         "C 44\n" + data_lines({10, 0, 1, 4, 0, 1, 0xFE, 0x7F, 0, 0}) + "C 5B\nD 1C\nC 59\nD 54\n",
         {"Ebene 1: 2 angezeigte Bytes nie geschrieben (das erste an Adresse 12)",
          "Ebene 3: 4 angezeigte Bytes nie geschrieben (das erste an Adresse 32766)"}},
        // Layer 2 is off: its bytes are not shown.
        {"a layer off",
         "C 44\n" + data_lines({0, 0, 1, 0x20, 0, 1, 8, 0, 0, 0}) + "C 5B\nD 1C\nC 59\nD 44\n",
         {}},
    };
    for (const unwritten_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run result = run_log(kSixteenByTwo + c.tail);
        ASSERT_EQ(result.failure.error, bus_error::none);
        const screen_result screen = screen_of(result.controller);
        ASSERT_EQ(screen.error, screen_error::none);
        EXPECT_EQ(screen.notes, c.notes);
    }
    // A text layer's codes and its glyphs' bytes: text block 1 of code 1 at
    // 0 (and code 0 at 1, never written); the CGRAM at 0x10 with only glyph
    // 1's first four rows written (0x18..0x1B, M0 = 1): rows 4..7 at
    // 0x1C..0x1F unwritten, and glyph 0's eight rows at 0x10..0x17.
    const run text = run_log("C 40\n" + data_lines({0x31, 0x87, 0x07, 0x01, 0x05, 0x07, 0x02, 0x00}) +
                             "C 44\n" + data_lines({0, 0, 7, 0, 0, 0, 0, 0, 0, 0}) +
                             "C 5C\nD 10\nD 00\nC 5B\nD 08\nC 59\nD 04\nC 4C\nC 46\nD 00\nD 00\nC 42\nD 01\n"
                             "C 46\nD 18\nD 00\nC 42\nD 0F\nD 0F\nD 0F\nD 0F\n");
    const screen_result screen = screen_of(text.controller);
    ASSERT_EQ(screen.error, screen_error::none);
    EXPECT_EQ(screen.notes,
              (texts{"Text mit M0 = 1 aus dem CGRAM an SAG = 0x10: das HFS verlangt dann SAG = 0 (S. 99)",
                     "Ebene 1: 1 angezeigte Bytes nie geschrieben (das erste an Adresse 1)",
                     "CGRAM: 12 angezeigte Bytes nie geschrieben (das erste an Adresse 16)"}));
}

}  // namespace
