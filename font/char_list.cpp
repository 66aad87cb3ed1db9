#include "font/char_list.h"

#include "font/font_message.h"
#include "font/user_font_texts.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

struct cursor {
    std::string_view text;
    std::size_t at = 0;

    void skip_blanks()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    bool take(char c)
    {
        skip_blanks();
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    bool done()
    {
        skip_blanks();
        return at == text.size();
    }
};

int digit_value(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// A number, saturated just above the last code point so that long digit
// strings cannot overflow; nullopt when there are no digits.
std::optional<std::uint32_t> take_number(cursor& in)
{
    in.skip_blanks();
    unsigned base = 10;
    if (in.text.substr(in.at, 2) == "0x" || in.text.substr(in.at, 2) == "0X") {
        base = 16;
        in.at += 2;
    }
    const std::size_t start = in.at;
    std::uint32_t value = 0;
    for (int digit; in.at < in.text.size() && (digit = digit_value(in.text[in.at], base)) >= 0; ++in.at) {
        value = std::min<std::uint32_t>(value * base + static_cast<std::uint32_t>(digit), kLastCodePoint + 1);
    }
    if (in.at == start) return std::nullopt;
    return value;
}

char_list failed(char_list_error error)
{
    char_list list;
    list.error = error;
    return list;
}

}  // namespace

char_list parse_char_list(std::string_view text)
{
    char_list list;
    cursor in{text};
    do {
        const std::optional<std::uint32_t> first = take_number(in);
        if (!first) return failed(char_list_error::malformed);
        std::uint32_t last = *first;
        if (in.take('-')) {
            const std::optional<std::uint32_t> end = take_number(in);
            if (!end) return failed(char_list_error::malformed);
            last = *end;
        }
        if (*first > kLastCodePoint || last > kLastCodePoint) return failed(char_list_error::beyond_unicode);
        if (last < *first) return failed(char_list_error::reversed);
        if (last - *first >= kMaxListedChars - list.code_points.size()) {
            return failed(char_list_error::too_long);
        }
        for (std::uint32_t c = *first; c <= last; ++c) list.code_points.push_back(c);
    } while (in.take(','));
    if (!in.done()) return failed(char_list_error::malformed);

    std::vector<std::uint32_t> sorted = list.code_points;
    std::sort(sorted.begin(), sorted.end());
    const auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
    if (repeated != sorted.end()) {
        list = failed(char_list_error::duplicate);
        list.duplicate = *repeated;
    }
    return list;
}

std::string char_list_message(const char_list& list)
{
    namespace t = user_font_texts;
    switch (list.error) {
        case char_list_error::none:
            return {};
        case char_list_error::malformed:
            return std::string(t::list_malformed);
        case char_list_error::beyond_unicode:
            return std::string(t::list_beyond_unicode);
        case char_list_error::reversed:
            return std::string(t::list_reversed);
        case char_list_error::duplicate:
            return with_value(t::list_duplicate, code_point_name(list.duplicate));
        case char_list_error::too_long:
            return std::string(t::list_too_long);
    }
    return {};
}
