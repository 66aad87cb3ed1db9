#include "image/picture_text.h"
#include "tests/test_support.h"

#include <string>
#include <vector>

namespace {

// --- picture text -----------------------------------------------------------------

TEST(picture_text, draws_one_line_per_row_dark_as_hash)
{
    const std::vector<std::uint16_t> levels = {3, 2, 1, 0, 3, 0, 0, 3, 3, 1};
    EXPECT_EQ(picture_text(levels, 5, 2, " * "), " *  .+# \n * ##  +\n");
    EXPECT_EQ(picture_text(levels, 5, 0, " * "), "");
    EXPECT_EQ(picture_text(std::vector<std::uint16_t>(128, 0), 128, 1, ""), std::string(128, '#') + "\n");
}
}  // namespace
