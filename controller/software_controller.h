#pragma once

// The controller in software: executes a log of what a firmware did on the
// bus and shows what the panel would show.
//
// The log holds one event a line: "C XX" a command byte (A0 = 1), "D XX" a
// parameter or data byte (A0 = 0), XX two hexadecimal digits; "R 0" RESET#
// driven low, "R 1" RESET# released; "W N" the firmware waited N
// milliseconds (decimal, 0..65535). A blank line is passed over; a line may
// end in CR LF, the last one in nothing. It is read line by line, so a log of
// any length takes no more memory than the display memory, one line and a
// bounded list of notes.
//
// The log is refused (bus_failure) only where the model cannot go on: a
// malformed line, an unknown command, a data byte beyond a command's count
// or before any command, an MWRITE byte at an address at or beyond the
// memory (the chip would drop it silently, which a firmware's test should
// not). What a real panel survives but a firmware should hear of is a note
// (controller_note), and the log runs on:
// - a command cut short (the next command, a reset or the log's end before
//   its last parameter) keeps the fields it fully received: a one-byte field
//   takes effect as it comes, a two-byte field (AP, SAD, SAG, the cursor) on
//   its second byte (TM03 p.3, p.14). A SYSTEM SET without any parameter,
//   as drivers send to wake the chip, changes nothing and has no note;
// - SYSTEM SET values `screen` would never write: TC/R below C/R + 2 (HFS
//   p.50) or C/R + 4 (TM03 p.23), P1 bit 4 = 0 (both documents' examples
//   set it), C/R over EFh (240 bytes a line, HFS p.50), AP over 7FFFh (HFS
//   p.51);
// - RESET# low for less than 1 ms, or the first command less than 3 ms after
//   its release (HFS Tbl 7-2 p.25; TM03 p.84 asks 200 us low), counted in the
//   "W N" lines between; bytes written while RESET# is low (ignored, as the
//   chip ignores them).
// - "R 0" puts the registers to their power-on state: P1 = 10h (HFS p.46),
//   power save on (HFS p.52), the display off, every other register 0
//   (TM03 p.14 calls them indeterminate); the memory keeps its bytes.
//
// The screen (screen_of), decisions where the documents leave a choice:
// - POWER SAVE (53h) clears the display's enable (HFS p.52), and so does
//   writing SYSTEM SET's P1 (HFS p.45), which also leaves power save (HFS
//   p.71): DISP ON must follow. A log that ends with the display off or in
//   power save shows all background, with a note;
// - the screen is (C/R + 1) bytes wide (one less with HDOT SCR, below),
//   (L/F + 1) lines high; layer 1 is
//   block 1 (SAD1) on its first SL1 + 1 lines and block 3 (SAD3) below them
//   unless OVLAY makes block 3 the third layer; layer 2 is block 2 (SAD2)
//   on its first SL2 + 1 lines and SAD4 below them (HFS p.55-58, Tbl
//   10-7). SL is read as lines - 1 (the rule of HFS p.55-58), so that a block
//   of SL = L/F (lines - 1) and one of SL = L/F + 1 (the line count, as both
//   documents' examples write it) both cover every line of an unsplit
//   screen. A lower block starts its own line (and text row) 0 at its first
//   line; it is on by its own DISP ON attribute (SAD3's, or SAD2's for
//   SAD4); a byte beyond the memory shows nothing;
// - HDOT SCR at one bit shifts the whole screen 0..7 pixels left (HFS
//   p.66): the line fetched is then one byte longer than the panel (C/R =
//   visible bytes + 1), so the screen is C/R bytes (C/R x 8 pixels) wide and
//   pixel x shows pixel x + HDOT of the line. At two and four bits the HFS
//   asks HDOT SCR = 0 (p.69): a note, not applied;
// - a text block (DM1 or DM2 = 0) is drawn in cells of FX + 1 by FY + 1
//   pixels, C/R + 1 codes a row; row k of code c from the CGRAM at SAG + 8c
//   + k (M2 = 0) or SAG + 16c + k (M2 = 1) (HFS Tbl 13-1/2 p.96): with
//   M0 = 1 every code, with M0 = 0 the 64 codes 80h-9Fh and E0h-FFh. The
//   internal ROM's glyphs are not modelled: its codes 00h-0Fh are blank
//   (HFS p.99), the others are left blank with a note naming them. M0 = 1
//   with SAG other than 0 is drawn, with a note: the HFS asks SAG = 0 then
//   (p.99);
// - displayed bytes that the log never wrote (a bitmap beside the memory
//   remembers every MWRITE) are noted by layer: how many, the first address;
//   the CGRAM's glyph bytes of the codes shown too.
// Refused (screen_error): no SYSTEM SET (since the last reset), GRAYSCALE 3, two-panel drive,
// text at two or four bits, more than one layer at two or four bits.

#include "controller/composition.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

/// The registers the commands set, as the bytes they were given.
struct controller_registers {
    bool system_set = false;  // a SYSTEM SET's P1 was received
    std::uint8_t p1 = 0x10, p2 = 0, fy = 0, cr = 0, tcr = 0, lf = 0;
    std::uint16_t ap = 0;
    std::array<std::uint16_t, 4> sad{};  // SAD1..SAD4
    std::uint8_t sl1 = 0, sl2 = 0;
    std::uint8_t crx = 0, cry = 0;  // CSRFORM's two parameters
    std::uint16_t cgram = 0;        // SAG
    std::uint8_t hdot = 0;
    std::uint8_t overlay = 0;
    std::uint8_t grayscale = 0;
    bool power_save = true;  // on at reset (HFS p.52)
    bool display_on = false;
    std::uint8_t display_flags = 0;      // DISP ON/OFF's parameter
    std::uint64_t display_off_line = 0;  // the line that last turned the display off; 0: never on
    std::uint64_t power_save_line = 0;   // the line that entered power save; 0: since power-on
    std::uint16_t cursor = 0;
    std::uint8_t direction = 0;  // CSRDIR's low two bits: 0 right, 1 left, 2 up, 3 down
};

enum class bus_error {
    none,
    malformed_line,
    unknown_command,
    too_many_parameters,
    data_without_command,
    write_outside,
};

struct bus_failure {
    bus_error error = bus_error::none;
    std::uint64_t line = 0;     // 1 for the first line
    std::uint8_t command = 0;   // with too_many_parameters and unknown_command
    int expected = 0;           // parameter count of the command
    unsigned received = 0;      // parameters it got
    std::uint32_t address = 0;  // with write_outside
};

/// Something the log did that a panel survives but a firmware should not
/// do, at a line of the log.
struct controller_note {
    std::uint64_t line = 0;
    std::string text;  // without "Zeile N: "
};

/// Notes kept of one log; beyond them only their number.
inline constexpr std::size_t kKeptNotes = 100;

/// RESET# and the waits of the log, for the notes on the reset's timing.
struct reset_timing {
    bool low = false;               // RESET# is low
    bool ignored_noted = false;     // a byte while low was noted
    bool awaiting_first = false;    // released, no command since
    std::uint64_t low_ms = 0;       // waited since RESET# went low
    std::uint64_t released_ms = 0;  // waited since its release
};

struct software_controller {
    controller_registers registers;
    std::vector<std::uint8_t> memory;
    std::vector<bool> written;  // beside memory: the bytes an MWRITE wrote
    // The command under way and its parameters so far.
    bool have_command = false;
    std::uint8_t command = 0;
    std::uint64_t command_line = 0;
    unsigned received = 0;
    std::array<std::uint8_t, 10> parameters{};
    std::uint64_t line = 0;  // lines fed so far
    reset_timing reset;
    std::vector<controller_note> notes;  // at most kKeptNotes
    std::uint64_t notes_left_out = 0;
};

/// A controller after reset with `memory_bytes` (1..65536) of zeroed memory.
software_controller make_controller(std::uint32_t memory_bytes = 32768);

/// Executes one write of the bus, counted as the next line of a log: a
/// command byte (`command`, A0 = 1) or a parameter or data byte (A0 = 0).
bus_failure write_bus(software_controller& controller, bool command, std::uint8_t byte);

/// One line of a log as read, before it is executed.
struct bus_line {
    enum class kind { blank, command, data, reset_low, reset_high, wait, malformed };
    kind what = kind::blank;
    std::uint8_t byte = 0;  // a command's or a data byte's
    std::uint16_t ms = 0;   // a wait's
};

/// What `line` (without its line end; a final CR is allowed) says.
bus_line parse_bus_line(std::string_view line);

/// Executes one line of the log, as parsed.
bus_failure feed_bus_line(software_controller& controller, const bus_line& line);

/// Executes one line of the log (without its line end; a final CR is
/// allowed).
bus_failure feed_bus_line(software_controller& controller, std::string_view line);

/// Ends the log: a command cut short is noted. Never fails.
bus_failure finish_bus_log(software_controller& controller);

/// Every line of `log`, then its end.
bus_failure run_bus_log(software_controller& controller, std::istream& log);

enum class screen_error { none, no_system_set, gray_text, gray_layers, bad_grayscale, two_panels };

struct screen_result {
    screen_error error = screen_error::none;
    screen_levels screen;
    std::vector<std::string> notes;  // what the picture leaves out, or why it shows nothing
};

/// The part of the controller's lines a panel shows, from the top left;
/// 0 for all of a side.
struct panel_window {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// What the panel shows of the controller's memory by its registers. With
/// `panel`, bytes fetched beyond it (the extra byte of a line that may be
/// dot-scrolled, at HDOT SCR 0) are not counted as shown, so a window at
/// the right edge of a virtual screen is not noted as showing unwritten
/// memory; the picture itself stays the whole line.
screen_result screen_of(const software_controller& controller, panel_window panel = {});

/// "Zeile N: text" of a failure, and of a note.
std::string bus_error_text(const bus_failure& failure);
std::string note_text(const controller_note& note);
std::string screen_error_text(screen_error error);
