#include "controller/software_controller.h"

#include "controller/commands.h"
#include "controller/controller_texts.h"

#include <algorithm>
#include <cstddef>
#include <string>

software_controller make_controller(std::uint32_t memory_bytes)
{
    software_controller controller;
    controller.memory.assign(memory_bytes, 0);
    return controller;
}

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::uint16_t word(std::uint8_t low, std::uint8_t high)
{
    return static_cast<std::uint16_t>(low | high << 8);
}

// A command's parameters take effect once all have come: the model holds no
// half-set register.
void apply(software_controller& c)
{
    controller_registers& r = c.registers;
    const auto& p = c.parameters;
    switch (c.command) {
        case s1d::kSystemSet:
            r.system_set = true;
            r.p1 = p[0], r.p2 = p[1], r.fy = p[2], r.cr = p[3], r.tcr = p[4], r.lf = p[5];
            r.ap = word(p[6], p[7]);
            break;
        case s1d::kScroll:
            r.sad = {word(p[0], p[1]), word(p[3], p[4]), word(p[6], p[7]), word(p[8], p[9])};
            r.sl1 = p[2], r.sl2 = p[5];
            break;
        case s1d::kCursorWrite:
            r.cursor = word(p[0], p[1]);
            break;
        case s1d::kCgramAddress:
            r.cgram = word(p[0], p[1]);
            break;
        case s1d::kCursorForm:
            r.crx = p[0], r.cry = p[1];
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
            r.display_on = c.command == s1d::kDisplayOn;
            r.display_flags = p[0];
            break;
        case s1d::kCursorRight:
        case s1d::kCursorLeft:
        case s1d::kCursorUp:
        case s1d::kCursorDown:
            r.direction = static_cast<std::uint8_t>(c.command & 0x03);
            break;
        default:
            break;
    }
}

// The cursor after a byte, by CSRDIR [M]: +1, -1, -AP, +AP, in 16 bits.
std::uint16_t next_cursor(const controller_registers& r)
{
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

bus_failure count_failure(const software_controller& c, bus_error error, std::uint64_t line)
{
    bus_failure failure{error, line};
    failure.command = c.command;
    failure.expected = s1d::parameter_count(c.command);
    failure.received = error == bus_error::too_many_parameters ? c.received + 1 : c.received;
    return failure;
}

bus_failure end_command(software_controller& c)
{
    if (c.have_command && s1d::parameter_count(c.command) > static_cast<int>(c.received))
        return count_failure(c, bus_error::too_few_parameters, c.command_line);
    return {};
}

bus_failure start_command(software_controller& c, std::uint8_t byte)
{
    if (bus_failure ended = end_command(c); ended.error != bus_error::none) return ended;
    if (s1d::parameter_count(byte) == s1d::kNoCommand) {
        bus_failure failure{bus_error::unknown_command, c.line};
        failure.command = byte;
        return failure;
    }
    c.have_command = true;
    c.command = byte;
    c.command_line = c.line;
    c.received = 0;
    if (s1d::parameter_count(byte) == 0) apply(c);
    return {};
}

bus_failure take_data(software_controller& c, std::uint8_t byte)
{
    if (!c.have_command) return {bus_error::data_without_command, c.line};
    const int expected = s1d::parameter_count(c.command);
    if (expected == s1d::kAnyParameters) {  // MWRITE
        controller_registers& r = c.registers;
        if (r.cursor >= c.memory.size()) {
            bus_failure failure{bus_error::write_outside, c.line};
            failure.address = r.cursor;
            return failure;
        }
        c.memory[r.cursor] = byte;
        r.cursor = next_cursor(r);
        ++c.received;
        return {};
    }
    if (static_cast<int>(c.received) >= expected)
        return count_failure(c, bus_error::too_many_parameters, c.line);
    c.parameters[c.received++] = byte;
    if (static_cast<int>(c.received) == expected) apply(c);
    return {};
}

}  // namespace

bus_failure write_bus(software_controller& controller, bool command, std::uint8_t byte)
{
    ++controller.line;
    return command ? start_command(controller, byte) : take_data(controller, byte);
}

bus_failure feed_bus_line(software_controller& controller, std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const int high = line.size() == 4 ? hex_digit(line[2]) : -1;
    const int low = line.size() == 4 ? hex_digit(line[3]) : -1;
    if (line.size() != 4 || line[1] != ' ' || (line[0] != 'C' && line[0] != 'D') || high < 0 || low < 0)
        return {bus_error::malformed_line, ++controller.line};
    return write_bus(controller, line[0] == 'C', static_cast<std::uint8_t>(high << 4 | low));
}

bus_failure finish_bus_log(software_controller& controller)
{
    bus_failure failure = end_command(controller);
    controller.have_command = false;
    return failure;
}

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

unsigned bits_of_grayscale(std::uint8_t code)
{
    return code == 2 ? 4 : code == 1 ? 2 : 1;
}

bool block_on(const controller_registers& r, unsigned shift)
{
    return r.display_on && ((r.display_flags >> shift) & 0x03) != 0;  // flashing counts as on
}

// Block `block` (0..2) as a layer: `lines` lines from its start address,
// cut at the end of the memory.
packed_layer layer_of(const software_controller& c, unsigned block, std::uint32_t lines)
{
    const std::uint32_t start = c.registers.sad[block];
    if (start >= c.memory.size()) return {};
    const std::size_t length =
        std::min<std::size_t>(c.memory.size() - start, static_cast<std::size_t>(lines) * c.registers.ap);
    return {std::span<const std::uint8_t>(c.memory).subspan(start, length), c.registers.ap};
}

// Text block `block` drawn through the character generator at SAG into
// `lines` lines of one bit a pixel, `width` pixels.
std::vector<std::uint8_t> text_of(const software_controller& c, unsigned block, std::uint32_t width,
                                  std::uint32_t lines)
{
    const controller_registers& r = c.registers;
    const std::uint32_t cell_height = (r.fy & 0x0F) + 1u;
    const packed_layer codes = layer_of(c, block, (lines + cell_height - 1) / cell_height);
    const std::span<const std::uint8_t> memory(c.memory);
    const text_block text{codes.bytes,
                          r.ap,
                          r.cr + 1u,
                          r.cgram < memory.size() ? memory.subspan(r.cgram) : std::span<const std::uint8_t>{},
                          s1d::glyph_bytes_of(r.p1),
                          (r.p2 & 0x07) + 1u,
                          cell_height,
                          (r.p1 & s1d::kP1ExternalCg) == 0};
    return draw_text(text, width, lines);
}

}  // namespace

screen_result screen_of(const software_controller& controller)
{
    const controller_registers& r = controller.registers;
    screen_result result;
    if (!r.system_set) return {screen_error::no_system_set, {}};
    if ((r.grayscale & 0x03) == 3) return {screen_error::bad_grayscale, {}};
    if (r.hdot != 0) return {screen_error::dot_scroll, {}};
    if ((r.p1 & s1d::kP1DualPanel) != 0) return {screen_error::two_panels, {}};
    const unsigned bits = bits_of_grayscale(r.grayscale & 0x03);
    const bool three = (r.overlay & s1d::kOverlayThreeLayers) != 0;
    const bool on[3] = {block_on(r, s1d::kBlock1Shift), block_on(r, s1d::kBlock2Shift),
                        three && block_on(r, s1d::kBlock3Shift)};
    const bool text[3] = {on[0] && !(r.overlay & s1d::kOverlayBlock1Graphics), false,
                          on[2] && !(r.overlay & s1d::kOverlayBlock3Graphics)};
    if ((text[0] || text[2]) && bits != 1) return {screen_error::gray_text, {}};
    if (bits != 1 && on[0] + on[1] + on[2] > 1) return {screen_error::gray_layers, {}};

    const std::uint32_t width = (r.cr + 1u) * 8 / bits;
    const std::uint32_t height = r.lf + 1u;
    const std::uint32_t lines[3] = {std::min<std::uint32_t>(r.sl1 + 1u, height),
                                    std::min<std::uint32_t>(r.sl2 + 1u, height), height};
    std::array<packed_layer, 3> layers{};
    std::array<std::vector<std::uint8_t>, 3> drawn;
    for (unsigned block = 0; block < 3; ++block) {
        if (!on[block]) continue;
        if (!text[block]) {
            layers[block] = layer_of(controller, block, lines[block]);
            continue;
        }
        drawn[block] = text_of(controller, block, width, lines[block]);
        layers[block] = {drawn[block], (width + 7) / 8};
    }
    // At a gray depth the one layer that is on is shown alone.
    if (bits != 1 && !on[0]) layers[0] = on[1] ? layers[1] : layers[2];
    result.screen = compose_layers(layers, width, height, bits, static_cast<composition>(r.overlay & 0x03));
    return result;
}

namespace {

std::string hex_byte(std::uint8_t byte)
{
    const char* digits = "0123456789ABCDEF";
    return std::string(controller_texts::hex_prefix) + digits[byte >> 4] + digits[byte & 0x0F];
}

}  // namespace

std::string bus_error_text(const bus_failure& failure)
{
    namespace t = controller_texts;
    std::string text = std::string(t::line_head) + std::to_string(failure.line) + std::string(t::colon);
    const std::string counts = std::string(t::expected_head) + std::to_string(failure.expected) +
                               std::string(t::got_head) + std::to_string(failure.received) +
                               std::string(t::close);
    switch (failure.error) {
        case bus_error::none:
            return {};
        case bus_error::malformed_line:
            return text + std::string(t::malformed_line);
        case bus_error::unknown_command:
            return text + std::string(t::unknown_command_head) + hex_byte(failure.command);
        case bus_error::too_many_parameters:
            return text + std::string(t::too_many_head) + hex_byte(failure.command) + counts;
        case bus_error::too_few_parameters:
            return text + std::string(t::too_few_head) + hex_byte(failure.command) + counts;
        case bus_error::data_without_command:
            return text + std::string(t::data_without_command);
        case bus_error::write_outside:
            return text + std::string(t::write_outside_head) + std::to_string(failure.address) +
                   std::string(t::close);
    }
    return text;
}

std::string screen_error_text(screen_error error)
{
    namespace t = controller_texts;
    switch (error) {
        case screen_error::none:
            return {};
        case screen_error::no_system_set:
            return std::string(t::no_system_set);
        case screen_error::text_layer:
            return std::string(t::text_layer);
        case screen_error::gray_text:
            return std::string(t::gray_text);
        case screen_error::gray_layers:
            return std::string(t::screen_gray_layers);
        case screen_error::bad_grayscale:
            return std::string(t::bad_grayscale);
        case screen_error::dot_scroll:
            return std::string(t::dot_scroll);
        case screen_error::two_panels:
            return std::string(t::two_panels);
    }
    return {};
}
