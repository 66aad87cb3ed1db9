// The "lzb" encoder's streams for inputs whose shortest stream can be
// worked out by hand from the format in include/s1dpack/unpack.h.

#include "compress/lzb.h"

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
        // 0 0: literals, 1
        {"one_byte", {0x42}, {0x00, 0x42}},
        // 0 0: literal 5A; 0 110: 3 at the first last distance, 1
        {"four_equal_bytes", repeated(4, 0x5A), {0x18, 0x5A}},
        // unpack.h's example: 0 1010100 (8 literals), 1 (match) 08 (distance)
        // 110 (4 bytes), 0 0 (1 literal), 0 1|10 (3 at the last distance)
        {"a_row_again_with_a_change",
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44, 0x99, 0x66, 0x77, 0x88},
         {0x54, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xE1, 0x08, 0x99, 0x80}},
    };
}

class lzb_stream : public testing::TestWithParam<stream_case> {};

TEST_P(lzb_stream, is_the_shortest)
{
    EXPECT_EQ(compress_lzb(GetParam().data), GetParam().stream);
}

INSTANTIATE_TEST_SUITE_P(cases, lzb_stream, testing::ValuesIn(stream_cases()),
                         [](const auto& tested) { return tested.param.name; });

struct size_case {
    std::string name;
    std::vector<std::uint8_t> data;
    std::size_t size;
};

// Where several streams are equally short, only the length is certain.
std::vector<size_case> size_cases()
{
    return {
        // a match of 6 from the zeros before the start: 1 + 5 gamma bits
        // in a bit byte and the distance byte (or a literal 0 and a repeat
        // of 5: 8 bits and the literal)
        {"six_zeros", repeated(6, 0), 2},
        // a match of 1000: 1 + 19 bits of gamma(999) = 20 bits in 3 bit
        // bytes, and the distance byte: 4; a literal 0 and a repeat of 999
        // take 1 + 1 + 1 + 19 bits and the literal: 4 as well
        {"1000_zeros", repeated(1000, 0), 4},
        // 256 different bytes, then the same 256: 256 literals (1 + 17
        // bits of gamma(256)) and a match at distance 256 (1 + 8 + 15
        // bits of gamma(255)): 34 bits in 5 bit bytes, 256 literals and a
        // distance byte
        {"distance_256", concat({distinct_bytes(256), distinct_bytes(256)}), 262},
        // nothing within 256 bytes repeats: 514 literals, 1 + 19 bits of
        // gamma(514) in 3 bit bytes
        {"distance_257", concat({distinct_bytes(256), {1}, distinct_bytes(256), {1}}), 517},
    };
}

class lzb_size : public testing::TestWithParam<size_case> {};

TEST_P(lzb_size, is_the_shortest)
{
    EXPECT_EQ(compress_lzb(GetParam().data).size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(cases, lzb_size, testing::ValuesIn(size_cases()),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
