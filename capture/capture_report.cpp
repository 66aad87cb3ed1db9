/*
 * Puts the failures and findings of a capture into words. finding_notes is the widest entry: it
 * calls finding_text for each stored finding, which joins the moment, the byte, the rule's name,
 * the durations and the source. The wording comes from capture_texts, where the rule names and
 * order sources are indexed by the number of the capture_rule. The order of that enum therefore
 * matters to the tables and to the range comparisons here. The functions keep no state.
 */
#include "capture/capture_report.h"

#include "capture/capture_texts.h"

#include <array>
#include <cstdio>

// These checks catch a rule added without its text, but only by count: entries in the wrong order
// still compile and would label findings wrongly.
static_assert(capture_texts::rule_names.size() == kCaptureRules);
static_assert(capture_texts::order_sources.size() ==
              kCaptureRules - static_cast<std::size_t>(capture_rule::system_set_first));

namespace {

std::string_view error_text(capture_error error)
{
    using namespace capture_texts;
    // Without a default label a compiler can warn when a new error has no case. The value none
    // ends in an empty text.
    switch (error) {
        case capture_error::none:
            break;
        case capture_error::vcd_malformed:
            return vcd_malformed;
        case capture_error::vcd_no_end:
            return vcd_no_end;
        case capture_error::vcd_bad_timescale:
            return vcd_bad_timescale;
        case capture_error::vcd_unknown_signal:
            return vcd_unknown_signal;
        case capture_error::vcd_time_backwards:
            return vcd_time_backwards;
        case capture_error::zip_malformed:
            return zip_malformed;
        case capture_error::zip_unsupported:
            return zip_unsupported;
        case capture_error::zip_inflate:
            return zip_inflate;
        case capture_error::zip_too_large:
            return zip_too_large;
        case capture_error::sr_no_metadata:
            return sr_no_metadata;
        case capture_error::sr_bad_metadata:
            return sr_bad_metadata;
        case capture_error::sr_bad_samplerate:
            return sr_bad_samplerate;
        case capture_error::sr_missing_chunk:
            return sr_missing_chunk;
        case capture_error::too_many_channels:
            return too_many_channels;
        case capture_error::no_channels:
            return no_channels;
        case capture_error::time_overflow:
            return time_overflow;
    }
    return {};
}

// `value` / 10^places with `places` decimals.
std::string fixed(std::uint64_t value, unsigned places)
{
    // With value 41667 and 3 places the scale is 1000, so the quotient 41 and the remainder 667
    // give "41.667".
    std::uint64_t scale = 1;
    for (unsigned i = 0; i < places; ++i) scale *= 10;
    std::string fraction = std::to_string(value % scale);
    // std::to_string drops leading zeros, so a remainder of 5 at 3 places is padded to "005".
    // places must be at least 1: at 0 the remainder still prints as one digit and the unsigned
    // difference would wrap.
    fraction.insert(0, places - fraction.size(), '0');
    return std::to_string(value / scale) + "." + fraction;
}

// Nanoseconds shown with 6 decimals read as milliseconds: 1234567890 ps become 1234567 ns, then
// "1.234567". Picoseconds below a whole nanosecond are cut off, not rounded.
std::string time_text(std::uint64_t ps)
{
    // Milliseconds to the nanosecond.
    return fixed(ps / 1000, 6) + std::string(capture_texts::ms_unit);
}

std::string byte_text(const rule_finding& finding)
{
    // judge gets no access for a read and for the reset pulse alike, so the rule has to tell them
    // apart.
    if (!finding.has_byte)
        return std::string(finding.rule == capture_rule::reset_pulse ? capture_texts::reset_pin
                                                                     : capture_texts::read_access);
    // Two hex digits and the terminating null; a byte never needs more.
    std::array<char, 3> hex{};
    std::snprintf(hex.data(), hex.size(), "%02X", finding.byte);
    return std::string(finding.command ? capture_texts::command_byte : capture_texts::data_byte) + hex.data();
}

std::string_view source_of(capture_rule rule, bus_mode bus)
{
    const auto index = static_cast<std::size_t>(rule);
    // This test must come before the next one, as the order rules also lie above reset_pulse. The
    // subtraction makes their table start at 0: display_on_before_layers is 13, system_set_first
    // 11, so its entry is 2.
    if (rule >= capture_rule::system_set_first)
        return capture_texts::order_sources[index - static_cast<std::size_t>(capture_rule::system_set_first)];
    if (rule >= capture_rule::reset_pulse) return capture_texts::reset_source;
    return bus == bus_mode::m6800 ? capture_texts::timing_source_6800 : capture_texts::timing_source_8080;
}

}  // namespace

std::string capture_failure_text(const capture_failure& failure)
{
    std::string text;
    if (failure.line != 0) text = std::string(capture_texts::line_head) + std::to_string(failure.line) + ": ";
    return text + std::string(error_text(failure.error));
}

std::string pin_error_text(pin_error error, const std::string& name)
{
    using namespace capture_texts;
    // For channel_ambiguous the name is the channel as chosen, or the pin's name when map_pins was
    // searching the default names.
    switch (error) {
        case pin_error::none:
            break;
        case pin_error::channel_missing:
            return std::string(channel_missing) + name;
        case pin_error::pin_missing:
            return std::string(pin_missing_head) + name + std::string(pin_missing_tail);
        case pin_error::channel_ambiguous:
            return std::string(channel_ambiguous) + name;
        case pin_error::channel_twice:
            return std::string(channel_twice) + name;
    }
    return {};
}

std::string duration_text(std::uint64_t ps)
{
    constexpr std::uint64_t kPsPerMs = 1'000'000'000;
    constexpr std::uint64_t kPsPerUs = 1'000'000;
    // The largest unit is tried first. Since fixed cuts off, 999999999 ps stay "999.999" in the
    // next smaller unit and never show as 1000.000.
    if (ps >= kPsPerMs) return time_text(ps);
    if (ps >= kPsPerUs) return fixed(ps / 1000, 3) + std::string(capture_texts::us_unit);
    // Whole nanoseconds go without decimals; others keep all three, so nothing is lost below 1 us.
    if (ps % 1000 == 0) return std::to_string(ps / 1000) + std::string(capture_texts::ns_unit);
    return fixed(ps, 3) + std::string(capture_texts::ns_unit);
}

std::string moment_text(std::uint64_t ps)
{
    return std::string(capture_texts::at_head) + time_text(ps);
}

std::string finding_text(const rule_finding& finding, bus_mode bus)
{
    using namespace capture_texts;
    std::string text = moment_text(finding.time_ps) + std::string(comma) + byte_text(finding) +
                       std::string(colon) + std::string(rule_names[static_cast<std::size_t>(finding.rule)]);
    // Order rules carry 0 for both values and get no such clause. The unsigned subtraction relies
    // on judge reporting a timing rule only when measured is below limit: 200000 of 250000 ps
    // leaves 50 ns.
    if (finding.rule < capture_rule::system_set_first) {
        text += std::string(colon) + duration_text(finding.measured) + std::string(required) +
                duration_text(finding.limit) + std::string(comma) +
                duration_text(finding.limit - finding.measured) + std::string(too_short);
    }
    return text + std::string(source_open) + std::string(source_of(finding.rule, bus)) +
           std::string(source_close);
}

std::vector<std::string> finding_notes(const capture_findings& findings, bus_mode bus,
                                       std::uint64_t resolution_ps)
{
    std::vector<std::string> notes;
    for (const rule_finding& finding : findings.shown) notes.push_back(finding_text(finding, bus));
    // add_finding stores the first 20 but counts them all, so 25 findings give 20 notes and one
    // for the other 5.
    if (findings.total > findings.shown.size())
        notes.push_back(std::to_string(findings.total - findings.shown.size()) +
                        std::string(capture_texts::more_tail));
    // Undecided measurements are counted per rule, not stored, so each rule gets at most one note.
    // resolution_ps should be the value the capture was judged with.
    for (std::size_t rule = 0; rule < kCaptureRules; ++rule) {
        if (findings.unjudged[rule] == 0) continue;
        notes.push_back(std::string(capture_texts::rule_names[rule]) + std::string(capture_texts::colon) +
                        std::to_string(findings.unjudged[rule]) +
                        std::string(capture_texts::unjudged_middle) + duration_text(resolution_ps) +
                        std::string(capture_texts::unjudged_tail));
    }
    return notes;
}
