#include "font/glyph_table.h"
#include "tests/font/font_fixtures.h"

#include <string>

namespace {

// --- the glyph table ----------------------------------------------------------

TEST(glyph_table, covers_space_to_z_in_code_order)
{
    EXPECT_EQ(glyph_table.size(), 4368u);
    for (std::size_t i = 0; i < 48; ++i) EXPECT_EQ(glyph_table[i], 0) << "space byte " << i;
    EXPECT_EQ(glyph_table[48 + 7], 0x03);  // first ink row of '!'
    // 'z' is the last glyph, drawn within the table's last 48 bytes.
    EXPECT_EQ(box_of('z').top, 10);
}

TEST(glyph_table, every_glyph_keeps_the_font_metrics)
{
    const std::string descending = "gjpqy,;()[]";
    for (char c = '!'; c <= 'z'; ++c) {
        SCOPED_TRACE(std::string("glyph '") + c + "'");
        const ink_box box = box_of(c);
        ASSERT_GE(box.bottom, 0) << "no ink";

        EXPECT_GE(box.top, c == '$' ? 6 : 7);
        int bottom = 18;
        if (descending.find(c) != std::string::npos) bottom = 21;
        if (c == 'Q') bottom = 19;
        if (c == '@' || c == '$' || c == '_') bottom = 20;
        if (c == '_') {
            EXPECT_EQ(box.top, 20);
        }
        if (c == '$') {
            EXPECT_EQ(box.top, 6);
        }
        const bool letter_or_digit = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (letter_or_digit || bottom != 18) {
            EXPECT_EQ(box.bottom, bottom);
        } else {
            EXPECT_LE(box.bottom, 18);
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            EXPECT_EQ(box.top, 7);
        }
        const std::string x_height = "acegmnopqrsuvwxyz";
        if (x_height.find(c) != std::string::npos) {
            EXPECT_EQ(box.top, 10);
        }
        const std::string ascending = "bdfhkl";
        if (ascending.find(c) != std::string::npos) {
            EXPECT_EQ(box.top, 7);
        }

        int left = 2;
        int right = 14;
        switch (c) {
            case 'W':
                left = 0, right = 15;
                break;
            case 'w':
                left = 0, right = 14;
                break;
            case '%':
                left = 1, right = 15;
                break;
            case 'M':
            case 'm':
            case 'Y':
                left = 1, right = 13;
                break;
            default:
                EXPECT_GE(box.left, left);
                EXPECT_LE(box.right, right);
                continue;
        }
        EXPECT_EQ(box.left, left);
        EXPECT_EQ(box.right, right);
    }
}
}  // namespace
