#pragma once

// The controller in software: executes a log of what a firmware wrote over
// the bus and shows what the panel would show.
//
// The log holds one write a line: "C XX" a command byte (A0 = 1), "D XX" a
// parameter or data byte (A0 = 0), XX two hexadecimal digits; a line may end
// in CR LF. It is read line by line, so a log of any length takes no more
// memory than the display memory and one line.
//
// Decisions where the controller's manuals leave a choice for a model:
// - every command takes exactly its parameter count (commands.h); a data
//   byte beyond it, or a command that ends before its last parameter, is an
//   error, as is a data byte before any command;
// - the cursor is 16 bits and wraps at 65536 [M], but the memory ends at
//   its size: an MWRITE byte at an address at or beyond it is an error (the
//   chip would drop it silently, which a firmware's test should not);
// - the screen is (C/R + 1) bytes wide, (L/F + 1) lines high; block 1 shows
//   SL1 + 1 lines and block 2 SL2 + 1 from the top, the lines below them
//   nothing (the split screens of SAD3 / SAD4 are not modelled); a layer's
//   bytes beyond the memory show nothing;
// - a text block (DM1 or DM2 = 0) is drawn with the character generator at
//   SAG (CGRAM ADR), as commands.h describes it, in cells of FX + 1 by
//   FY + 1 pixels, then composed as a graphics layer; with M0 = 0 the codes
//   of the internal ROM show blank; text at 2 or 4 bits a pixel is refused.

#include "controller/composition.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

/// The registers the commands set, as the bytes they were given.
struct controller_registers {
    bool system_set = false;  // a SYSTEM SET was completed
    std::uint8_t p1 = 0, p2 = 0, fy = 0, cr = 0, tcr = 0, lf = 0;
    std::uint16_t ap = 0;
    std::array<std::uint16_t, 4> sad{};  // SAD1..SAD4
    std::uint8_t sl1 = 0, sl2 = 0;
    std::uint8_t crx = 0, cry = 0;  // CSRFORM's two parameters
    std::uint16_t cgram = 0;        // SAG
    std::uint8_t hdot = 0;
    std::uint8_t overlay = 0;
    std::uint8_t grayscale = 0;
    bool display_on = false;
    std::uint8_t display_flags = 0;  // DISP ON/OFF's parameter
    std::uint16_t cursor = 0;
    std::uint8_t direction = 0;  // CSRDIR's low two bits: 0 right, 1 left, 2 up, 3 down
};

enum class bus_error {
    none,
    malformed_line,
    unknown_command,
    too_many_parameters,
    too_few_parameters,
    data_without_command,
    write_outside,
};

struct bus_failure {
    bus_error error = bus_error::none;
    std::uint64_t line = 0;     // 1 for the first line
    std::uint8_t command = 0;   // with the parameter errors and unknown_command
    int expected = 0;           // parameter count of the command
    unsigned received = 0;      // parameters it got
    std::uint32_t address = 0;  // with write_outside
};

struct software_controller {
    controller_registers registers;
    std::vector<std::uint8_t> memory;
    // The command under way and its parameters so far.
    bool have_command = false;
    std::uint8_t command = 0;
    std::uint64_t command_line = 0;
    unsigned received = 0;
    std::array<std::uint8_t, 10> parameters{};
    std::uint64_t line = 0;  // lines fed so far
};

/// A controller after reset with `memory_bytes` (1..65536) of zeroed memory.
software_controller make_controller(std::uint32_t memory_bytes = 32768);

/// Executes one write of the bus, counted as the next line of a log: a
/// command byte (`command`, A0 = 1) or a parameter or data byte (A0 = 0).
bus_failure write_bus(software_controller& controller, bool command, std::uint8_t byte);

/// Executes one line of the log (without its line end; a final CR is
/// allowed).
bus_failure feed_bus_line(software_controller& controller, std::string_view line);

/// Ends the log: the last command must have its parameters.
bus_failure finish_bus_log(software_controller& controller);

/// Every line of `log`, then its end.
bus_failure run_bus_log(software_controller& controller, std::istream& log);

enum class screen_error {
    none,
    no_system_set,
    text_layer,  // text from the internal character ROM
    gray_text,
    gray_layers,
    bad_grayscale,
    dot_scroll,
    two_panels
};

struct screen_result {
    screen_error error = screen_error::none;
    screen_levels screen;
};

/// What the panel shows of the controller's memory by its registers.
screen_result screen_of(const software_controller& controller);

/// "Zeile N: text" of a failure.
std::string bus_error_text(const bus_failure& failure);
std::string screen_error_text(screen_error error);
