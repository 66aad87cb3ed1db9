#pragma once

// The text of every byte value as the array files write it, each followed by
// ", ". Formatting 4 million values one by one is what would make a large
// export slow; copying ready-made text is not.

#include <array>
#include <cstddef>
#include <string_view>

namespace number_text_detail {

inline constexpr std::size_t kSlot = 8;  // longest entry: "0xff, "

// Digits of `value` in `base`, most significant first, after `prefix`.
constexpr std::size_t put_number(char* out, unsigned value, unsigned base, std::string_view prefix)
{
    constexpr std::string_view digit_chars = "0123456789abcdef";
    std::size_t n = 0;
    for (const char c : prefix) out[n++] = c;
    char reversed[8]{};
    std::size_t count = 0;
    do {
        reversed[count++] = digit_chars[value % base];
        value /= base;
    } while (value != 0);
    while (count > 0) out[n++] = reversed[--count];
    out[n++] = ',';
    out[n++] = ' ';
    return n;
}

template <bool Hex>
struct storage {
    static constexpr auto chars = [] {
        std::array<char, 256 * kSlot> s{};
        for (unsigned v = 0; v < 256; ++v) {
            // printf's "%#x": the prefix only for nonzero values.
            const std::string_view prefix = Hex && v != 0 ? "0x" : "";
            put_number(s.data() + v * kSlot, v, Hex ? 16 : 10, prefix);
        }
        return s;
    }();
    static constexpr auto views = [] {
        std::array<std::string_view, 256> v{};
        for (unsigned i = 0; i < 256; ++i) {
            const char* start = chars.data() + i * kSlot;
            std::size_t length = 0;
            while (start[length] != ' ') ++length;
            v[i] = {start, length + 1};
        }
        return v;
    }();
};

}  // namespace number_text_detail

/// Every text below starts a slot of this many readable bytes, so a writer
/// with room to spare may copy the whole slot, one fixed-size copy, and then
/// move on by the text's length.
inline constexpr std::size_t kNumberTextSlot = number_text_detail::kSlot;

/// "0, " ... "255, ": plain decimal.
inline constexpr const std::array<std::string_view, 256>& decimal_with_comma =
    number_text_detail::storage<false>::views;

/// "0, ", "0x1, " ... "0xff, ": lower-case hexadecimal as printf's "%#x".
inline constexpr const std::array<std::string_view, 256>& hex_with_comma =
    number_text_detail::storage<true>::views;
