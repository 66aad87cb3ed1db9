// Round trips through the encoders and the firmware's decoders, both as C
// and as C++, and the decoders' answers to damaged streams.

#include "compress/compression.h"

#include "font/glyph_table.h"
#include "image/layout/pack.h"
#include "image/steps/dither.h"
#include "tests/compress/compress_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A 320 x 240 picture of soft gradients and a disc, dithered to four
/// levels and packed as s1dpack writes it.
std::vector<std::uint8_t> dithered_picture(dither_mode mode)
{
    const std::uint32_t width = 320;
    const std::uint32_t height = 240;
    std::vector<std::uint16_t> cells(width * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t dx = x > 200 ? x - 200 : 200 - x;
            const std::uint32_t dy = y > 120 ? y - 120 : 120 - y;
            cells[y * width + x] =
                static_cast<std::uint16_t>(dx * dx + dy * dy < 3600 ? 40 + y / 2 : x * 255 / width);
        }
    }
    dither_levels(cells, width, height, 4, mode);
    pack_rows_in_place(cells, width, height, 2, kFillLevel);
    std::vector<std::uint8_t> bytes(width / 4 * height);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(cells[i]);
    return bytes;
}

/// Rows of 80 bytes, each the one above with a byte changed: the row pitch
/// of a 320 pixel wide picture at 2 bits a pixel.
std::vector<std::uint8_t> rows_with_changes()
{
    std::vector<std::uint8_t> bytes = random_bytes(80, 7);
    for (std::size_t row = 1; row < 60; ++row) {
        for (std::size_t i = 0; i < 80; ++i) bytes.push_back(bytes[bytes.size() - 80]);
        bytes[bytes.size() - 1 - row % 80] ^= 0x5A;
    }
    return bytes;
}

struct round_trip_case {
    std::string name;
    std::vector<std::uint8_t> data;
};

std::vector<round_trip_case> round_trip_cases()
{
    const std::vector<std::uint8_t> glyphs(glyph_table.begin(), glyph_table.end());
    return {
        {"empty", {}},
        {"one_byte", {0x42}},
        {"two_equal_bytes", {0xAA, 0xAA}},
        {"three_different", {1, 2, 3}},
        {"long_run", repeated(100000, 0x00)},
        {"run_after_byte", concat({{0xFF}, repeated(5000, 0x55)})},
        {"incompressible", random_bytes(5000, 1)},
        {"literals_262", random_bytes(262, 2)},
        {"literals_263", random_bytes(263, 3)},
        {"literals_524_and_match", concat({random_bytes(524, 4), repeated(300, 9)})},
        {"runs_129_130", concat({repeated(129, 1), repeated(130, 2), repeated(131, 3)})},
        {"matches_272_273", concat({{5}, repeated(272, 0), {6}, repeated(273, 0)})},
        {"distance_1", concat({{7, 8}, repeated(40, 8)})},
        {"distance_255", concat({distinct_bytes(255), distinct_bytes(255)})},
        {"distance_256", concat({distinct_bytes(256), distinct_bytes(256)})},
        {"distance_257", concat({distinct_bytes(256), {1}, distinct_bytes(256), {1}})},
        {"row_pitch", rows_with_changes()},
        // The encoder's parts are 64 KiB: a block repeated across the border.
        {"across_parts",
         concat({random_bytes(65500, 5), random_bytes(100, 6), random_bytes(100, 6), random_bytes(100, 6)})},
        {"builtin_font", glyphs},
        {"picture_nearest", dithered_picture(dither_mode::nearest)},
        {"picture_bayer", dithered_picture(dither_mode::bayer)},
        {"picture_floyd_steinberg", dithered_picture(dither_mode::floyd_steinberg)},
    };
}

class round_trip : public testing::TestWithParam<std::tuple<compression, round_trip_case>> {};

TEST_P(round_trip, gives_the_original_bytes)
{
    const auto& [scheme, c] = GetParam();
    const std::vector<std::uint8_t> stream = compress_bytes(scheme, c.data);
    const decoded in_c = decode_in_c(scheme, stream, c.data.size());
    EXPECT_EQ(in_c.status, 0);
    EXPECT_FALSE(in_c.overflowed);
    EXPECT_EQ(in_c.bytes, c.data);
    EXPECT_EQ(decompress_bytes(scheme, stream, c.data.size()), c.data);
    // The same bytes again: nothing in the encoder depends on its history.
    EXPECT_EQ(compress_bytes(scheme, c.data), stream);
}

INSTANTIATE_TEST_SUITE_P(cases, round_trip,
                         testing::Combine(testing::Values(compression::lz, compression::rle),
                                          testing::ValuesIn(round_trip_cases())),
                         [](const auto& tested) {
                             return std::string(compression_name(std::get<0>(tested.param))) + "_" +
                                    std::get<1>(tested.param).name;
                         });

struct damaged_case {
    std::string name;
    compression scheme;
    std::vector<std::uint8_t> stream;
    std::size_t out_len;
    int status;
};

// Worked out by hand from the formats in include/s1dpack/unpack.h.
std::vector<damaged_case> damaged_cases()
{
    const int truncated = -1;
    const int overrun = -2;
    return {
        {"lz_nothing_for_one_byte", compression::lz, {}, 1, truncated},
        {"lz_literal_missing", compression::lz, {0x30}, 1, truncated},
        {"lz_literal_extension_missing", compression::lz, {0xF0}, 10, truncated},
        {"lz_match_extension_missing", compression::lz, {0x3F, 0x42}, 40, truncated},
        {"lz_distance_missing", compression::lz, {0x21, 0x42}, 4, truncated},
        {"lz_literals_past_the_end", compression::lz, {0x50, 1, 2}, 1, overrun},
        {"lz_match_past_the_end", compression::lz, {0x25, 0x42, 0x01}, 5, overrun},
        {"lz_repeat_past_the_end", compression::lz, {0x33, 0x42}, 3, overrun},
        {"lz_bytes_after_the_end", compression::lz, {0x30, 0x42, 0x10}, 1, overrun},
        {"lz_stream_for_nothing", compression::lz, {0x30, 0x42}, 0, overrun},
        {"rle_nothing_for_one_byte", compression::rle, {}, 1, truncated},
        {"rle_run_byte_missing", compression::rle, {0x80}, 2, truncated},
        {"rle_literals_missing", compression::rle, {0x02, 1}, 3, truncated},
        {"rle_run_past_the_end", compression::rle, {0x81, 7}, 2, overrun},
        {"rle_literals_past_the_end", compression::rle, {0x01, 1, 2}, 1, overrun},
        {"rle_bytes_after_the_end", compression::rle, {0x00, 5, 9}, 1, overrun},
    };
}

class damaged : public testing::TestWithParam<damaged_case> {};

TEST_P(damaged, stops_with_its_error)
{
    const damaged_case& c = GetParam();
    const decoded in_c = decode_in_c(c.scheme, c.stream, c.out_len);
    EXPECT_EQ(in_c.status, c.status);
    EXPECT_FALSE(in_c.overflowed);
    EXPECT_EQ(decompress_bytes(c.scheme, c.stream, c.out_len), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(cases, damaged, testing::ValuesIn(damaged_cases()),
                         [](const auto& tested) { return tested.param.name; });

struct decoding_case {
    std::string name;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> bytes;
};

/// 255 literals (1, 2, .. 255) in a token without a match, then the 256th (0)
/// and a new match of 2 at distance byte 0: 256 back, the first two again.
std::vector<std::uint8_t> literals_then_distance_256()
{
    std::vector<std::uint8_t> stream{0xF0, 0xFF};
    for (int i = 1; i <= 255; ++i) stream.push_back(static_cast<std::uint8_t>(i));
    return concat({stream, {0x20, 0x00, 0x00}});
}

std::vector<std::uint8_t> bytes_1_to_255_0_1_2()
{
    std::vector<std::uint8_t> bytes;
    for (int i = 1; i <= 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return concat({bytes, {1, 2}});
}

// Streams the encoder does not write, decoded by hand from the format.
std::vector<decoding_case> decoding_cases()
{
    return {
        // literal 0x42, a new match of 1 + 2 at distance 5: before the start
        {"match_before_the_start_copies_zeros", {0x21, 0x42, 0x05}, {0x42, 0, 0, 0}},
        // a repeat of 3 at the first last distance, 256: zeros
        {"first_repeat_at_distance_256", {0x13}, {0, 0, 0}},
        {"distance_byte_0_is_256", literals_then_distance_256(), bytes_1_to_255_0_1_2()},
        // literal 0x42, a new match with extension 254: 254 + 2 in 8 bits, none
        {"new_match_extension_254_is_empty", {0x2F, 0x42, 0xFE, 0x07}, {0x42}},
        // a token of nothing (r 1, match 0) before the last byte
        {"token_of_nothing", {0x10, 0x30, 0x42}, {0x42}},
    };
}

class lz_decoding : public testing::TestWithParam<decoding_case> {};

TEST_P(lz_decoding, gives_the_bytes_worked_out)
{
    const decoding_case& c = GetParam();
    const decoded in_c = decode_in_c(compression::lz, c.stream, c.bytes.size());
    EXPECT_EQ(in_c.status, 0);
    EXPECT_EQ(in_c.bytes, c.bytes);
    EXPECT_EQ(decompress_bytes(compression::lz, c.stream, c.bytes.size()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(cases, lz_decoding, testing::ValuesIn(decoding_cases()),
                         [](const auto& tested) { return tested.param.name; });

TEST(damaged, every_cut_of_a_stream_is_truncated_and_every_addition_an_overrun)
{
    const std::vector<std::uint8_t> glyphs(glyph_table.begin(), glyph_table.end());
    for (compression scheme : {compression::lz, compression::rle}) {
        const std::vector<std::uint8_t> stream = compress_bytes(scheme, glyphs);
        for (std::size_t cut = 0; cut < stream.size(); ++cut) {
            const std::vector<std::uint8_t> part(stream.begin(),
                                                 stream.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_EQ(decode_in_c(scheme, part, glyphs.size()).status, -1) << compression_name(scheme) << cut;
        }
        EXPECT_EQ(decode_in_c(scheme, concat({stream, {0x00}}), glyphs.size()).status, -2);
        EXPECT_EQ(decode_in_c(scheme, concat({stream, {0x10}}), glyphs.size()).status, -2);
    }
}

TEST(compression_names, are_the_command_line_words)
{
    for (compression scheme : {compression::none, compression::lz, compression::rle}) {
        EXPECT_EQ(compression_from_name(compression_name(scheme)), scheme);
    }
    EXPECT_EQ(compression_name(compression::lz), "lz");
    EXPECT_EQ(compression_name(compression::rle), "rle");
    EXPECT_EQ(compression_from_name("LZ"), std::nullopt);
    EXPECT_EQ(compression_number(compression::none), 0);
    EXPECT_EQ(compression_number(compression::lz), 1);
    EXPECT_EQ(compression_number(compression::rle), 2);
}

}  // namespace
