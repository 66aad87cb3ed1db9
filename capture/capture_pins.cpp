/*
 * Decides which channel of a capture carries which pin, from an explicit list first and from
 * default names for the rest. parse_pin_list only reads the text and never sees the capture;
 * map_pins then looks the chosen names up among the channels and returns at the first error. Both
 * should get the same bus mode, since it sets the names of the wr and rd roles and whether rd may
 * be absent. No state is kept between calls.
 */
#include "capture/capture_pins.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

bool same_name(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal with three iterators reads as many
    // characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 127 can
               // be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The names a pin is known by, the first as --pins spells it.
std::vector<std::string> names_of(pin_role role, bus_mode bus)
{
    const unsigned index = static_cast<unsigned>(role);
    // The data roles are numbered 0 to 7, so the number is the digit: d3 gives "D3", "D[3]" and
    // "DB3".
    if (index <= static_cast<unsigned>(pin_role::d7)) {
        const std::string digit(1, static_cast<char>('0' + index));
        return {"D" + digit, "D[" + digit + "]", "DB" + digit};
    }
    switch (role) {
        case pin_role::a0:
            return {"A0"};
        case pin_role::wr:
            if (bus == bus_mode::m6800) return {"RW", "R/W#", "RW#", "R/W"};
            return {"WR", "WR#"};
        case pin_role::cs:
            return {"CS", "CS#"};
        case pin_role::rd:
            if (bus == bus_mode::m6800) return {"E"};
            return {"RD", "RD#"};
        default:
            return {"RES", "RES#", "RESET#", "RESET"};
    }
}

bool optional_pin(pin_role role, bus_mode bus)
{
    return role == pin_role::res || (role == pin_role::rd && bus == bus_mode::i8080);
}

// The channel called `name`: its index, -1 for none, -2 for more than one.
int channel_named(const capture_channels& channels, std::string_view name)
{
    int found = -1;
    for (std::size_t i = 0; i < channels.names.size(); ++i) {
        if (!same_name(channels.names[i], name)) continue;
        // Case is ignored, so channels "cs" and "CS" already count as two.
        if (found >= 0) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

}  // namespace

std::string pin_name(pin_role role, bus_mode bus)
{
    return names_of(role, bus).front();
}

std::optional<std::vector<pin_choice>> parse_pin_list(std::string_view text, bus_mode bus)
{
    std::vector<pin_choice> chosen;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // A comma at the very end leaves nothing to parse and is accepted; an empty item between
        // two commas has no "=" and fails.
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos || equals + 1 == item.size()) return std::nullopt;
        const std::string_view pin = item.substr(0, equals);
        std::optional<pin_role> role;
        for (unsigned r = 0; r < kPinRoles && !role; ++r) {
            // Only the first spelling counts here: "WR#=x" is an unknown pin, although a channel
            // named "WR#" is found by default.
            if (same_name(pin, pin_name(static_cast<pin_role>(r), bus))) role = static_cast<pin_role>(r);
        }
        if (!role) return std::nullopt;
        if (std::any_of(chosen.begin(), chosen.end(), [&](const pin_choice& c) { return c.role == *role; }))
            return std::nullopt;
        chosen.push_back({*role, std::string(item.substr(equals + 1))});
    }
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

pin_mapping map_pins(const capture_channels& channels, const std::vector<pin_choice>& chosen, bus_mode bus)
{
    pin_mapping mapping;
    mapping.pins.assign(channels.names.size(), kNoPin);
    for (unsigned r = 0; r < kPinRoles; ++r) {
        const auto role = static_cast<pin_role>(r);
        const auto given =
            std::find_if(chosen.begin(), chosen.end(), [&](const pin_choice& c) { return c.role == role; });
        int channel = -1;
        if (given != chosen.end()) {
            channel = channel_named(channels, given->channel);
            if (channel == -1) return {pin_error::channel_missing, given->channel, {}, 0};
        } else {
            // The first name with a match decides, so "WR" wins over "WR#" without being
            // ambiguous; -2 ends the search too.
            for (const std::string& name : names_of(role, bus)) {
                channel = channel_named(channels, name);
                if (channel != -1) break;
            }
            // The pin's bit stays clear in captured, which is how bus_timing.cpp knows to skip the
            // reset checks.
            if (channel == -1 && optional_pin(role, bus)) continue;
            if (channel == -1) return {pin_error::pin_missing, pin_name(role, bus), {}, 0};
        }
        if (channel == -2)
            return {pin_error::channel_ambiguous,
                    given != chosen.end() ? given->channel : pin_name(role, bus),
                    {},
                    0};
        const auto index = static_cast<std::size_t>(channel);
        // A default name can collide with a choice: "D0=D1" alone takes channel D1, and pin D1
        // then finds it occupied.
        if (mapping.pins[index] != kNoPin) return {pin_error::channel_twice, channels.names[index], {}, 0};
        mapping.pins[index] = static_cast<int>(r);
        mapping.captured |= pin_bit(role);
    }
    return mapping;
}
