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
        // literal 1, r 1 and match 0: no match
        {"one_byte", {0x42}, {0x30, 0x42}},
        // the zeros before the start at the first last distance, 256: a
        // repeat of 14, the most a token holds
        {"fourteen_zeros", repeated(14, 0), {0x1E}},
        {"three_different", {1, 2, 3}, {0x70, 1, 2, 3}},
        // literal 1, a new match of 6 + 2 at distance 1
        {"nine_equal_bytes", repeated(9, 0x42), {0x26, 0x42, 0x01}},
        // a repeat of the extension byte's 255 bytes
        {"255_zeros", repeated(255, 0), {0x1F, 0xFF}},
        // 13 literals through the extension byte (15 bytes; two tokens take 16)
        {"thirteen_literals",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {0xF0, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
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
        // two tokens reach 255 + 14 bytes in 3 bytes; one more takes a fourth
        {"269_zeros", repeated(269, 0), 3},
        {"270_zeros", repeated(270, 0), 4},
        // 255 + 255 + 14 in 5 bytes is too few; three extensions, 6 bytes
        {"541_zeros", repeated(541, 0), 6},
        // the encoder's parts of 4096 bytes each end on a token: 14 parts
        // of 17 x 255 >= 4096 (16 x 255 + 14 falls 2 short), 34 bytes each,
        // then 2656 in 11 x 255 (10 x 255 + 14 falls short), 22: 498
        {"60000_zeros", repeated(60000, 0), 498},
        // 8 literals (token, extension), match 4 at distance 8 (distance
        // byte); the changed byte as a literal, then 3 at the same distance
        // again without a distance byte: 11 + 2
        {"a_row_again_with_a_change", concat({row, changed}), 13},
        // no repetition within 256 bytes: 514 literals in tokens of 255,
        // 255 and 4, two, two and one byte of header
        {"distance_257", concat({distinct_bytes(256), {1}, distinct_bytes(256), {1}}), 519},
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
