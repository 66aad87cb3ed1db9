// The "lz" encoder's streams for inputs whose shortest stream can be worked
// out by hand from the format in include/s1dpack/unpack.h.

#include "compress/lz.h"

#include "tests/compress/compress_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct stream_case {
    std::string name;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> stream;
};

std::vector<stream_case> stream_cases()
{
    return {
        {"empty", {}, {}},
        // literal 1
        {"one_byte", {0x42}, {0x20, 0x42}},
        // literal 1, then the last distance (1 before any match) for 7 bytes
        {"eight_zeros", repeated(8, 0), {0x37, 0x00}},
        // literal 3, no match
        {"three_different", {1, 2, 3}, {0x60, 1, 2, 3}},
        // literal 1; repeat with match 15 and extension 0 (15 bytes)
        {"sixteen_zeros", repeated(16, 0), {0x3F, 0x00, 0x00}},
        // literal 1; repeat with match 15 and extension 255 (270 bytes)
        {"271_zeros", repeated(271, 0), {0x3F, 0x00, 0xFF}},
        // literal 7 + 249, match 15 with extension 256 - 17, distance 255 + 1
        {"distance_256", concat({distinct_bytes(256), distinct_bytes(256)}),
         concat({{0xEF, 249}, distinct_bytes(256), {239, 0xFF}})},
        // the same one byte shorter
        {"distance_255", concat({distinct_bytes(255), distinct_bytes(255)}),
         concat({{0xEF, 248}, distinct_bytes(255), {238, 0xFE}})},
    };
}

class lz_stream : public testing::TestWithParam<stream_case> {};

TEST_P(lz_stream, is_the_shortest)
{
    EXPECT_EQ(compress_lz(GetParam().data), GetParam().stream);
}

INSTANTIATE_TEST_SUITE_P(cases, lz_stream, testing::ValuesIn(stream_cases()),
                         [](const auto& tested) { return tested.param.name; });

struct size_case {
    std::string name;
    std::vector<std::uint8_t> data;
    std::size_t size;
};

// Where several streams are equally short, only the length is certain.
std::vector<size_case> size_cases()
{
    const std::vector<std::uint8_t> row{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    const std::vector<std::uint8_t> changed{0x11, 0x22, 0x33, 0x44, 0x99, 0x66, 0x77, 0x88};
    return {
        // 2 + 270 through the repeat (3 bytes), 1 more (1 byte)
        {"272_zeros", repeated(272, 0), 4},
        // 3 bytes as 271_zeros, then 270 more repeated (token, extension)
        {"541_zeros", repeated(541, 0), 5},
        // 3 bytes for the first 271; 99729 = 369 x 270 + 99: 370 repeats of
        // two bytes each
        {"100000_zeros", repeated(100000, 0), 743},
        // 8 literals (token, extension), match 4 at distance 8 (distance
        // byte); the changed byte as a literal, then 3 at the same distance
        // again without a distance byte: 11 + 2
        {"a_row_again_with_a_change", concat({row, changed}), 13},
        // no repetition within 256 bytes: 514 literals in two tokens of
        // 262 and 252, two bytes of header each
        {"distance_257", concat({distinct_bytes(256), {1}, distinct_bytes(256), {1}}), 518},
    };
}

class lz_size : public testing::TestWithParam<size_case> {};

TEST_P(lz_size, is_the_shortest)
{
    EXPECT_EQ(compress_lz(GetParam().data).size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(cases, lz_size, testing::ValuesIn(size_cases()),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
