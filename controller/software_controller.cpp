/*
 * Plays a log of command, data, reset and wait lines into a model of the display controller and
 * builds the picture its registers and memory give. A line passes parse_bus_line and
 * feed_bus_line; its byte then goes through write_bus to start_command or take_data, and a
 * parameter takes effect once its field is complete. Input that cannot be carried out returns a
 * bus_failure, while doubtful input leaves a note and the run goes on. screen_of reads the state
 * reached so far without changing it: it splits the layers into blocks, draws and combines them,
 * and adds its own notes.
 */
#include "controller/software_controller.h"

#include "controller/commands.h"
#include "controller/controller_texts.h"

#include <algorithm>
#include <cstddef>
#include <string>

// The two vectors run in parallel: memory starts as zeros, and written tells a zero that the log
// wrote from one that was just there, which note_unwritten needs.
software_controller make_controller(std::uint32_t memory_bytes)
{
    software_controller controller;
    controller.memory.assign(memory_bytes, 0);
    controller.written.assign(memory_bytes, false);
    return controller;
}

namespace {

namespace t = controller_texts;

// RESET# low 1 ms, then 3 ms before the first command (HFS Tbl 7-2 p.25).
constexpr std::uint64_t kResetLowMs = 1;
constexpr std::uint64_t kResetWaitMs = 3;
// HFS p.50: C/R at most EFh; p.51: AP at most 7FFFh.
constexpr std::uint8_t kMaxCr = 0xEF;
constexpr std::uint16_t kMaxAp = 0x7FFF;
// TC/R at least C/R + 2 (HFS p.50), C/R + 4 (TM03 p.23).
constexpr unsigned kHfsTcrAboveCr = 2;
constexpr std::uint16_t kWaitMaxMs = 65535;

// Takes both cases of letter; -1 lets parse_bus_line reject the line.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "0x" and at least two hexadecimal digits.
std::string hex_value(unsigned value)
{
    const char* digits = "0123456789ABCDEF";
    std::string text;
    // Digits come off the low end and go in at the front, and the size test pads: 0Ah gives "A",
    // then "0A", and 0 gives "00".
    for (; value != 0 || text.size() < 2; value >>= 4) text.insert(text.begin(), digits[value & 0x0F]);
    return std::string(t::hex_prefix) + text;
}

// The bus sends the low byte first: 28h then 01h is 0128h, 296.
std::uint16_t word(std::uint8_t low, std::uint8_t high)
{
    return static_cast<std::uint16_t>(low | high << 8);
}

// Past kKeptNotes the text is dropped and just counted, so a long log with the same trouble on
// many lines cannot grow the list without end.
void add_note(software_controller& c, std::uint64_t line, std::string text)
{
    if (c.notes.size() < kKeptNotes) {
        c.notes.push_back({line, std::move(text)});
        return;
    }
    ++c.notes_left_out;
}

// The notes on SYSTEM SET values that `screen` never writes, as each field
// takes effect.
void check_system_set_field(software_controller& c, unsigned index)
{
    // Runs after the field is stored, so r already holds the new value, and TC/R is compared with
    // the C/R that came one parameter before it. The value stays in force; a note changes nothing.
    const controller_registers& r = c.registers;
    if (index == 0 && (r.p1 & s1d::kP1Always) == 0) add_note(c, c.line, std::string(t::p1_bit4_clear));
    if (index == 3 && r.cr > kMaxCr)
        add_note(c, c.line, std::string(t::cr_head) + hex_value(r.cr) + std::string(t::cr_tail));
    // The wider limit is tested first and below_hfs then picks the text and the least value it
    // names. With C/R 27h (39), a TC/R of 28h (40) is under 39 + 2, so the note gives 29h as the
    // least.
    if (index == 4 && r.tcr < r.cr + s1d::kMinTcrAboveCr) {
        const bool below_hfs = r.tcr < r.cr + kHfsTcrAboveCr;
        const unsigned least = r.cr + (below_hfs ? kHfsTcrAboveCr : s1d::kMinTcrAboveCr);
        add_note(c, c.line,
                 std::string(t::tcr_head) + hex_value(r.tcr) +
                     std::string(below_hfs ? t::tcr_below_hfs_middle : t::tcr_below_tm03_middle) +
                     hex_value(least) +
                     std::string(below_hfs ? t::tcr_below_hfs_tail : t::tcr_below_tm03_tail));
    }
    if (index == 7 && r.ap > kMaxAp)
        add_note(c, c.line, std::string(t::ap_head) + hex_value(r.ap) + std::string(t::ap_tail));
}

// SYSTEM SET's parameter `index` (0 = P1) has come. P1 leaves power save
// (HFS p.71) and blanks the display until the next DISP ON (HFS p.45).
void apply_system_set(software_controller& c, unsigned index)
{
    controller_registers& r = c.registers;
    const auto& p = c.parameters;
    // Index 6, the low byte of AP, falls to the default: a SYSTEM SET cut short there leaves the
    // old AP whole instead of half replaced.
    switch (index) {
        case 0:
            r.system_set = true;
            r.p1 = p[0];
            r.power_save = false;
            // Recorded just when a lit display goes dark, so a SYSTEM SET on a dark one keeps the
            // line where it really went off, which dark_note reports.
            if (r.display_on) r.display_off_line = c.line;
            r.display_on = false;
            break;
        case 1:
            r.p2 = p[1];
            break;
        case 2:
            r.fy = p[2];
            break;
        case 3:
            r.cr = p[3];
            break;
        case 4:
            r.tcr = p[4];
            break;
        case 5:
            r.lf = p[5];
            break;
        case 7:  // AP, low and high: on its second byte (TM03 p.3, p.14)
            r.ap = word(p[6], p[7]);
            break;
        default:
            break;
    }
    check_system_set_field(c, index);
}

// SCROLL's parameter `index` has come: SAD1 low, high, SL1, SAD2 low,
// high, SL2, SAD3 low, high, SAD4 low, high; each address on its high byte.
void apply_scroll(software_controller& c, unsigned index)
{
    controller_registers& r = c.registers;
    const auto& p = c.parameters;
    // The low bytes (index 0, 3, 6 and 8) fall to the default and wait for their high byte. A
    // SCROLL cut after four parameters has thus set SAD1 and SL1 and left SAD2 as it was.
    switch (index) {
        case 1:
            r.sad[0] = word(p[0], p[1]);
            break;
        case 2:
            r.sl1 = p[2];
            break;
        case 4:
            r.sad[1] = word(p[3], p[4]);
            break;
        case 5:
            r.sl2 = p[5];
            break;
        case 7:
            r.sad[2] = word(p[6], p[7]);
            break;
        case 9:
            r.sad[3] = word(p[8], p[9]);
            break;
        default:
            break;
    }
}

// Parameter `index` of the command under way has come; the field it
// completes takes effect.
void apply_parameter(software_controller& c, unsigned index)
{
    controller_registers& r = c.registers;
    const auto& p = c.parameters;
    // The parameter is already in c.parameters when this runs. Two-byte addresses act on index 1,
    // so a lone low byte moves neither the cursor nor the CGRAM address.
    switch (c.command) {
        case s1d::kSystemSet:
            apply_system_set(c, index);
            break;
        case s1d::kScroll:
            apply_scroll(c, index);
            break;
        case s1d::kCursorWrite:
            if (index == 1) r.cursor = word(p[0], p[1]);
            break;
        case s1d::kCgramAddress:
            if (index == 1) r.cgram = word(p[0], p[1]);
            break;
        case s1d::kCursorForm:
            (index == 0 ? r.crx : r.cry) = p[index];
            break;
        case s1d::kHdotScroll:
            r.hdot = p[0];
            break;
        case s1d::kOverlay:
            r.overlay = p[0];
            break;
        case s1d::kGrayscale:
            r.grayscale = p[0];
            break;
        case s1d::kDisplayOn:
        case s1d::kDisplayOff:
            // The switch happens when the parameter comes, but the line kept is that of the
            // command itself. A DISP OFF on a dark display keeps the earlier line.
            if (r.display_on && c.command == s1d::kDisplayOff) r.display_off_line = c.command_line;
            // DISP ON does not clear power_save; screen_of asks for both before it shows a layer.
            r.display_on = c.command == s1d::kDisplayOn;
            r.display_flags = p[0];
            break;
        default:
            break;
    }
}

// A command without parameters, as it comes.
void apply_command(software_controller& c)
{
    controller_registers& r = c.registers;
    // Called from start_command, since no data byte will come to trigger apply_parameter.
    switch (c.command) {
        case s1d::kSleepIn:
            // Power save clears the display's enable (HFS p.52).
            r.power_save = true;
            r.power_save_line = c.line;
            if (r.display_on) r.display_off_line = c.line;
            r.display_on = false;
            break;
        case s1d::kCursorRight:
        case s1d::kCursorLeft:
        case s1d::kCursorUp:
        case s1d::kCursorDown:
            // The command's low two bits are the direction next_cursor switches on: 0 is +1, 1 is
            // -1, 2 is -AP and 3 is +AP.
            r.direction = static_cast<std::uint8_t>(c.command & 0x03);
            break;
        default:
            break;
    }
}

// The cursor after a byte, by CSRDIR (HFS p.62): +1, -1, -AP, +AP, in 16
// bits.
std::uint16_t next_cursor(const controller_registers& r)
{
    // The casts wrap the result to 16 bits: from address 10 with AP 40, direction 2 gives 65506.
    // Nothing is checked here; take_data tests the address when the next byte is to be written
    // there.
    switch (r.direction) {
        case 1:
            return static_cast<std::uint16_t>(r.cursor - 1);
        case 2:
            return static_cast<std::uint16_t>(r.cursor - r.ap);
        case 3:
            return static_cast<std::uint16_t>(r.cursor + r.ap);
        default:
            return static_cast<std::uint16_t>(r.cursor + 1);
    }
}

// The command under way ends (another comes, a reset, the log's end): one
// cut short is noted, but for a SYSTEM SET without parameters.
void end_command(software_controller& c)
{
    // Must run before start_command overwrites command, command_line and received, as the note is
    // made from them. Parameters that did come keep their effect.
    const int expected = s1d::parameter_count(c.command);
    if (c.have_command && expected > static_cast<int>(c.received) &&
        !(c.command == s1d::kSystemSet && c.received == 0)) {
        add_note(c, c.command_line,
                 std::string(t::too_few_head) + hex_value(c.command) + std::string(t::expected_head) +
                     std::to_string(expected) + std::string(t::got_head) + std::to_string(c.received) +
                     std::string(t::close) + std::string(t::cut_short_tail));
    }
    // With the flag down, a second call adds no second note, and a data byte after a reset is
    // refused as data without a command.
    c.have_command = false;
}

// A write while RESET# is low: ignored, noted once a reset.
bool ignored_in_reset(software_controller& c)
{
    // A true result makes the callers return without a failure: the byte has no effect, but
    // write_bus has counted its line, so later line numbers stay right. drive_reset starts a fresh
    // reset_timing, which allows the next reset its own note.
    if (!c.reset.low) return false;
    if (!c.reset.ignored_noted) add_note(c, c.line, std::string(t::written_in_reset));
    c.reset.ignored_noted = true;
    return true;
}

// The flag drops at once, so one command per reset is tested. Time passes only through wait lines,
// which add up: "W 1" and "W 2" after the release make 3 ms and no note, "W 2" alone makes one.
void check_first_command(software_controller& c)
{
    if (!c.reset.awaiting_first) return;
    c.reset.awaiting_first = false;
    if (c.reset.released_ms < kResetWaitMs) {
        add_note(c, c.line,
                 std::string(t::first_command_head) + std::to_string(c.reset.released_ms) +
                     std::string(t::first_command_tail));
    }
}

// The order matters: a byte during reset must not end or start anything, and the previous command
// is closed before the new byte is judged. After an unknown command none is under way.
bus_failure start_command(software_controller& c, std::uint8_t byte)
{
    if (ignored_in_reset(c)) return {};
    check_first_command(c);
    end_command(c);
    if (s1d::parameter_count(byte) == s1d::kNoCommand) {
        bus_failure failure{bus_error::unknown_command, c.line};
        failure.command = byte;
        return failure;
    }
    c.have_command = true;
    c.command = byte;
    c.command_line = c.line;
    c.received = 0;
    // The command stays under way even without parameters, so a data byte after it is refused as
    // one too many.
    if (s1d::parameter_count(byte) == 0) apply_command(c);
    return {};
}

// Each data byte belongs to the command under way: for MWRITE it goes to memory at the cursor,
// otherwise it fills the next parameter.
bus_failure take_data(software_controller& c, std::uint8_t byte)
{
    if (ignored_in_reset(c)) return {};
    if (!c.have_command) return {bus_error::data_without_command, c.line};
    const int expected = s1d::parameter_count(c.command);
    if (expected == s1d::kAnyParameters) {  // MWRITE
        controller_registers& r = c.registers;
        // Tested on each write because the cursor may have wrapped or been set beyond the memory
        // fitted. On failure neither the memory nor the cursor changes.
        if (r.cursor >= c.memory.size()) {
            bus_failure failure{bus_error::write_outside, c.line};
            failure.address = r.cursor;
            return failure;
        }
        c.memory[r.cursor] = byte;
        c.written[r.cursor] = true;
        // Moves after the write, with the direction and AP then in force.
        r.cursor = next_cursor(r);
        ++c.received;
        return {};
    }
    // Tested before the byte is stored, which keeps the index below the command's parameter count.
    if (static_cast<int>(c.received) >= expected) {
        bus_failure failure{bus_error::too_many_parameters, c.line};
        failure.command = c.command;
        failure.expected = expected;
        // Counts the refused byte too, so a command that takes 2 reports 3 received.
        failure.received = c.received + 1;
        return failure;
    }
    c.parameters[c.received] = byte;
    // The byte is stored first because the apply functions read it from c.parameters. They get the
    // old count as a zero-based index, while received already holds the new count.
    apply_parameter(c, c.received++);
    return {};
}

// RESET# driven low: the command under way ends, the registers go to their
// power-on state; the memory keeps its bytes.
void drive_reset(software_controller& c)
{
    // A second "R 0" while the line is low is ignored, so low_ms keeps adding up over the whole
    // pulse.
    if (c.reset.low) return;
    // Comes before the registers are replaced: a command cut short by the reset is still noted
    // under its own line.
    end_command(c);
    c.registers = controller_registers{};
    // Kept for dark_note, which names this line when power save is what darkens the screen.
    c.registers.power_save_line = c.line;
    c.reset = reset_timing{};
    c.reset.low = true;
}

void release_reset(software_controller& c)
{
    // An "R 1" without a reset before it changes nothing and starts no check of the first command.
    if (!c.reset.low) return;
    // Only wait lines lengthen the pulse, so "R 0" followed directly by "R 1" counts as 0 ms and
    // is noted. The release takes place all the same.
    if (c.reset.low_ms < kResetLowMs) {
        add_note(c, c.line,
                 std::string(t::reset_short_head) + std::to_string(c.reset.low_ms) +
                     std::string(t::reset_short_tail));
    }
    c.reset.low = false;
    c.reset.awaiting_first = true;
    c.reset.released_ms = 0;
}

// Waits matter to the two reset times alone; elsewhere they just take up a line of the log.
void wait(software_controller& c, std::uint16_t ms)
{
    if (c.reset.low) c.reset.low_ms += ms;
    if (c.reset.awaiting_first) c.reset.released_ms += ms;
}

// "W N": N decimal, 0..65535, without a sign.
bool wait_of(std::string_view digits, std::uint16_t& ms)
{
    // Five digits at most keep the sum at 99999 or less, well inside 32 bits, before the range
    // test. "00007" is accepted as 7 and "65536" refused; ms is set on success alone.
    if (digits.empty() || digits.size() > 5) return false;
    std::uint32_t value = 0;
    for (const char d : digits) {
        if (d < '0' || d > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(d - '0');
    }
    if (value > kWaitMaxMs) return false;
    ms = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

// The count goes up before the byte is handled, so that notes and failures carry the number of
// this line. Bytes given here directly count as lines too.
bus_failure write_bus(software_controller& controller, bool command, std::uint8_t byte)
{
    ++controller.line;
    return command ? start_command(controller, byte) : take_data(controller, byte);
}

// Works on the text alone and keeps no state, so a caller can look at a line before feeding it, as
// frame_before requires.
bus_line parse_bus_line(std::string_view line)
{
    // std::getline takes off the newline but leaves the carriage return of a CRLF log; a line
    // holding just that is then blank.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return {};
    const bool well_begun = line.size() >= 3 && line[1] == ' ';
    std::uint16_t ms = 0;
    // A wait that fails its check is not reported here: it falls through to the last test, where a
    // first letter other than C or D makes it malformed.
    if (well_begun && line[0] == 'W' && wait_of(line.substr(2), ms)) return {bus_line::kind::wait, 0, ms};
    if (well_begun && line[0] == 'R' && line.size() == 3 && (line[2] == '0' || line[2] == '1'))
        return {line[2] == '0' ? bus_line::kind::reset_low : bus_line::kind::reset_high, 0, 0};
    // The length is tested before indexing, so a short line never reads past its end.
    const int high = line.size() == 4 ? hex_digit(line[2]) : -1;
    const int low = line.size() == 4 ? hex_digit(line[3]) : -1;
    if (line.size() != 4 || !well_begun || (line[0] != 'C' && line[0] != 'D') || high < 0 || low < 0)
        return {bus_line::kind::malformed, 0, 0};
    // "C 4F" has the digits 4 and 15, which join to the byte 4Fh.
    return {line[0] == 'C' ? bus_line::kind::command : bus_line::kind::data,
            static_cast<std::uint8_t>(high << 4 | low), 0};
}

bus_failure feed_bus_line(software_controller& controller, const bus_line& line)
{
    // Every line must be counted once. The cases that return do it themselves; command and data
    // lines leave the switch uncounted because write_bus does it.
    switch (line.what) {
        case bus_line::kind::blank:
            ++controller.line;
            return {};
        case bus_line::kind::wait:
            ++controller.line;
            wait(controller, line.ms);
            return {};
        case bus_line::kind::reset_low:
        case bus_line::kind::reset_high:
            ++controller.line;
            line.what == bus_line::kind::reset_low ? drive_reset(controller) : release_reset(controller);
            return {};
        case bus_line::kind::malformed:
            return {bus_error::malformed_line, ++controller.line};
        case bus_line::kind::command:
        case bus_line::kind::data:
            break;
    }
    return write_bus(controller, line.what == bus_line::kind::command, line.byte);
}

bus_failure feed_bus_line(software_controller& controller, std::string_view line)
{
    return feed_bus_line(controller, parse_bus_line(line));
}

// Notes a last command left short of parameters, which no later command would reveal. A caller
// that feeds lines itself needs this at the end of the log.
bus_failure finish_bus_log(software_controller& controller)
{
    end_command(controller);
    return {};
}

// Stops at the first failure with the controller as the lines before it left it, and without
// finish_bus_log, so the command under way gets no note.
bus_failure run_bus_log(software_controller& controller, std::istream& log)
{
    std::string line;
    while (std::getline(log, line)) {
        if (bus_failure failure = feed_bus_line(controller, line); failure.error != bus_error::none)
            return failure;
    }
    return finish_bus_log(controller);
}

namespace {

// Codes 0, 1 and 2 give 1, 2 and 4 bits a pixel. Code 3 would pass as 1 here, so screen_of refuses
// it first.
unsigned bits_of_grayscale(std::uint8_t code)
{
    return code == 2 ? 4 : code == 1 ? 2 : 1;
}

bool attribute_on(const controller_registers& r, unsigned shift)
{
    return ((r.display_flags >> shift) & 0x03) != 0;  // flashing counts as on
}

// One block of a layer: `lines` screen lines from `first`, read from
// `start`, as text or graphics.
struct block_part {
    std::uint16_t start = 0;
    std::uint32_t first = 0;
    std::uint32_t lines = 0;
    bool on = false;
    bool text = false;
};

// The two parts of each layer (HFS Tbl 10-7 p.58): the block from its
// start address on its first SL + 1 lines, and the lower block below them.
std::array<std::array<block_part, 2>, 3> parts_of(const controller_registers& r, std::uint32_t height)
{
    const bool three = (r.overlay & s1d::kOverlayThreeLayers) != 0;
    const bool text1 = (r.overlay & s1d::kOverlayBlock1Graphics) == 0;
    const bool text3 = (r.overlay & s1d::kOverlayBlock3Graphics) == 0;
    const std::uint32_t n1 = std::min<std::uint32_t>(r.sl1 + 1u, height);
    const std::uint32_t n2 = std::min<std::uint32_t>(r.sl2 + 1u, height);
    const bool on1 = attribute_on(r, s1d::kBlock1Shift), on2 = attribute_on(r, s1d::kBlock2Shift),
               on3 = attribute_on(r, s1d::kBlock3Shift);
    std::array<std::array<block_part, 2>, 3> parts{};
    parts[0][0] = {r.sad[0], 0, n1, on1, text1};
    // Block 3 is used once: here as the lower part of layer 1, or with three layers as a layer of
    // its own over the full height.
    if (!three) parts[0][1] = {r.sad[2], n1, height - n1, on3, text3};
    // Both parts of layer 2 are graphics and share one display attribute; only their start
    // addresses differ.
    parts[1][0] = {r.sad[1], 0, n2, on2, false};
    parts[1][1] = {r.sad[3], n2, height - n2, on2, false};
    if (three) parts[2][0] = {r.sad[2], 0, height, on3, text3};
    return parts;
}

bool shows(const block_part& part)
{
    return part.on && part.lines != 0;
}

bool layer_shows(const std::array<block_part, 2>& parts)
{
    return shows(parts[0]) || shows(parts[1]);
}

// Where the screen is read from, and what of the memory it read.
struct screen_build {
    // Held by reference, so the controller must outlive the build, which screen_of makes and drops
    // within one call.
    const software_controller& c;
    std::uint32_t row_bytes = 0;  // C/R + 1, at every depth
    std::uint32_t width = 0;      // the pixels of a fetched line
    std::uint32_t height = 0;
    std::uint32_t visible_width = 0;  // pixels of a line the panel shows, HDOT's dots included
    std::uint32_t visible_lines = 0;
    // The addresses layers 1..3 show, and the CGRAM's glyph bytes they draw.
    std::array<std::vector<bool>, 4> shown;
    std::array<std::uint64_t, s1d::kCharacterCodes> rom_cells{};  // text cells of each ROM code
    bool text_shown = false;
};

// The place of the CGRAM in shown, after the three layers at 0 to 2.
constexpr unsigned kCgramShown = 3;

// The byte at `address` as the panel reads it (0 beyond the memory),
// remembered as shown by layer `which` (or the CGRAM) when `visible`.
std::uint8_t read_shown(screen_build& b, unsigned which, std::uint64_t address, bool visible = true)
{
    // Callers add addresses in 64 bits, so a sum past the 16-bit space arrives here unwrapped and
    // reads as 0 without being marked.
    if (address >= s1d::kAddressSpace) return 0;
    const auto at = static_cast<std::size_t>(address);
    if (visible) {
        // Made on the first visible read, so an empty vector means nothing was shown from there,
        // and note_unwritten skips it.
        if (b.shown[which].empty()) b.shown[which].assign(s1d::kAddressSpace, false);
        b.shown[which][at] = true;
    }
    // An address inside the 16-bit space but beyond the memory fitted reads as 0 yet stays marked,
    // so it is later counted among the unwritten bytes.
    return at < b.c.memory.size() ? b.c.memory[at] : 0;
}

// Whether pixels from `x` on, of line `y`, reach the panel's window.
bool visible_at(const screen_build& b, std::uint64_t x, std::uint32_t y)
{
    // Decides only what is marked as shown; bytes outside the window are still read and drawn.
    return x < b.visible_width && y < b.visible_lines;
}

void put_graphics(screen_build& b, unsigned layer, const block_part& part, std::vector<std::uint8_t>& out)
{
    const std::uint32_t ap = b.c.registers.ap;
    // Gives 8, 4 or 2 pixels for 1, 2 or 4 bits a pixel, since width was derived from row_bytes.
    const std::uint32_t pixels_a_byte = b.width / b.row_bytes;
    for (std::uint32_t y = 0; y < part.lines; ++y) {
        for (std::uint32_t i = 0; i < b.row_bytes; ++i) {
            // Memory rows lie AP apart and count from the part's own start, while output rows are
            // packed at row_bytes and count from part.first. With AP 40, byte 5 of the part's
            // third line comes from start + 85.
            out[std::size_t{part.first + y} * b.row_bytes + i] =
                read_shown(b, layer, std::uint64_t{part.start} + std::uint64_t{y} * ap + i,
                           visible_at(b, std::uint64_t{i} * pixels_a_byte, part.first + y));
        }
    }
}

// Codes drawn from the CGRAM: all with M0 = 1, else 80h-9Fh and E0h-FFh
// (HFS p.95, p.98).
bool from_cgram(std::uint8_t p1, unsigned code)
{
    return (p1 & s1d::kP1ExternalCg) != 0 || s1d::is_mixed_cgram_code(static_cast<std::uint8_t>(code));
}

// The internal ROM's codes 00h-0Fh are blank (HFS p.99).
constexpr unsigned kFirstRomGlyph = 0x10;

// Reached at one bit a pixel only, as screen_of refuses gray text first; the copy at the end
// counts on this, taking row_bytes for the width of a drawn line.
void put_text(screen_build& b, unsigned layer, const block_part& part, std::vector<std::uint8_t>& out)
{
    const controller_registers& r = b.c.registers;
    const std::uint32_t cell_width = (r.p2 & 0x0F) + 1u;  // FX, bits 3-0 (HFS p.49)
    const std::uint32_t cell_height = (r.fy & 0x0F) + 1u;
    const std::uint32_t glyph_bytes = s1d::glyph_bytes_of(r.p1);
    // Cells wider than 8 pixels fill the line before C/R + 1 codes are used up. With C/R 39 the
    // line has 320 pixels: 8-pixel cells give 40 columns, 16-pixel cells 20.
    const std::uint32_t columns = std::min<std::uint32_t>(r.cr + 1u, (b.width + cell_width - 1) / cell_width);
    // Rounded up, so a cut last row is still read: 100 lines of 8-line cells make 13 rows, and
    // draw_text gets the true line count.
    const std::uint32_t rows = (part.lines + cell_height - 1) / cell_height;
    b.text_shown = true;
    std::vector<std::uint8_t> codes(std::size_t{rows} * columns, 0);
    std::array<bool, s1d::kCharacterCodes> used{};
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column) {
            const std::uint8_t code =
                read_shown(b, layer, std::uint64_t{part.start} + std::uint64_t{row} * r.ap + column,
                           visible_at(b, std::uint64_t{column} * cell_width, part.first + row * cell_height));
            codes[std::size_t{row} * columns + column] = code;
            used[code] = true;
            if (!from_cgram(r.p1, code) && code >= kFirstRomGlyph) ++b.rom_cells[code];
        }
    }
    // The glyphs of the CGRAM's codes; the ROM's stay blank.
    std::vector<std::uint8_t> generator(std::size_t{s1d::kCharacterCodes} * glyph_bytes, 0);
    for (unsigned code = 0; code < s1d::kCharacterCodes; ++code) {
        // Reading just the glyphs in use keeps the others from being marked as shown and then
        // reported as unwritten.
        if (!used[code] || !from_cgram(r.p1, code)) continue;
        // The smaller bound keeps the read inside the glyph's slot and leaves out lines the cell
        // does not draw. With 16-byte glyphs and cells 10 lines high, code 80h takes 10 bytes from
        // cgram + 800h.
        for (std::uint32_t k = 0; k < std::min(glyph_bytes, cell_height); ++k) {
            generator[std::size_t{code} * glyph_bytes + k] =
                read_shown(b, kCgramShown, std::uint64_t{r.cgram} + std::uint64_t{code} * glyph_bytes + k);
        }
    }
    const std::vector<std::uint8_t> drawn = draw_text(
        {codes, columns, columns, generator, glyph_bytes, cell_width, cell_height}, b.width, part.lines);
    std::copy(drawn.begin(), drawn.end(),
              out.begin() + static_cast<std::ptrdiff_t>(std::size_t{part.first} * b.row_bytes));
}

// "Ebene N: " or "CGRAM: ", the bytes shown but never written, the first.
void note_unwritten(const screen_build& b, std::vector<std::string>& notes)
{
    for (unsigned which = 0; which < b.shown.size(); ++which) {
        if (b.shown[which].empty()) continue;
        std::uint64_t count = 0;
        std::uint32_t first = 0;
        for (std::uint32_t address = 0; address < s1d::kAddressSpace; ++address) {
            // Addresses beyond the memory fitted have no written flag and count as unwritten. The
            // loop goes upwards, so the first hit is the lowest address.
            if (!b.shown[which][address] || (address < b.c.written.size() && b.c.written[address])) continue;
            if (count++ == 0) first = address;
        }
        if (count == 0) continue;
        const std::string head = which == kCgramShown ? std::string(t::unwritten_cgram_head)
                                                      : std::string(t::layer_head) +
                                                            std::to_string(which + 1) + std::string(t::colon);
        notes.push_back(head + std::to_string(count) + std::string(t::unwritten_middle) +
                        std::to_string(first) + std::string(t::close));
    }
}

// The ROM's codes the text showed, at most this many named.
constexpr unsigned kNamedCodes = 16;

void note_rom_cells(const screen_build& b, std::vector<std::string>& notes)
{
    std::uint64_t cells = 0;
    std::string codes;
    unsigned named = 0;
    for (unsigned code = 0; code < s1d::kCharacterCodes; ++code) {
        if (b.rom_cells[code] == 0) continue;
        cells += b.rom_cells[code];
        // True once at most: the 17th code finds named at 16, adds more_codes and moves named on
        // to 17, after which it only grows. Cells of the unnamed codes still enter the total
        // above.
        if (named == kNamedCodes) {
            codes += t::more_codes;
            ++named;
        }
        if (named++ >= kNamedCodes) continue;
        codes += (codes.empty() ? "" : std::string(t::list_separator)) + hex_value(code);
    }
    if (cells != 0) notes.push_back(std::to_string(cells) + std::string(t::rom_cells_middle) + codes);
}

// HDOT SCR at one bit (HFS p.66): the screen one byte narrower than the
// line, pixel x showing pixel x + HDOT of it.
screen_levels dot_scrolled(const screen_levels& line_screen, unsigned dots)
{
    // Needs a line of at least two bytes, or the width would come out as 0; screen_of checks that.
    screen_levels shifted{line_screen.width - 8, line_screen.height, line_screen.level_count, {}};
    shifted.levels.reserve(std::size_t{shifted.width} * shifted.height);
    for (std::uint32_t y = 0; y < shifted.height; ++y) {
        // With dots at most 7 the copied range ends inside the row: a 328-pixel line at 3 dots
        // gives 320 pixels, taken from 3 to 322.
        const std::uint16_t* row = line_screen.levels.data() + std::size_t{y} * line_screen.width + dots;
        shifted.levels.insert(shifted.levels.end(), row, row + shifted.width);
    }
    return shifted;
}

constexpr std::uint8_t kHdotMask = 0x07;

// Power save or the display off: background only, and why.
std::string dark_note(const controller_registers& r)
{
    // Power save comes first because SLEEP IN also turns the display off, and the second text
    // would hide the real cause.
    if (r.power_save)
        return std::string(t::power_save_head) + std::to_string(r.power_save_line) +
               std::string(t::background_tail);
    // The line is set when a lit display goes dark, so 0 selects the text for one that was never
    // on.
    return std::string(t::display_off_head) +
           (r.display_off_line == 0
                ? std::string(t::display_never_on)
                : std::string(t::display_off_since) + std::to_string(r.display_off_line)) +
           std::string(t::background_tail);
}

}  // namespace

// A refusal returns at once with an empty screen, whereas a dark display is a valid result: its
// picture is composed with no layer drawn and a note says why.
screen_result screen_of(const software_controller& controller, panel_window panel)
{
    const controller_registers& r = controller.registers;
    screen_result result;
    if (!r.system_set) return {screen_error::no_system_set, {}, {}};
    if ((r.grayscale & 0x03) == 3) return {screen_error::bad_grayscale, {}, {}};
    if ((r.p1 & s1d::kP1DualPanel) != 0) return {screen_error::two_panels, {}, {}};
    const unsigned bits = bits_of_grayscale(r.grayscale & 0x03);
    // C/R 39 and L/F 239 give 40 bytes a row and 240 lines, 320 pixels wide at one bit, 160 at two
    // and 80 at four.
    screen_build build{controller, r.cr + 1u, (r.cr + 1u) * 8 / bits, r.lf + 1u, 0, 0, {}, {}};
    const unsigned dots = r.hdot & kHdotMask;
    const unsigned shifted = bits == 1 ? dots : 0;  // HDOT SCR is applied at one bit only
    // A panel size of 0 means the whole line. The window is widened by the dots that dot_scrolled
    // cuts off on the left: a 320-pixel panel at HDOT 3 needs pixels up to 322 marked as shown.
    build.visible_width = panel.width == 0 ? build.width : std::min(build.width, panel.width + shifted);
    build.visible_lines = panel.height == 0 ? build.height : std::min(build.height, panel.height);
    const bool lit = r.display_on && !r.power_save;
    const auto parts = parts_of(r, build.height);
    std::array<bool, 3> layer_on{};
    for (unsigned layer = 0; layer < 3; ++layer) {
        // Unlit, no layer is on, so the gray checks below cannot refuse a dark screen.
        layer_on[layer] = lit && layer_shows(parts[layer]);
        for (const block_part& part : parts[layer]) {
            if (layer_on[layer] && shows(part) && part.text && bits != 1)
                return {screen_error::gray_text, {}, {}};
        }
    }
    // The bools add up to the number of layers that are on.
    if (bits != 1 && layer_on[0] + layer_on[1] + layer_on[2] > 1) return {screen_error::gray_layers, {}, {}};
    if (!lit) result.notes.push_back(dark_note(r));

    std::array<std::vector<std::uint8_t>, 3> drawn;
    std::array<packed_layer, 3> layers{};
    for (unsigned layer = 0; layer < 3; ++layer) {
        if (!layer_on[layer]) continue;
        // The zeros stand for a part that is skipped, such as a lower block whose attribute is off
        // while the upper one shows.
        drawn[layer].assign(std::size_t{build.row_bytes} * build.height, 0);
        for (const block_part& part : parts[layer]) {
            if (!shows(part)) continue;
            part.text ? put_text(build, layer, part, drawn[layer])
                      : put_graphics(build, layer, part, drawn[layer]);
        }
        layers[layer] = {drawn[layer], build.row_bytes};
    }
    // At a gray depth the one layer that is on is shown alone.
    if (bits != 1 && !layer_on[0]) layers[0] = layer_on[1] ? layers[1] : layers[2];
    result.screen =
        compose_layers(layers, build.width, build.height, bits, static_cast<composition>(r.overlay & 0x03));
    // HDOT is either applied or explained: a note at gray depths, a note for a one-byte line,
    // which would have no pixels left, and otherwise the shift.
    if (dots != 0 && bits != 1) {
        result.notes.push_back(std::string(t::hdot_head) + std::to_string(dots) +
                               std::string(t::hdot_gray_tail));
    } else if (dots != 0 && build.row_bytes < 2) {
        result.notes.push_back(std::string(t::hdot_head) + std::to_string(dots) +
                               std::string(t::hdot_narrow_tail));
    } else if (dots != 0) {
        result.screen = dot_scrolled(result.screen, dots);
    }
    // With M0 = 1 the HFS has the CGRAM at address 0 (p.99).
    if (build.text_shown && (r.p1 & s1d::kP1ExternalCg) != 0 && r.cgram != 0)
        result.notes.push_back(std::string(t::sag_head) + hex_value(r.cgram) + std::string(t::sag_tail));
    // Both notes read what put_text and put_graphics recorded, so they must follow the drawing; a
    // dark screen has recorded nothing and adds none.
    note_rom_cells(build, result.notes);
    note_unwritten(build, result.notes);
    return result;
}

std::string bus_error_text(const bus_failure& failure)
{
    std::string text = std::string(t::line_head) + std::to_string(failure.line) + std::string(t::colon);
    // The enumerators are listed without a default, so a compiler that checks enum switches can
    // point out a new error that has no text yet.
    switch (failure.error) {
        case bus_error::none:
            return {};
        case bus_error::malformed_line:
            return text + std::string(t::malformed_line);
        case bus_error::unknown_command:
            return text + std::string(t::unknown_command_head) + hex_value(failure.command);
        case bus_error::too_many_parameters:
            return text + std::string(t::too_many_head) + hex_value(failure.command) +
                   std::string(t::expected_head) + std::to_string(failure.expected) +
                   std::string(t::got_head) + std::to_string(failure.received) + std::string(t::close);
        case bus_error::data_without_command:
            return text + std::string(t::data_without_command);
        case bus_error::write_outside:
            return text + std::string(t::write_outside_head) + std::to_string(failure.address) +
                   std::string(t::close);
    }
    return text;
}

std::string note_text(const controller_note& note)
{
    return std::string(t::line_head) + std::to_string(note.line) + std::string(t::colon) + note.text;
}

// The texts carry no line number, as these errors come from the state as a whole; none gives an
// empty string.
std::string screen_error_text(screen_error error)
{
    switch (error) {
        case screen_error::none:
            return {};
        case screen_error::no_system_set:
            return std::string(t::no_system_set);
        case screen_error::gray_text:
            return std::string(t::gray_text);
        case screen_error::gray_layers:
            return std::string(t::screen_gray_layers);
        case screen_error::bad_grayscale:
            return std::string(t::bad_grayscale);
        case screen_error::two_panels:
            return std::string(t::two_panels);
    }
    return {};
}
