#include "font/font_message.h"

std::string code_point_name(std::uint32_t code_point)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[code_point % 16]);
        code_point /= 16;
    } while (code_point != 0);
    if (hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
    return "U+" + hex;
}

std::string with_value(std::string_view text, std::string_view value)
{
    std::string out(text);
    const std::size_t at = out.find('%');
    if (at != std::string::npos) out.replace(at, 1, value);
    return out;
}
