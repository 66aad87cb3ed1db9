#pragma once

// The characters a user's font is converted for: Unicode code points and
// ranges, decimal or 0x hex, separated by commas ("32-126,0xC4,0xDF").
// Blanks around numbers are allowed. Glyphs are written in the list's order,
// so the list may be in any order, but a code point may appear only once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The built-in font's set, space to 'z'.
inline constexpr std::string_view kDefaultCharList = "32-122";

/// Most characters a list may name: every glyph index fits 16 bits.
inline constexpr std::size_t kMaxListedChars = 65536;

enum class char_list_error { none, malformed, beyond_unicode, reversed, duplicate, too_long };

struct char_list {
    char_list_error error = char_list_error::none;
    std::uint32_t duplicate = 0;  ///< the repeated code point, for "duplicate"
    std::vector<std::uint32_t> code_points;
};

/// Parses `text` into its code points in the order listed.
char_list parse_char_list(std::string_view text);

/// The German text for a refused list (empty for none).
std::string char_list_message(const char_list& list);
