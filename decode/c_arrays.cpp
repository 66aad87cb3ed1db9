// The arrays of a C source, token by token.

#include "decode/c_arrays.h"

#include "decode/text_lines.h"
#include "decode/written_bytes.h"

// Walks the tokens of a C source and copies out the values of the array definitions a caller
// wants, matched by name in upper case. The caller prepares each wanted array with a name and an
// expected count; one of the two walkers then drains the token window and fills in the values, the
// count and the lines for error reports. A walker returning nothing means only that the
// definitions parsed: an absent array or a wrong count is left for check_count, to be called
// afterwards. Values beyond the expected count are counted but not stored.
wanted_array wanted_of(std::string name, std::size_t expected)
{
    wanted_array array;
    array.name = std::move(name);
    array.expected = expected;
    return array;
}

namespace {

// Entries already found are passed over, so a second definition of a name gets nullptr and is
// parsed without being stored. The pointer leads into `wanted`, which must not grow while it is in
// use.
wanted_array* wanted_named(std::vector<wanted_array>& wanted, std::string_view name)
{
    const std::string key = upper(name);
    for (wanted_array& w : wanted) {
        if (!w.found && w.name == key) return &w;
    }
    return nullptr;
}

}  // namespace

std::optional<decoded_levels> picture_arrays_of(token_window& t, std::vector<wanted_array>& wanted)
{
    const auto cut_short = [&] { return failure(decode_error::truncated, t.scanner.line); };
    const auto unexpected = [&](const c_token& token) {
        // A refused token that begins with a digit counts as a bad number, a name or a directive
        // as unexpected text.
        const bool number = !token.directive && token.text()[0] >= '0' && token.text()[0] <= '9';
        return failure(number ? decode_error::bad_number : decode_error::unexpected_text, token.line);
    };
    while (t.peek(0) != nullptr) {
        // On a mismatch a single token is dropped, so in "static const uint8_t A[4]" the two
        // qualifiers go first and the match starts at the third token.
        if (!t.is(0, "uint8_t") || t.peek(2) == nullptr || !identifier(*t.peek(1)) || !t.is(2, "[")) {
            t.pop();
            continue;
        }
        // Looked up before the pops below take the name out of the window. With nullptr the
        // initialiser is still checked, so a malformed array nobody wants also ends the read.
        wanted_array* into = t.peek(1)->cut ? nullptr : wanted_named(wanted, t.peek(1)->text());
        t.pop();
        t.pop();
        // Past the dimensions and storage macro to "= {"; a declaration
        // without an initialiser ends at ";".
        while (t.peek(0) != nullptr && !t.is(0, "=") && !t.is(0, ";")) t.pop();
        if (t.peek(0) == nullptr) return cut_short();
        // The ";" stays in the window; the outer loop drops it as a mismatch.
        if (t.is(0, ";")) continue;
        t.pop();
        if (t.peek(0) == nullptr) return cut_short();
        if (!t.is(0, "{")) return failure(decode_error::unexpected_text, t.peek(0)->line);
        t.pop();
        if (into != nullptr) reserve_announced(into->bytes, into->expected);
        std::size_t count = 0;
        while (true) {
            const c_token* token = t.peek(0);
            if (token == nullptr) return cut_short();
            if (t.is(0, "}")) break;
            const auto value = token->directive || token->cut ? std::nullopt : hex_byte(token->text());
            if (!value) return unexpected(*token);
            if (into != nullptr) {
                // True once at most: with 4 expected, the fifth value arrives at count 4 and
                // leaves its line, and later ones only raise the count.
                if (count == into->expected) into->surplus_line = token->line;
                if (count < into->expected) into->bytes.push_back(*value);
            }
            ++count;
            t.pop();
            if (t.peek(0) == nullptr) return cut_short();
            // After a comma the loop looks for "}" first, so a trailing comma is accepted, as is
            // an empty initialiser with count 0.
            if (t.is(0, ",")) {
                t.pop();
            } else if (!t.is(0, "}")) {
                return failure(decode_error::unexpected_text, t.peek(0)->line);
            }
        }
        const std::size_t closing = t.peek(0)->line;
        t.pop();
        if (t.peek(0) == nullptr) return cut_short();
        if (!t.is(0, ";")) return failure(decode_error::unexpected_text, t.peek(0)->line);
        if (into != nullptr) {
            // Set only once the ";" was seen; a definition that fails earlier may leave bytes
            // behind but is not found.
            into->found = true;
            into->count = count;
            into->closing_line = closing;
        }
    }
    return std::nullopt;
}

namespace {

// A value of a font's arrays: a hex byte in the glyph bytes, a decimal, with
// a sign where it may be negative, in the metrics table.
std::optional<std::int64_t> font_value(token_window& t, bool metrics)
{
    bool negative = false;
    if (metrics && t.is(0, "-")) {
        negative = true;
        t.pop();
    }
    const c_token* token = t.peek(0);
    if (token == nullptr || token->directive || token->cut) return std::nullopt;
    std::optional<std::int64_t> value;
    if (metrics) {
        // Negated in 64 bits, so even the largest magnitude, 4294967295, keeps its value with a
        // sign.
        if (const auto n = decimal(token->text(), 0xFFFFFFFFu)) value = negative ? -std::int64_t{*n} : *n;
    } else if (const auto byte = hex_byte(token->text())) {
        value = *byte;
    }
    return value;
}

// The initialiser of a font's array, its braces nested as the writers nest
// them; its values go to `into` (when wanted), as many as expected. At the
// token after the opening brace.
std::optional<decoded_levels> font_initialiser(token_window& t, bool metrics, wanted_array* into,
                                               std::vector<std::int64_t>& values)
{
    const auto cut_short = [&] { return failure(decode_error::truncated, t.scanner.line); };
    // The caller has already taken the outer brace. Nesting is not recorded: "{{1, -2}, {3, 4}}"
    // gives four values in a row.
    std::size_t depth = 1;
    std::size_t count = 0;
    bool after_value = false;  // a value or a closed brace, which a comma or "}" must follow
    while (depth > 0) {
        const c_token* token = t.peek(0);
        if (token == nullptr) return cut_short();
        const std::size_t line = token->line;
        // Accepted after a value or a comma alike, which lets trailing commas and empty braces
        // through.
        if (t.is(0, "}")) {
            --depth;
            after_value = true;
            if (depth == 0 && into != nullptr) into->closing_line = line;
        } else if (t.is(0, ",") && after_value) {
            after_value = false;
        } else if (t.is(0, "{") && !after_value) {
            ++depth;
        } else if (!after_value) {
            const auto value = font_value(t, metrics);
            if (!value) {
                // Peeked afresh, because font_value may have popped a "-" and the token at fault
                // is then the one after it.
                const c_token* bad = t.peek(0);
                if (bad == nullptr) return cut_short();
                const bool number = !bad->directive && bad->text()[0] >= '0' && bad->text()[0] <= '9';
                return failure(number ? decode_error::bad_number : decode_error::unexpected_text, bad->line);
            }
            if (into != nullptr) {
                if (count == into->expected) into->surplus_line = line;
                if (count < into->expected) {
                    if (metrics) {
                        values.push_back(*value);
                    } else {
                        into->bytes.push_back(static_cast<std::uint8_t>(*value));
                    }
                }
            }
            ++count;
            after_value = true;
        } else {
            return failure(decode_error::unexpected_text, line);
        }
        // Takes the brace, the comma or the value just handled; font_value leaves the number
        // itself in the window.
        t.pop();
    }
    if (t.peek(0) == nullptr) return cut_short();
    if (!t.is(0, ";")) return failure(decode_error::unexpected_text, t.peek(0)->line);
    if (into != nullptr) {
        into->found = true;
        into->count = count;
    }
    return std::nullopt;
}

}  // namespace

std::optional<decoded_levels> font_arrays_of(token_window& t, const std::string& prefix, wanted_array& glyphs,
                                             wanted_array& metrics, std::vector<std::int64_t>& metric_values)
{
    // Compared with the type name in upper case, so `prefix` must be in upper case too: "F"
    // matches the type "F_glyph".
    const std::string metrics_type = prefix + "_GLYPH";
    while (t.peek(0) != nullptr) {
        const c_token* type = t.peek(0);
        const bool bytes_type = t.is(0, "uint8_t");
        const bool metrics_array = !type->directive && !type->cut && upper(type->text()) == metrics_type;
        if ((!bytes_type && !metrics_array) || t.peek(2) == nullptr || !identifier(*t.peek(1)) ||
            !t.is(2, "[")) {
            t.pop();
            continue;
        }
        const std::string name = t.peek(1)->cut ? std::string() : upper(t.peek(1)->text());
        wanted_array* into = nullptr;
        if (bytes_type && !glyphs.found && name == glyphs.name) into = &glyphs;
        if (metrics_array && !metrics.found && name == metrics.name) into = &metrics;
        t.pop();
        t.pop();
        while (t.peek(0) != nullptr && !t.is(0, "=") && !t.is(0, ";")) t.pop();
        if (t.peek(0) == nullptr) return failure(decode_error::truncated, t.scanner.line);
        if (t.is(0, ";")) continue;
        t.pop();
        if (t.peek(0) == nullptr) return failure(decode_error::truncated, t.scanner.line);
        if (!t.is(0, "{")) return failure(decode_error::unexpected_text, t.peek(0)->line);
        t.pop();
        if (into == &glyphs) reserve_announced(glyphs.bytes, glyphs.expected);
        // Metrics go to `metric_values` with their signs, and the bytes of `metrics` stay empty;
        // only its count and lines are filled.
        if (auto error = font_initialiser(t, metrics_array, into, metric_values)) return error;
    }
    return std::nullopt;
}

std::optional<decoded_levels> check_count(const wanted_array& array)
{
    if (!array.found) return failure(decode_error::missing_data, 0);
    if (array.count != array.expected) {
        // With 4 expected, five values are reported at the line of the fifth, three at the line of
        // the closing brace.
        return failure(decode_error::wrong_count,
                       array.count > array.expected ? array.surplus_line : array.closing_line);
    }
    return std::nullopt;
}
