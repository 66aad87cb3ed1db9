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
        // The encoders' parts are 4 KiB (lz) and 8 KiB (lzb): a block
        // repeated across a border of both.
        {"across_parts",
         concat({random_bytes(8150, 5), random_bytes(100, 6), random_bytes(100, 6), random_bytes(100, 6)})},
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
                         testing::Combine(testing::Values(compression::lz, compression::rle,
                                                          compression::lzb),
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
        {"lzb_nothing_for_one_byte", compression::lzb, {}, 1, truncated},
        // 0 0: literals, 1; the byte is missing
        {"lzb_literal_missing", compression::lzb, {0x00}, 1, truncated},
        // 1: a match; its distance byte is missing
        {"lzb_distance_missing", compression::lzb, {0x80}, 4, truncated},
        // 0 10 10 10 1: literals, a gamma code that goes on past the stream
        {"lzb_gamma_cut", compression::lzb, {0x55}, 100, truncated},
        // 0 100: 2 literals for 1 byte
        {"lzb_literals_past_the_end", compression::lzb, {0x40, 1, 2}, 1, overrun},
        // 1, distance 1, 10110: 6 bytes for 5
        {"lzb_match_past_the_end", compression::lzb, {0xD8, 0x01}, 5, overrun},
        // 0 0: literal 0x42; 0 10 11 0: 5 at the last distance, 6 bytes for 3
        {"lzb_repeat_past_the_end", compression::lzb, {0x16, 0x42}, 3, overrun},
        // 0 then 1s: 3, 7, .. 511, and one more 1 would take it past 1000
        {"lzb_gamma_past_the_end", compression::lzb, {0x7F, 0xFF, 0xFF}, 1000, overrun},
        {"lzb_bytes_after_the_end", compression::lzb, {0x00, 0x42, 0x00}, 1, overrun},
        {"lzb_stream_for_nothing", compression::lzb, {0x00, 0x42}, 0, overrun},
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

// The "lzb" streams of unpack.h's comment, decoded by hand from its format.
std::vector<decoding_case> lzb_decoding_cases()
{
    return {
        {"the_example_of_the_format",
         {0x54, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xE1, 0x08, 0x99, 0x80},
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44, 0x99, 0x66, 0x77, 0x88}},
        // 1: a match at distance 1, 10110: 5 + 1 bytes, all before the start
        {"match_before_the_start_copies_zeros", {0xD8, 0x01}, repeated(6, 0)},
        // 0 0: literal 0x42; 0 10110: 5 at the first last distance, 1
        {"first_repeat_at_distance_1", {0x16, 0x42}, repeated(6, 0x42)},
        // 0 0: literal 0x42; 1, distance byte 0 (256), 0: 2 bytes from
        // before the start, zeros; the 4 bits in one bit byte
        {"distance_byte_0_is_256", {0x20, 0x42, 0x00}, {0x42, 0, 0}},
    };
}

class lzb_decoding : public testing::TestWithParam<decoding_case> {};

TEST_P(lzb_decoding, gives_the_bytes_worked_out)
{
    const decoding_case& c = GetParam();
    const decoded in_c = decode_in_c(compression::lzb, c.stream, c.bytes.size());
    EXPECT_EQ(in_c.status, 0);
    EXPECT_EQ(in_c.bytes, c.bytes);
    EXPECT_EQ(decompress_bytes(compression::lzb, c.stream, c.bytes.size()), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(cases, lzb_decoding, testing::ValuesIn(lzb_decoding_cases()),
                         [](const auto& tested) { return tested.param.name; });

TEST(decoders, take_a_null_stream_for_nothing)
{
    // In C, adding even 0 to a null pointer is undefined (the sanitizer
    // build reports it); a firmware may pass no stream for no bytes.
    for (compression scheme : {compression::lz, compression::rle, compression::lzb}) {
        EXPECT_EQ(decode_in_c(scheme, {}, 0).status, 0) << compression_name(scheme);
        EXPECT_EQ(decode_in_c(scheme, {}, 3).status, -1) << compression_name(scheme);
    }
}

TEST(crc16, is_ccitt_false)
{
    // The check values of CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF, no
    // reflection, no final XOR) from the CRC catalogue: "123456789" gives
    // 0x29B1; Python's binascii.crc_hqx(b"A", 0xFFFF) gives 0xB915, and
    // nothing leaves the initial value.
    const std::string check = "123456789";
    const std::vector<std::uint8_t> digits(check.begin(), check.end());
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : digits) crc = c_crc16_update(crc, byte);
    EXPECT_EQ(crc, 0x29B1);
    EXPECT_EQ(crc16_of(digits), 0x29B1);
    EXPECT_EQ(crc16_of(std::vector<std::uint8_t>{0x41}), 0xB915);
    EXPECT_EQ(crc16_of({}), 0xFFFF);
}

TEST(damaged, every_cut_of_a_stream_is_truncated_and_every_addition_an_overrun)
{
    const std::vector<std::uint8_t> glyphs(glyph_table.begin(), glyph_table.end());
    for (compression scheme : {compression::lz, compression::rle, compression::lzb}) {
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
    for (compression scheme :
         {compression::none, compression::lz, compression::rle, compression::lzb, compression::automatic}) {
        EXPECT_EQ(compression_from_name(compression_name(scheme)), scheme);
    }
    EXPECT_EQ(compression_name(compression::lz), "lz");
    EXPECT_EQ(compression_name(compression::rle), "rle");
    EXPECT_EQ(compression_name(compression::lzb), "lzb");
    EXPECT_EQ(compression_name(compression::automatic), "auto");
    EXPECT_EQ(compression_from_name("LZ"), std::nullopt);
    EXPECT_EQ(compression_number(compression::none), 0);
    EXPECT_EQ(compression_number(compression::lz), 1);
    EXPECT_EQ(compression_number(compression::rle), 2);
    EXPECT_EQ(compression_number(compression::lzb), 3);
    EXPECT_EQ(compression_of_number(3), compression::lzb);
    EXPECT_EQ(compression_of_number(4), std::nullopt);
}

struct auto_case {
    std::string name;
    std::vector<std::uint8_t> data;
    compression chosen;
};

// Which scheme is smallest, by the formats of unpack.h.
std::vector<auto_case> auto_cases()
{
    return {
        // nothing is smaller than no bytes
        {"empty", {}, compression::none},
        // rle 2 bytes, lz (token, literal) 2, lzb (bit byte, literal) 2:
        // never chosen when no smaller
        {"one_byte", {0x42}, compression::none},
        // rle 0x83 0x00 (2), lz 0x15 (a repeat of 5 zeros, 1), lzb 1
        // match + distance + gamma (2): lz
        {"five_zeros", repeated(5, 0), compression::lz},
        // lzb: 1, distance 1, the 21 bits of gamma(1999): 4 bytes; lz
        // takes 2 bytes for each 255 (16), rle 2 for each 129 (32)
        {"2000_zeros", repeated(2000, 0), compression::lzb},
        // of equal sizes, the faster decoder: 8 literals and 4 + 3 bytes at
        // distance 8 are 13 bytes both in lz and in lzb (unpack.h's
        // examples); rle takes 17
        {"the_example_of_the_formats",
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44, 0x99, 0x66, 0x77, 0x88},
         compression::lz},
        // incompressible: raw
        {"random", random_bytes(300, 11), compression::none},
    };
}

class automatic : public testing::TestWithParam<auto_case> {};

TEST_P(automatic, takes_the_smallest_or_the_bytes_as_they_are)
{
    const auto_case& c = GetParam();
    const packed_stream packed = pack_stream(compression::automatic, c.data);
    EXPECT_EQ(packed.scheme, c.chosen);
    EXPECT_EQ(decompress_bytes(packed.scheme, packed.bytes, c.data.size()), c.data);
}

INSTANTIATE_TEST_SUITE_P(cases, automatic, testing::ValuesIn(auto_cases()),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
