#include "c_text/number_text.h"
#include "tests/test_support.h"

#include <cstdio>

namespace {

// --- number text ----------------------------------------------------------------

TEST(number_text, matches_printf_for_every_byte)
{
    for (unsigned v = 0; v < 256; ++v) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%u, ", v);
        EXPECT_EQ(decimal_with_comma[v], expected);
        std::snprintf(expected, sizeof expected, "%#x, ", v);
        EXPECT_EQ(hex_with_comma[v], expected);
    }
    EXPECT_EQ(hex_with_comma[0], "0, ");
    EXPECT_EQ(hex_with_comma[15], "0xf, ");
    EXPECT_EQ(hex_with_comma[192], "0xc0, ");
    EXPECT_EQ(hex_with_comma[255], "0xff, ");
}
}  // namespace
