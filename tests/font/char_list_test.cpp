#include "font/char_list.h"
#include "font/font_message.h"
#include "tests/font/font_fixtures.h"

#include <vector>

namespace {

std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t c = first; c <= last; ++c) out.push_back(c);
    return out;
}

TEST(char_list, parses_code_points_and_ranges_in_list_order)
{
    struct {
        const char* text;
        std::vector<std::uint32_t> expected;
    } const cases[] = {
        // the default: the built-in set
        {"32-122", range(32, 122)},
        // a German set: ASCII and the umlauts, in the order given
        {"32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC",
         [] {
             auto list = range(32, 126);
             for (const std::uint32_t c : {0xC4u, 0xD6u, 0xDCu, 0xDFu, 0xE4u, 0xF6u, 0xFCu})
                 list.push_back(c);
             return list;
         }()},
        // order kept, not sorted
        {"200,100", code_points({200, 100})},
        // hex ranges, upper-case prefix and digits, blanks around numbers
        {" 0X41 - 0x43 , 0xdF ", code_points({0x41, 0x42, 0x43, 0xDF})},
        // beyond the basic plane, and the very last code point
        {"0x1F600,1114111", code_points({0x1F600, 0x10FFFF})},
        // leading zeros are plain decimal, not octal
        {"010", code_points({10})},
    };
    for (const auto& c : cases) {
        const char_list list = parse_char_list(c.text);
        EXPECT_EQ(list.error, char_list_error::none) << c.text;
        EXPECT_EQ(list.code_points, c.expected) << c.text;
    }
    EXPECT_EQ(parse_char_list(kDefaultCharList).code_points, range(32, 122));
    EXPECT_EQ(parse_char_list("0-65535").code_points.size(), 65536u);  // the most a list may hold
}

TEST(char_list, refuses_malformed_lists)
{
    struct {
        const char* text;
        char_list_error error;
    } const cases[] = {
        {"", char_list_error::malformed},
        {"65,", char_list_error::malformed},
        {",65", char_list_error::malformed},
        {"65-", char_list_error::malformed},
        {"65--66", char_list_error::malformed},
        {"x41", char_list_error::malformed},
        {"0x", char_list_error::malformed},
        {"0xG", char_list_error::malformed},
        {"65 66", char_list_error::malformed},
        {"-5", char_list_error::malformed},
        {"66-65", char_list_error::reversed},
        {"0x110000", char_list_error::beyond_unicode},
        {"65-99999999999999999999", char_list_error::beyond_unicode},
        {"0-65536", char_list_error::too_long},
        {"0-65535,70000", char_list_error::too_long},
        {"65,64-66", char_list_error::duplicate},
    };
    for (const auto& c : cases) {
        const char_list list = parse_char_list(c.text);
        EXPECT_EQ(list.error, c.error) << c.text;
        EXPECT_TRUE(list.code_points.empty()) << c.text;
    }
    EXPECT_EQ(char_list_message(parse_char_list("65,64-66")),
              "Zeichenliste: Zeichen U+0041 steht mehrfach darin");
    EXPECT_EQ(char_list_message(parse_char_list("66-65")),
              "Zeichenliste: Bereich mit dem groesseren Wert zuerst");
}
}  // namespace
