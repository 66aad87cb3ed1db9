#include "capture/bus_timing.h"

namespace {

constexpr std::uint64_t kPsPerNs = 1000;
constexpr std::uint64_t kPsPerMs = 1'000'000'000;

// A rule's limit: so many periods Ts of the system clock, and a constant.
struct rule_limit {
    capture_rule rule;
    std::uint64_t periods;
    std::uint64_t extra_ps;
};
// HFS Tbl 7-4 p.29 (Tbl 7-7 for the 6800 bus) and Tbl 7-2 p.25.
constexpr std::array<rule_limit, 11> kRuleLimits{{
    {capture_rule::strobe_low, 5, 0},
    {capture_rule::strobe_high_after_read, 1, 0},
    {capture_rule::strobe_high_write_write, 2, 2 * kPsPerNs},
    {capture_rule::strobe_high_write_read, 5, 2 * kPsPerNs},
    {capture_rule::cycle_after_read, 6, 0},
    {capture_rule::cycle_write_write, 7, 2 * kPsPerNs},
    {capture_rule::cycle_write_read, 10, 2 * kPsPerNs},
    {capture_rule::data_setup, 2, 5 * kPsPerNs},
    {capture_rule::data_hold, 0, 5 * kPsPerNs},
    {capture_rule::reset_pulse, 0, 1 * kPsPerMs},
    {capture_rule::oscillator_wait, 0, 3 * kPsPerMs},
}};

std::size_t index_of(capture_rule rule)
{
    return static_cast<std::size_t>(rule);
}

bool has(std::uint32_t pins, pin_role role)
{
    return (pins & pin_bit(role)) != 0;
}

// An access of the bus under way: CS# low with a strobe.
bool accessing(bus_mode bus, std::uint32_t pins)
{
    if (has(pins, pin_role::cs)) return false;
    if (bus == bus_mode::m6800) return has(pins, pin_role::rd);  // E high
    return !has(pins, pin_role::wr) || !has(pins, pin_role::rd);
}

bool writing(std::uint32_t pins)
{
    return !has(pins, pin_role::wr);  // WR# low, or R/W# low on the 6800 bus
}

// Judges `measured` against the rule's limit (bus_timing.h).
void judge(const bus_timing& timing, capture_rule rule, std::uint64_t measured, const bus_event* access,
           std::uint64_t time_ps, capture_findings& findings)
{
    const std::uint64_t limit = timing.limits.limit_ps[index_of(rule)];
    if (limit == 0) return;
    const std::uint64_t r = timing.resolution_ps;
    // measured + r <= limit, and measured < limit + r, without overflow.
    const bool broken = r == 0 ? measured < limit : limit >= r && measured <= limit - r;
    if (broken) {
        rule_finding finding{time_ps,
                             rule,
                             access != nullptr,
                             access != nullptr && access->command,
                             access != nullptr ? access->byte : std::uint8_t{0},
                             measured,
                             limit};
        add_finding(findings, finding);
    } else if (r != 0 && (measured < limit || measured - limit < r)) {
        ++findings.unjudged[index_of(rule)];
    }
}

// The rules of an access ending at `end`: its strobe, the pause and cycle
// since the access before, the data setup, the reset.
void check_access(bus_timing& timing, std::uint64_t end, const bus_event* write, capture_findings& findings)
{
    if (timing.access_start_known)
        judge(timing, capture_rule::strobe_low, end - timing.access_start, write, end, findings);
    if (timing.have_previous && timing.access_start_known) {
        const bool after_read = !timing.previous_write;
        const capture_rule high = after_read            ? capture_rule::strobe_high_after_read
                                  : timing.access_write ? capture_rule::strobe_high_write_write
                                                        : capture_rule::strobe_high_write_read;
        const capture_rule cycle = after_read            ? capture_rule::cycle_after_read
                                   : timing.access_write ? capture_rule::cycle_write_write
                                                         : capture_rule::cycle_write_read;
        judge(timing, high, timing.access_start - timing.previous_end, write, end, findings);
        judge(timing, cycle, timing.access_start - timing.previous_start, write, end, findings);
    }
    // Data that never changed in the capture was set up at least since its start.
    if (write != nullptr) {
        const std::uint64_t valid = timing.data_changed ? timing.data_change : timing.first_time;
        if (timing.data_changed || end - valid < timing.limits.limit_ps[index_of(capture_rule::data_setup)])
            judge(timing, capture_rule::data_setup, end - valid, write, end, findings);
    }
    // An access while RESET# is low, or begun then, is the controller in
    // software's to note; the wait is to the first access begun after.
    if (!timing.in_reset && timing.released && timing.access_start >= timing.release) {
        judge(timing, capture_rule::oscillator_wait, timing.access_start - timing.release, write, end,
              findings);
        timing.released = false;  // only the first access after the reset waits
    }
}

bool reset_edges(bus_timing& timing, std::uint64_t time, std::uint32_t pins, capture_findings& findings,
                 const bus_event_sink& sink)
{
    if ((timing.captured & pin_bit(pin_role::res)) == 0) return true;
    const bool was_low = !has(timing.pins, pin_role::res), low = !has(pins, pin_role::res);
    if (was_low == low) return true;
    if (low) {
        timing.in_reset = timing.reset_fell = true;
        timing.reset_start = time;
        timing.released = false;
        return sink({bus_event_kind::reset_low, time, false, 0});
    }
    if (timing.reset_fell)
        judge(timing, capture_rule::reset_pulse, time - timing.reset_start, nullptr, time, findings);
    timing.in_reset = false;
    timing.released = true;
    timing.release = time;
    return sink({bus_event_kind::reset_high, time, false, 0});
}

}  // namespace

timing_limits limits_at_clock(std::optional<std::uint32_t> clock_khz)
{
    // Ts = 1 / f: 10^9 / kHz picoseconds; a multiple of it rounded up, so
    // that a limit never comes out below the HFS's.
    constexpr std::uint64_t kPsKhz = 1'000'000'000;
    timing_limits limits;
    for (const rule_limit& entry : kRuleLimits) {
        if (entry.periods != 0 && !clock_khz) continue;
        const std::uint64_t periods =
            entry.periods == 0 ? 0 : (entry.periods * kPsKhz + *clock_khz - 1) / *clock_khz;
        limits.limit_ps[index_of(entry.rule)] = periods + entry.extra_ps;
    }
    return limits;
}

bus_timing make_bus_timing(bus_mode bus, const timing_limits& limits, std::uint64_t resolution_ps,
                           std::uint32_t captured)
{
    bus_timing timing;
    timing.bus = bus;
    timing.limits = limits;
    timing.resolution_ps = resolution_ps;
    timing.captured = captured;
    return timing;
}

bool feed_pins(bus_timing& timing, std::uint64_t time_ps, std::uint32_t pins, capture_findings& findings,
               const bus_event_sink& sink)
{
    if (!timing.started) {
        timing.started = true;
        timing.first_time = time_ps;
        timing.pins = pins;
        timing.in_reset = (timing.captured & pin_bit(pin_role::res)) != 0 && !has(pins, pin_role::res);
        timing.in_access = accessing(timing.bus, pins);
        timing.access_write = writing(pins);
        // An access under way when the capture begins has no known start.
        timing.access_start_known = false;
        return timing.in_reset ? sink({bus_event_kind::reset_low, time_ps, false, 0}) : true;
    }
    const std::uint32_t before = timing.pins;
    if (!reset_edges(timing, time_ps, pins, findings, sink)) return false;
    const bool was_accessing = timing.in_access, now_accessing = accessing(timing.bus, pins);
    if (was_accessing && !now_accessing) {
        if (timing.access_write) {
            const bus_event write{bus_event_kind::write, time_ps, has(before, pin_role::a0),
                                  static_cast<std::uint8_t>(before & kDataPins)};
            check_access(timing, time_ps, &write, findings);
            timing.hold_pending = true;
            timing.held = write;
            if (!sink(write)) {
                timing.pins = pins;
                return false;
            }
        } else {
            check_access(timing, time_ps, nullptr, findings);
        }
        timing.have_previous = true;
        timing.previous_write = timing.access_write;
        timing.previous_start = timing.access_start;
        timing.previous_end = time_ps;
    }
    if (((before ^ pins) & kDataPins) != 0) {
        if (timing.hold_pending) {
            judge(timing, capture_rule::data_hold, time_ps - timing.held.time_ps, &timing.held,
                  timing.held.time_ps, findings);
        }
        timing.hold_pending = false;
        timing.data_changed = true;
        timing.data_change = time_ps;
    }
    if (!was_accessing && now_accessing) {
        // The data held until the next access began.
        timing.hold_pending = false;
        timing.access_start = time_ps;
        timing.access_start_known = true;
        timing.access_write = writing(pins);
    }
    timing.in_access = now_accessing;
    timing.pins = pins;
    return true;
}
