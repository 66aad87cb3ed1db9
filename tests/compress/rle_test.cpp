// The "rle" encoder's streams, worked out by hand from the format in
// include/s1dpack/unpack.h.

#include "compress/rle.h"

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
        {"one_byte", {0x42}, {0x00, 0x42}},
        {"two_equal", {9, 9}, {0x80, 9}},
        {"three_different", {1, 2, 3}, {0x02, 1, 2, 3}},
        {"run_129", repeated(129, 5), {0xFF, 5}},
        // 129 + 1: the one left over as a literal
        {"run_130", repeated(130, 5), {0xFF, 5, 0x00, 5}},
        {"literals_128", distinct_bytes(128), concat({{0x7F}, distinct_bytes(128)})},
        {"run_between_literals", {1, 2, 7, 7, 7, 3}, {0x01, 1, 2, 0x81, 7, 0x00, 3}},
    };
}

class rle_stream : public testing::TestWithParam<stream_case> {};

TEST_P(rle_stream, is_the_shortest)
{
    EXPECT_EQ(compress_rle(GetParam().data), GetParam().stream);
}

INSTANTIATE_TEST_SUITE_P(cases, rle_stream, testing::ValuesIn(stream_cases()),
                         [](const auto& tested) { return tested.param.name; });

TEST(rle_size, of_129_different_bytes_is_two_headers_more)
{
    EXPECT_EQ(compress_rle(distinct_bytes(129)).size(), 131u);
}

}  // namespace
