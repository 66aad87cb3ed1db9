#pragma once

// What every capture reader gives the bus decoder: the channels a capture
// names, how finely it tells time, and the levels of the controller's pins
// each time one of them changes.
//
// Times are picoseconds from the capture's start (64 bits: 213 days).
// The pins are one bit each in a pin word:
//   bit  12   11  10  9   8   7..0
//        RES  RD  CS  WR  A0  D7..D0
// In the 6800 mode of the bus RD is the pin E and WR the pin R/W#.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class pin_role : std::uint8_t { d0, d1, d2, d3, d4, d5, d6, d7, a0, wr, cs, rd, res };
inline constexpr unsigned kPinRoles = 13;

constexpr std::uint32_t pin_bit(pin_role role)
{
    return std::uint32_t{1} << static_cast<unsigned>(role);
}
inline constexpr std::uint32_t kDataPins = 0xFF;
/// A pin not captured idles at this level: every strobe and the reset are
/// active low, so high is "not asserted" (E of the 6800 bus is
/// active high: there a missing pin is an error, see capture_pins.h).
inline constexpr std::uint32_t kIdlePins = (std::uint32_t{1} << kPinRoles) - 1;

/// The channels of a capture and its time resolution: 0 when its times are
/// exact (a simulator's), else the sample period, rounded up.
struct capture_channels {
    std::vector<std::string> names;  // as the capture names them, in its order
    std::uint64_t resolution_ps = 0;
};

/// Which pin each channel is (kNoPin: none), index by the channel.
inline constexpr int kNoPin = -1;
using channel_pins = std::vector<int>;

/// Called with the pin word at each time it changes, and once at the
/// capture's first time; false stops the reading.
using pin_sink = std::function<bool(std::uint64_t time_ps, std::uint32_t pins)>;

/// Why a capture could not be read; one text each (capture_texts.h).
enum class capture_error {
    none,
    // VCD
    vcd_malformed,       // a header command or a value change not as VCD has them
    vcd_no_end,          // the header has no $enddefinitions
    vcd_bad_timescale,   // not 1, 10 or 100 of s, ms, us, ns, ps, fs
    vcd_unknown_signal,  // a value change for an identifier no $var declared
    vcd_time_backwards,  // a time before the one already reached
    // sigrok sessions (.sr)
    zip_malformed,      // no end of the central directory, or an entry beyond the file
    zip_unsupported,    // ZIP64, encryption, or a compression other than stored or deflate
    zip_inflate,        // a deflate stream that does not inflate to its stated size
    zip_too_large,      // an entry or the whole archive inflating past the limits
    sr_no_metadata,     // no "metadata" entry, or no logic device in it
    sr_bad_metadata,    // unit size, channel count or channel names not usable
    sr_bad_samplerate,  // missing, 0 or beyond 100 GHz
    sr_missing_chunk,   // logic-1-N missing while a later one exists, or none at all
    // both
    too_many_channels,
    no_channels,
    time_overflow,  // a time beyond 2^64 ps
};

struct capture_failure {
    capture_error error = capture_error::none;
    std::uint64_t line = 0;  // the VCD's line, 1 for the first; 0 where no line applies
};

/// "1 MHz", "24MHz", "100 kHz", "1.5 GHz", "500 Hz": the rate in hertz;
/// nullopt when malformed, 0 or beyond 100 GHz.
std::optional<std::uint64_t> parse_sample_rate(std::string_view text);

/// The sample period in picoseconds, rounded up.
constexpr std::uint64_t sample_period_ps(std::uint64_t rate_hz)
{
    constexpr std::uint64_t kPsPerSecond = 1'000'000'000'000;
    return (kPsPerSecond + rate_hz - 1) / rate_hz;
}
