// Lines of the array texts, and the byte notations of their values.

#include "decode/text_lines.h"

#include "decode/written_bytes.h"

// Cuts text into trimmed lines and reads single values from their notation. The trimmed lines are
// views into the caller's text, so that text must outlive them. The parsers return nullopt for a
// notation they refuse. The expect functions work the other way round: nullopt means the text
// matched, and a value is the failure with its line number. They consume the line_stream as they
// go, so they have to be called in the order of the text.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> whole_lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    // Text after the last line end is dropped: "a\nb" gives only "a".
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(trimmed(text.substr(0, end)));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view closing_line_of(std::string_view file_tail)
{
    return trimmed(file_tail.substr(0, file_tail.find('\n')));
}

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::uint8_t> hex_byte(std::string_view s)
{
    if (s == "0") return std::uint8_t{0};
    // At most two digits follow the prefix, so the value stays within 255 and the cast below loses
    // nothing.
    if (s.size() < 3 || s.size() > 4 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
    unsigned value = 0;
    for (const char c : s.substr(2)) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<std::uint32_t> decimal(std::string_view s, std::uint32_t max)
{
    // Ten digits are enough for 4294967295, and the 64-bit sum cannot overflow before it is
    // compared with max.
    if (s.empty() || s.size() > 10 || (s[0] == '0' && s.size() > 1)) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint8_t> decimal_byte(std::string_view s)
{
    const auto value = decimal(s, 255);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

std::optional<decoded_levels> expect_line(line_stream& lines, std::string_view expected)
{
    // begin_line counts nothing at the end of the text, so the missing line is number + 1.
    if (!lines.begin_line()) return failure(decode_error::truncated, lines.number + 1);
    const auto line = lines.rest_of_line(expected.size());
    if (!line || *line != expected) return failure(decode_error::unexpected_text, lines.number);
    return std::nullopt;
}

std::optional<decoded_levels> expect_lines(line_stream& lines, const std::vector<std::string_view>& expected)
{
    for (const std::string_view line : expected) {
        if (auto error = expect_line(lines, line)) return error;
    }
    return std::nullopt;
}

std::optional<decoded_levels> expect_end(line_stream& lines)
{
    // blank_rest consumes the line it checks, which moves the loop on.
    while (lines.begin_line()) {
        if (!lines.blank_rest()) return failure(decode_error::unexpected_text, lines.number);
    }
    return std::nullopt;
}
