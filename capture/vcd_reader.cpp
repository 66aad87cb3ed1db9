/*
 * Reads a VCD text as a stream of words, first the declarations and then the value changes.
 * read_declarations serves both public functions: it builds the channel names, the map from
 * identifier to variables and the time scale, and notes where the changes begin. replay_vcd
 * continues from that place, collects the changes in a pin_state and passes the levels on when the
 * time moves forward. The declarations hold views into the text, so the text must outlive them.
 * The channel numbers follow the order of declaration, and the pins given to replay_vcd must use
 * the same order.
 */
#include "capture/vcd_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::uint64_t kNoTime = ~std::uint64_t{0};

// The text as whitespace-separated words, counting lines.
struct words {
    std::string_view text;
    std::size_t at = 0;
    std::uint64_t line = 1;

    std::optional<std::string_view> next()
    {
        // Line ends are counted while skipping the space before a word, so after a successful call
        // line is the line of the word returned. Error positions rely on this.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            if (text[at] == '\n') ++line;
            ++at;
        }
        if (at == text.size()) return std::nullopt;
        const std::size_t start = at;
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) == 0) ++at;
        return text.substr(start, at - start);
    }
};

// The words up to "$end", which is consumed; nullopt when the text ends first.
std::optional<std::vector<std::string_view>> until_end(words& in, std::size_t keep = 16)
{
    std::vector<std::string_view> body;
    for (std::optional<std::string_view> word; (word = in.next());) {
        if (*word == "$end") return body;
        // Words beyond keep are read but dropped, so a long body costs no memory and still ends at
        // its $end.
        if (body.size() < keep) body.push_back(*word);
    }
    return std::nullopt;
}

// The timescale as a multiplier and divisor of picoseconds.
struct time_scale {
    std::uint64_t multiply = 1000;  // 1 ns, the VCD default
    // Greater than 1 just for fs, where multiply is 1; a time is multiplied first and then
    // divided.
    std::uint64_t divide = 1;
};

std::optional<time_scale> parse_timescale(const std::vector<std::string_view>& body)
{
    // Joining the words makes "1 ns" and "1ns" the same.
    std::string joined;
    for (const std::string_view word : body) joined += word;
    std::size_t digits = 0;
    while (digits < joined.size() && std::isdigit(static_cast<unsigned char>(joined[digits])) != 0) ++digits;
    const std::string number = joined.substr(0, digits), unit = joined.substr(digits);
    std::uint64_t count = 0;
    if (number == "1") count = 1;
    if (number == "10") count = 10;
    if (number == "100") count = 100;
    constexpr std::array<std::pair<std::string_view, std::uint64_t>, 5> units{
        {{"s", 1'000'000'000'000}, {"ms", 1'000'000'000}, {"us", 1'000'000}, {"ns", 1'000}, {"ps", 1}}};
    if (count == 0) return std::nullopt;
    // 10 fs gives a divisor of 100, so a time of 250 becomes 2 ps; the rest is cut off.
    if (unit == "fs") return time_scale{1, 1000 / count};
    for (const auto& [name, ps] : units) {
        if (unit == name) return time_scale{count * ps, 1};
    }
    return std::nullopt;
}

// sigrok's VCD export: "Acquisition with 13/13 channels at 24 MHz".
std::uint64_t resolution_in_comment(const std::vector<std::string_view>& body)
{
    for (std::size_t i = 0; i + 2 < body.size(); ++i) {
        // An "at" that is not followed by a readable rate is passed over and the search goes on.
        // In the example above the two words joined are "24 MHz".
        if (body[i] != "at") continue;
        const std::string rate = std::string(body[i + 1]) + " " + std::string(body[i + 2]);
        if (const std::optional<std::uint64_t> hertz = parse_sample_rate(rate))
            return sample_period_ps(*hertz);
    }
    return 0;
}

// A declared $var: its channels are first .. first + width - 1, channel
// first + k carrying bit k of the value counted from its right end.
struct vcd_var {
    std::size_t first = 0;
    std::size_t width = 0;
};

struct vcd_declarations {
    capture_failure failure;
    std::vector<std::string> names;
    // One identifier can stand for several variables, and a change then applies to all of them.
    // The keys are views into the capture's text.
    std::unordered_map<std::string_view, std::vector<vcd_var>> by_id;
    time_scale scale;
    std::uint64_t resolution_ps = 0;
    std::size_t body = 0;  // where the changes begin
    // Lets the replay go on counting lines from here, so its errors carry line numbers of the
    // whole file.
    std::uint64_t body_line = 1;
};

// A bit index of a range: an optional "-" and at most 7 digits, so that
// no sum of two overflows.
std::optional<long> bit_index(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 7) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// "[7:0]" or "[3]": the bit index of value bit k, or nullopt.
std::optional<std::vector<long>> bit_indexes(std::string_view range, std::size_t width)
{
    std::vector<long> indexes(width);
    long msb = static_cast<long>(width) - 1, lsb = 0;
    if (!range.empty()) {
        if (range.size() < 2 || range.front() != '[' || range.back() != ']') return std::nullopt;
        const std::string_view inner = range.substr(1, range.size() - 2);
        const std::size_t colon = inner.find(':');
        const std::optional<long> high = bit_index(inner.substr(0, colon));
        // A single index is a range of one bit, so "[3]" passes just for width 1.
        const std::optional<long> low =
            colon == std::string_view::npos ? high : bit_index(inner.substr(colon + 1));
        if (!high || !low) return std::nullopt;
        msb = *high;
        lsb = *low;
        const long span = msb >= lsb ? msb - lsb + 1 : lsb - msb + 1;
        // The range must span exactly the declared size: "[7:0]" with size 4 is refused.
        if (static_cast<std::size_t>(span) != width) return std::nullopt;
    }
    for (std::size_t k = 0; k < width; ++k) {
        const long step = static_cast<long>(k);
        // Value bit 0 is the rightmost digit and belongs to lsb. For "[7:0]" bit 0 gets index 0;
        // for "[0:7]" it gets index 7 and the indexes count down.
        indexes[k] = msb >= lsb ? lsb + step : lsb - step;
    }
    return indexes;
}

capture_error add_var(vcd_declarations& decl, const std::vector<std::string_view>& body)
{
    // type size id reference [range]
    if (body.size() < 4) return capture_error::vcd_malformed;
    char* end = nullptr;
    const std::string size_text(body[1]);
    const unsigned long width = std::strtoul(size_text.c_str(), &end, 10);
    // Anything left after the digits, as in "8x", is refused. A number too large for strtoul
    // becomes the largest value and fails the channel limit below, unless the variable is real or
    // string.
    if (*end != '\0' || width == 0) return capture_error::vcd_malformed;
    // These are registered all the same, so that their later changes are not taken for an unknown
    // signal.
    if (body[0] == "real" || body[0] == "string") {
        decl.by_id[body[2]].push_back({decl.names.size(), 0});  // no levels, no channels
        return capture_error::none;
    }
    // Testing width by itself first keeps the sum from wrapping around.
    if (width > kMaxCaptureChannels || decl.names.size() + width > kMaxCaptureChannels)
        return capture_error::too_many_channels;
    std::string_view reference = body[3], range = body.size() > 4 ? body[4] : std::string_view();
    // The range may be a word of its own or attached to the name, as in "D[7:0]"; an attached one
    // wins.
    if (const std::size_t bracket = reference.find('['); bracket != std::string_view::npos) {
        range = reference.substr(bracket);
        reference = reference.substr(0, bracket);
    }
    // A one-bit signal keeps its plain name unless it has a range: "D" stays "D", while "D [3]"
    // becomes "D[3]".
    const bool vector = !range.empty() || width > 1;
    const std::optional<std::vector<long>> indexes = bit_indexes(range, width);
    if (!indexes) return capture_error::vcd_malformed;
    const vcd_var var{decl.names.size(), width};
    for (const long index : *indexes) {
        decl.names.push_back(vector ? std::string(reference) + "[" + std::to_string(index) + "]"
                                    : std::string(reference));
    }
    decl.by_id[body[2]].push_back(var);
    return capture_error::none;
}

vcd_declarations read_declarations(std::string_view text)
{
    vcd_declarations decl;
    words in{text};
    auto malformed = [&](capture_error error = capture_error::vcd_malformed) {
        // The line is where reading stands, so for a bad body it is the line of that body's $end.
        if (decl.failure.error == capture_error::none) decl.failure = {error, in.line};
        return decl;
    };
    for (std::optional<std::string_view> word; (word = in.next());) {
        if (word->empty() || word->front() != '$') return malformed();
        const std::string_view keyword = *word;
        // The body is consumed for keywords of no interest too, which is how they are skipped.
        // Comments keep more words because the sample rate may stand well inside them.
        const std::optional<std::vector<std::string_view>> body =
            until_end(in, keyword == "$comment" ? 64 : 16);
        if (!body) return malformed(capture_error::vcd_no_end);
        if (keyword == "$enddefinitions") {
            // Real and string variables add no names, so a file with nothing else ends here.
            if (decl.names.empty()) return malformed(capture_error::no_channels);
            decl.body = in.at;
            decl.body_line = in.line;
            return decl;
        }
        if (keyword == "$timescale") {
            const std::optional<time_scale> scale = parse_timescale(*body);
            if (!scale) return malformed(capture_error::vcd_bad_timescale);
            decl.scale = *scale;
        } else if (keyword == "$var") {
            if (const capture_error error = add_var(decl, *body); error != capture_error::none)
                return malformed(error);
        } else if (keyword == "$comment" && decl.resolution_ps == 0) {
            // Comments are searched until one yields a rate; 0 remains when none does.
            decl.resolution_ps = resolution_in_comment(*body);
        }
    }
    return malformed(capture_error::vcd_no_end);
}

// The levels of the pins and how they change; x and z change nothing.
struct pin_state {
    // A pin that no channel drives, or whose channel has shown only x or z so far, stays at its
    // idle level.
    std::uint32_t pins = kIdlePins;
    void set(int pin, char level)
    {
        if (pin == kNoPin) return;
        const std::uint32_t bit = std::uint32_t{1} << pin;
        if (level == '0') pins &= ~bit;
        if (level == '1') pins |= bit;
    }
};

// Sets the bits from the right end of the value and reports whether all its characters were
// allowed. A value longer than the variable loses its leftmost digits.
bool apply_vector(pin_state& state, const channel_pins& pins, const vcd_var& var, std::string_view value)
{
    if (value.empty()) return false;
    // Short values are extended on the left: by 0 after a leading 1 or 0, by x or z after those.
    // For width 8, "1" means 00000001 and "x1" leaves the upper seven bits as they were.
    const char fill = value.front() == '1' ? '0' : value.front();
    for (std::size_t k = 0; k < var.width; ++k) {
        const char level = k < value.size() ? value[value.size() - 1 - k] : fill;
        state.set(pins[var.first + k], static_cast<char>(std::tolower(static_cast<unsigned char>(level))));
    }
    // The check comes after the bits were set; on false replay_vcd returns without another flush,
    // so those levels do not reach the sink.
    return std::all_of(value.begin(), value.end(), [](char c) {
        return std::string_view("01xXzZuU-").find(c) != std::string_view::npos;
    });
}

}  // namespace

vcd_header read_vcd_header(std::string_view text)
{
    vcd_declarations decl = read_declarations(text);
    vcd_header header;
    header.failure = decl.failure;
    if (decl.failure.error != capture_error::none) return header;
    header.channels.names = std::move(decl.names);
    header.channels.resolution_ps = decl.resolution_ps;
    return header;
}

capture_failure replay_vcd(std::string_view text, const channel_pins& pins, const pin_sink& sink)
{
    const vcd_declarations decl = read_declarations(text);
    if (decl.failure.error != capture_error::none) return decl.failure;
    // Channel numbers index pins without a further check, so the lengths must agree.
    if (pins.size() != decl.names.size()) return {capture_error::no_channels, 0};
    words in{text, decl.body, decl.body_line};
    pin_state state;
    // raw_now is in units of the file and now in ps. The order is checked on raw_now because with
    // fs several different times fall on the same ps.
    std::uint64_t now = 0, raw_now = 0;
    std::uint32_t shown = 0;
    bool any_shown = false;
    // Passes on the state reached at now, the first one in any case and later ones just when they
    // differ. Changes under one time stamp are merged, so a pin that goes low and high again at
    // the same time causes no call.
    auto flush = [&] {
        if (any_shown && state.pins == shown) return true;
        any_shown = true;
        shown = state.pins;
        return sink(now, state.pins);
    };
    auto lookup = [&](std::string_view id) -> const std::vector<vcd_var>* {
        const auto found = decl.by_id.find(id);
        return found == decl.by_id.end() ? nullptr : &found->second;
    };
    for (std::optional<std::string_view> word; (word = in.next());) {
        const std::string_view w = *word;
        const char first = w.front();
        if (first == '$') {
            // $dumpvars / $dumpall / $dumpon / $dumpoff hold changes; $end closes them.
            if (w == "$comment" && !until_end(in, 0)) return {capture_error::vcd_no_end, in.line};
            // Skipping only the keyword leaves the changes inside a dump block to be read like
            // others; the closing $end is skipped the same way.
            continue;
        }
        if (first == '#') {
            std::uint64_t time = 0;
            if (w.size() == 1) return {capture_error::vcd_malformed, in.line};
            for (const char c : w.substr(1)) {
                if (std::isdigit(static_cast<unsigned char>(c)) == 0)
                    return {capture_error::vcd_malformed, in.line};
                // Leaves room for one more digit, even a 9: the largest value let through, times
                // 10 plus 9, still fits in 64 bits.
                if (time > (kNoTime - 9) / 10) return {capture_error::time_overflow, in.line};
                time = time * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (time < raw_now) return {capture_error::vcd_time_backwards, in.line};
            if (time > kNoTime / decl.scale.multiply) return {capture_error::time_overflow, in.line};
            // Must come before now is updated, since the collected changes belong to the old time.
            // In a file whose first stamp is #100 this reports the levels at time 0.
            if (time != raw_now && !flush()) return {};
            raw_now = time;
            now = time * decl.scale.multiply / decl.scale.divide;
            continue;
        }
        if (first == 'b' || first == 'B' || first == 'r' || first == 'R' || first == 's' || first == 'S') {
            // These kinds put the identifier in a word of its own. For r and s it has to be read
            // as well, or it would be taken for the next change.
            const std::optional<std::string_view> id = in.next();
            if (!id) return {capture_error::vcd_malformed, in.line};
            const std::vector<vcd_var>* vars = lookup(*id);
            if (vars == nullptr) return {capture_error::vcd_unknown_signal, in.line};
            if (first == 'b' || first == 'B') {
                for (const vcd_var& var : *vars) {
                    if (!apply_vector(state, pins, var, w.substr(1)))
                        return {capture_error::vcd_malformed, in.line};
                }
            }
            continue;
        }
        // A scalar change is one word, as in "1!": the level, then an identifier of at least one
        // character.
        if (std::string_view("01xXzZ").find(first) == std::string_view::npos || w.size() < 2)
            return {capture_error::vcd_malformed, in.line};
        const std::vector<vcd_var>* vars = lookup(w.substr(1));
        if (vars == nullptr) return {capture_error::vcd_unknown_signal, in.line};
        for (const vcd_var& var : *vars) {
            // A scalar change to a wider variable sets each of its bits to that level.
            for (std::size_t k = 0; k < var.width; ++k) state.set(pins[var.first + k], first);
        }
    }
    // No time stamp follows the last changes, so they are passed on here. The answer is ignored
    // because nothing is left to stop.
    flush();
    return {};
}
