#pragma once

// The controller's side of the bus, from the levels of its pins: the bytes
// it latches, the resets, and the timing of each access against the HFS's
// limits (capture_findings.h).
//
// 80-series bus (HFS p.20-21): an access is CS# low with WR# (a write) or
// RD# (a read) low; a write latches D7..D0 and A0 on its rising edge.
// 6800 bus (HFS p.20-21, Tbl 7-7): an access is CS# low with E high, a
// write when R/W# is low as E rises; it latches as E falls. The pins'
// levels just before the latching edge are the ones latched; data that
// changes at that very time has a hold of 0.
//
// Each measurement is judged with the capture's resolution r: a sampled
// edge lies up to one period before the sample that shows it, so an
// interval measured as m lies within (m - r, m + r). A rule is broken when
// even m + r does not reach its limit, kept when m - r does, undecided
// otherwise; with exact times (r = 0), broken when m is below the limit.

#include "capture/capture_findings.h"
#include "capture/capture_pins.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

/// The limit of each timing rule in picoseconds, 0 where it is not checked
/// (the rules in Ts when no clock is given; the order rules).
struct timing_limits {
    std::array<std::uint64_t, kCaptureRules> limit_ps{};
};

/// The limits at a system clock of `clock_khz` kHz; without one, only the
/// rules that do not depend on it (the hold time, the reset).
timing_limits limits_at_clock(std::optional<std::uint32_t> clock_khz);

enum class bus_event_kind { write, reset_low, reset_high };

struct bus_event {
    bus_event_kind kind = bus_event_kind::write;
    std::uint64_t time_ps = 0;
    bool command = false;  // a write's A0
    std::uint8_t byte = 0;
};

/// Takes each event; false stops the capture.
using bus_event_sink = std::function<bool(const bus_event&)>;

struct bus_timing {
    bus_mode bus = bus_mode::i8080;
    timing_limits limits;
    std::uint64_t resolution_ps = 0;
    std::uint32_t captured = 0;  // the pins some channel carries

    bool started = false;
    std::uint32_t pins = kIdlePins;
    std::uint64_t first_time = 0;
    // The access under way, and the one before it.
    bool in_access = false;
    bool access_write = false;
    bool access_start_known = false;  // not for an access under way as the capture begins
    std::uint64_t access_start = 0;
    bool have_previous = false;
    bool previous_write = false;
    std::uint64_t previous_start = 0, previous_end = 0;
    // The data pins' last change, and a write waiting for its hold time.
    bool data_changed = false;
    std::uint64_t data_change = 0;
    bool hold_pending = false;
    bus_event held;
    // The reset: when RESET# fell and rose, and whether an access followed.
    bool in_reset = false;
    bool reset_fell = false;
    std::uint64_t reset_start = 0;
    bool released = false;
    std::uint64_t release = 0;
};

bus_timing make_bus_timing(bus_mode bus, const timing_limits& limits, std::uint64_t resolution_ps,
                           std::uint32_t captured);

/// The pins' levels from `time_ps` on; the events they make go to `sink`.
/// False when the sink stopped.
bool feed_pins(bus_timing& timing, std::uint64_t time_ps, std::uint32_t pins, capture_findings& findings,
               const bus_event_sink& sink);
