#pragma once

// Which channel of a capture is which pin of the controller: --pins
// "D0=name,...,A0=name,WR=name,CS=name[,RD=name,RES=name]" and, for pins
// it does not name, the obvious names (D0..D7 or D[0]..D[7], A0, WR / WR#,
// CS / CS#, RD / RD#, RES / RES# / RESET#; on the 6800 bus E and RW / R/W#
// / RW#, which sit where RD# and WR# do).

#include "capture/capture_signals.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class bus_mode { i8080, m6800 };

/// --pins as given: role and channel name pairs, or nullopt when malformed
/// (no "=", an unknown pin, a pin twice, an empty name).
struct pin_choice {
    pin_role role;
    std::string channel;
};
std::optional<std::vector<pin_choice>> parse_pin_list(std::string_view text, bus_mode bus);

enum class pin_error { none, channel_missing, pin_missing, channel_ambiguous, channel_twice };

struct pin_mapping {
    pin_error error = pin_error::none;
    std::string name;            // the channel or pin the error is about
    channel_pins pins;           // by channel
    std::uint32_t captured = 0;  // pin bits that some channel carries
};

/// Maps the capture's channels: the pins chosen, then the default names for
/// the rest. D0..D7, A0, WR and CS must be found (E and R/W# on the 6800
/// bus); RD and RES are optional on the 8080 bus, RES on the 6800 bus.
pin_mapping map_pins(const capture_channels& channels, const std::vector<pin_choice>& chosen, bus_mode bus);

/// The pin's name as --pins spells it ("D3", "WR", on the 6800 bus "RW").
std::string pin_name(pin_role role, bus_mode bus);
