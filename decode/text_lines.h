#pragma once

// The lines of the array texts, as the menu and s1dpack write them: lines
// with LF or CR LF ends, blanks around them no part of them; lines of
// values, each a byte in the text's notation ("%#x" hex or plain decimal)
// followed by a comma; the fixed lines the writers put out; and the
// numbers of those notations.

#include "decode/decoded_levels.h"
#include "decode/text_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text is kept a token at a time; a longer token is never one the decoder
// looks for (a byte, a keyword, a name of the header), so only its start is
// kept.
constexpr std::size_t kMaxTokenChars = 4096;

bool blank(char c);

std::string_view trimmed(std::string_view s);

// The whole lines of `text` (those ended by "\n"), blanks around them taken
// off: the lines a writer puts out with this text, as the decoder compares
// them.
std::vector<std::string_view> whole_lines_of(std::string_view text);

// The line that closes the array, as its writer puts it.
std::string_view closing_line_of(std::string_view file_tail);

// A byte as "0" or "0x" with one or two hex digits ("%#x" writes 0xf, 0x80, 0).
std::optional<std::uint8_t> hex_byte(std::string_view s);

// Plain decimal without leading zeros, at most `max`.
std::optional<std::uint32_t> decimal(std::string_view s, std::uint32_t max);

std::optional<std::uint8_t> decimal_byte(std::string_view s);

using byte_parser = std::optional<std::uint8_t> (*)(std::string_view);

// Lines of a text with LF or CR LF ends, numbered from 1. A last line
// without a line end counts as a line. Blanks around a line are no part of
// it; a line is read whole only as far as `limit` characters, beyond which
// it is no line the decoder looks for.
struct line_stream {
    char_stream chars;
    std::size_t number = 0;  // of the line last begun

    explicit line_stream(const text_reader& reader) : chars(reader) {}

    // True when another line begins here (and counts it).
    bool begin_line()
    {
        if (chars.peek() < 0) return false;
        ++number;
        return true;
    }

    // The rest of the line, trimmed; nullopt when it is longer than `limit`.
    std::optional<std::string> rest_of_line(std::size_t limit)
    {
        std::string text;
        std::string pending;  // blanks not yet known to lie inside the line
        bool too_long = false;
        for (int c = chars.get(); c >= 0 && c != '\n'; c = chars.get()) {
            const char ch = static_cast<char>(c);
            if (blank(ch)) {
                if (!text.empty() && pending.size() <= limit) pending += ch;
                continue;
            }
            if (text.size() + pending.size() + 1 > limit) {
                too_long = true;
                continue;
            }
            text += pending;
            pending.clear();
            text += ch;
        }
        if (too_long) return std::nullopt;
        return text;
    }

    // Skips the rest of the line; false when it holds more than blanks.
    bool blank_rest()
    {
        bool only_blanks = true;
        for (int c = chars.get(); c >= 0 && c != '\n'; c = chars.get()) {
            if (!blank(static_cast<char>(c))) only_blanks = false;
        }
        return only_blanks;
    }
};

// A line of values, each followed by a comma (the last one may go without);
// `take` gets each. Or the closing line, or a value that `parse` refuses.
struct value_line {
    enum class kind { values, closing, bad } what = kind::values;
    std::size_t count = 0;
};

template <typename Take>
value_line read_value_line(line_stream& lines, std::string_view closing, byte_parser parse, Take take)
{
    value_line result;
    std::array<char, 8> field{};
    std::size_t length = 0;
    bool broken = false;   // blanks inside, or longer than any value
    bool pending = false;  // blanks after the field's text
    bool any_comma = false;
    const auto field_value = [&]() -> std::optional<std::uint8_t> {
        if (broken) return std::nullopt;
        return parse(std::string_view(field.data(), length));
    };
    for (int c = lines.chars.get();; c = lines.chars.get()) {
        if (c < 0 || c == '\n') {
            if (length == 0 && !broken) return result;
            const std::string_view text(field.data(), length);
            if (!any_comma && !broken && text == closing) return {value_line::kind::closing, 0};
            const auto value = field_value();
            if (!value) return {value_line::kind::bad, 0};
            take(*value);
            ++result.count;
            return result;
        }
        const char ch = static_cast<char>(c);
        if (ch == ',') {
            const auto value = field_value();
            if (!value) return {value_line::kind::bad, 0};
            take(*value);
            ++result.count;
            any_comma = true;
            length = 0;
            broken = pending = false;
        } else if (blank(ch)) {
            if (length > 0 || broken) pending = true;
        } else if (pending || length == field.size()) {
            broken = true;
        } else {
            field[length++] = ch;
        }
    }
}

// The next line must be `expected`.
std::optional<decoded_levels> expect_line(line_stream& lines, std::string_view expected);

std::optional<decoded_levels> expect_lines(line_stream& lines, const std::vector<std::string_view>& expected);

// Everything after the closing line may only be blank.
std::optional<decoded_levels> expect_end(line_stream& lines);
