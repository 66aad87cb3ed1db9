#include "system/crc32.h"
#include "tests/test_support.h"

#include <string>
#include <string_view>

namespace {

// The expected values are Python's zlib.crc32 of the same bytes; 0xcbf43926
// is also the check value that the catalogues of CRCs give for CRC-32.
TEST(crc32, matches_zlib)
{
    struct crc_case {
        std::string_view text;
        std::uint32_t crc;
    };
    const crc_case cases[] = {
        {"", 0x00000000u},
        {"a", 0xe8b7be43u},
        {"123456789", 0xcbf43926u},
        {"hello world", 0x0d4a1185u},
    };
    for (const crc_case& c : cases) EXPECT_EQ(crc32_update(0, c.text), c.crc) << c.text;
    const std::string bytes = "123456789";
    EXPECT_EQ(crc32_update(0, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
              0xcbf43926u);
}

TEST(crc32, continues_over_pieces)
{
    EXPECT_EQ(crc32_update(crc32_update(0, "hello "), "world"), 0x0d4a1185u);
    EXPECT_EQ(crc32_update(crc32_update(0, ""), "123456789"), 0xcbf43926u);
}

}  // namespace
