#include "image/formats/png_reader.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// PNG files built byte by byte, the image data as a zlib stream of stored
// (uncompressed) deflate blocks: the data inflate to exactly the bytes given.
using file_bytes = std::vector<std::uint8_t>;

void put_u32(file_bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t crc32_of(const file_bytes& data, std::size_t from)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < data.size(); ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_chunk(file_bytes& out, const std::string& type, const file_bytes& data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32_of(out, typed));
}

file_bytes zlib_stored(const file_bytes& raw)
{
    file_bytes out{0x78, 0x01};
    std::size_t at = 0;
    do {
        const auto length = static_cast<unsigned>(std::min<std::size_t>(raw.size() - at, 65535));
        const bool last = at + length == raw.size();
        for (const unsigned byte :
             {last ? 1u : 0u, length & 0xFF, length >> 8, ~length & 0xFF, ~length >> 8 & 0xFF})
            out.push_back(static_cast<std::uint8_t>(byte));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(out, b << 16 | a);
    return out;
}

struct header {
    std::uint32_t width, height;
    unsigned depth, colour_type;  // 0 gray, 2 RGB, 4 gray + alpha, 6 RGBA
    bool interlaced = false;
};

// A PNG of `h` whose image data inflate to `data`, cut into `pieces` IDAT
// chunks; `extra` is put between IHDR and the data.
file_bytes png_of(const header& h, const file_bytes& data, std::size_t pieces = 1,
                  const file_bytes& extra = {})
{
    file_bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file_bytes ihdr;
    put_u32(ihdr, h.width);
    put_u32(ihdr, h.height);
    for (const unsigned byte : {h.depth, h.colour_type, 0u, 0u, h.interlaced ? 1u : 0u})
        ihdr.push_back(static_cast<std::uint8_t>(byte));
    put_chunk(file, "IHDR", ihdr);
    file.insert(file.end(), extra.begin(), extra.end());
    const file_bytes stream = zlib_stored(data);
    const std::size_t step = (stream.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        const auto end = std::min(at + step, stream.size());
        put_chunk(file, "IDAT",
                  file_bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    put_chunk(file, "IEND", {});
    return file;
}

// Image data of `data_size` zero bytes: filter None, every sample 0.
file_bytes png_with_data(const header& h, std::size_t data_size, std::size_t pieces = 1,
                         const file_bytes& extra = {})
{
    return png_of(h, file_bytes(data_size, 0), pieces, extra);
}

// The sizes the headers imply, worked out by hand:
// - 3 x 2 RGB, 8 bits: 2 rows of 1 + 9 bytes = 20.
// - 5 x 3 gray, 2 bits: 10 bits a row round up to 2 bytes, 3 rows of 3 = 9.
// - 8 x 8 gray, 1 bit, Adam7: the passes are 1 x 1, 1 x 1, 2 x 1, 2 x 2,
//   4 x 2, 4 x 4 and 8 x 4 pixels; each row takes 1 filter byte and 1 byte
//   of bits, so 2 (1 + 1 + 1 + 2 + 2 + 4 + 4) = 30, not the 16 of the
//   picture without interlacing.
// - 1 x 1 RGBA, 16 bits, Adam7: only the first pass, 1 + 8 = 9.
// - 3 x 3 gray + alpha, 8 bits, Adam7: passes 1 x 1 (pass 1), 1 x 1 (4),
//   2 x 1 (5), 1 x 2 (6), 3 x 1 (7): 3 + 3 + 5 + 2 * 3 + 7 = 24.
TEST(png_reader_limits, image_data_must_inflate_to_the_size_the_header_implies)
{
    const header rgb_3x2{3, 2, 8, 2};
    const header gray2_5x3{5, 3, 2, 0};
    const header gray1_8x8_adam7{8, 8, 1, 0, true};
    const header rgba16_1x1_adam7{1, 1, 16, 6, true};
    const header gray_alpha_3x3_adam7{3, 3, 8, 4, true};
    struct {
        const char* comment;
        header h;
        std::size_t data_size;
        std::size_t pieces;
        picture_error error;
    } const cases[] = {
        {"RGB, exact", rgb_3x2, 20, 1, picture_error::none},
        {"RGB, one byte more", rgb_3x2, 21, 1, picture_error::malformed},
        {"RGB, one byte less", rgb_3x2, 19, 1, picture_error::malformed},
        {"RGB, exact in three chunks", rgb_3x2, 20, 3, picture_error::none},
        {"RGB, one byte more in three chunks", rgb_3x2, 21, 3, picture_error::malformed},
        {"gray 2 bits, exact", gray2_5x3, 9, 1, picture_error::none},
        {"gray 2 bits, one byte more", gray2_5x3, 10, 1, picture_error::malformed},
        {"Adam7 gray 1 bit, exact", gray1_8x8_adam7, 30, 1, picture_error::none},
        {"Adam7 gray 1 bit, one byte more", gray1_8x8_adam7, 31, 1, picture_error::malformed},
        {"Adam7 gray 1 bit, the size without interlacing", gray1_8x8_adam7, 16, 1, picture_error::malformed},
        {"Adam7 RGBA 16 bits, exact", rgba16_1x1_adam7, 9, 1, picture_error::none},
        {"Adam7 RGBA 16 bits, one byte more", rgba16_1x1_adam7, 10, 1, picture_error::malformed},
        {"Adam7 gray + alpha, exact", gray_alpha_3x3_adam7, 24, 1, picture_error::none},
        {"Adam7 gray + alpha, one byte more", gray_alpha_3x3_adam7, 25, 1, picture_error::malformed},
        // A few bytes of header and megabytes of data: refused before
        // anything of the size of the data is allocated.
        {"1 x 1 RGB with 4 MiB of data", {1, 1, 8, 2}, 4u << 20, 1, picture_error::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_picture decoded = read_png(png_with_data(c.h, c.data_size, c.pieces), kWhiteBackground);
        EXPECT_EQ(decoded.error, c.error);
        if (c.error != picture_error::none) {
            EXPECT_TRUE(decoded.picture.rgb.empty());
            continue;
        }
        EXPECT_EQ(decoded.picture.width, c.h.width);
        EXPECT_EQ(decoded.picture.height, c.h.height);
        // Samples of 0: black, or transparent and so white.
        const std::uint8_t shade = c.h.colour_type >= 4 ? 255 : 0;
        EXPECT_EQ(decoded.picture.rgb,
                  std::vector<std::uint8_t>(std::size_t{c.h.width} * c.h.height * 3, shade));
    }
}

TEST(png_reader_limits, a_critical_chunk_of_no_known_type_is_refused)
{
    // The fifth bit of a type's first letter: clear (upper case) for a chunk
    // a decoder must understand, set for one it may skip.
    const header gray_2x1{2, 1, 8, 0};
    file_bytes critical, ancillary;
    put_chunk(critical, "ZzZz", {1, 2, 3});
    put_chunk(ancillary, "zzZz", {1, 2, 3});
    EXPECT_EQ(read_png(png_with_data(gray_2x1, 3, 1, critical), kWhiteBackground).error,
              picture_error::malformed);
    EXPECT_EQ(read_png(png_with_data(gray_2x1, 3, 1, ancillary), kWhiteBackground).error,
              picture_error::none);
}

// Samples of 16 bits decode to their high byte. stb's own decoding of 16
// bits, reduced by stb, is the reference: random data, every row with a
// random filter type, give pictures where every filter and every pass
// counts, and a mistake in any byte shows.
TEST(png_reader_limits, samples_of_16_bits_give_what_stb_gives_for_them)
{
    std::mt19937 random(2083);
    const auto random_byte = [&random] { return static_cast<std::uint8_t>(random() >> 24); };
    struct {
        header h;
        std::size_t data_size;  // by hand, as in the test above
    } const cases[] = {
        {{7, 5, 16, 0}, 5 * (1 + 14)},
        {{7, 5, 16, 2}, 5 * (1 + 42)},
        {{7, 5, 16, 4}, 5 * (1 + 28)},
        {{7, 5, 16, 6}, 5 * (1 + 56)},
        // Adam7 of 7 x 5 pixels: passes of 1 x 1, 1 x 1, 2 x 1, 2 x 2,
        // 4 x 1, 3 x 3, 7 x 2 pixels, so 1 + 1 + 2 + 4 + 4 + 9 + 14 = 35
        // pixels in 1 + 1 + 1 + 2 + 1 + 3 + 2 = 11 rows.
        {{7, 5, 16, 0, true}, 11 + 35 * 2},
        {{7, 5, 16, 6, true}, 11 + 35 * 8},
        // More than one stored block (65535 bytes) of high bytes.
        {{200, 100, 16, 6}, 100 * (1 + 200 * 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.h.width) + " x " + std::to_string(c.h.height) + ", colour type " +
                     std::to_string(c.h.colour_type) + (c.h.interlaced ? ", Adam7" : ""));
        file_bytes data(c.data_size);
        for (std::uint8_t& byte : data) byte = random_byte();
        // Each row's first byte is its filter type, 0 to 4. Rows are found
        // by their length: every row of a pass has the same.
        const std::size_t row = c.data_size / c.h.height;
        if (!c.h.interlaced) {
            for (std::size_t at = 0; at < data.size(); at += row) data[at] = random_byte() % 5;
        } else {
            // The row lengths of the passes above, in bytes of 16-bit samples.
            const std::size_t samples = c.h.colour_type == 6 ? 4 : 1;
            const std::size_t passes[][2] = {{1, 1}, {1, 1}, {1, 2}, {2, 2}, {1, 4}, {3, 3}, {2, 7}};
            std::size_t at = 0;
            for (const auto& [rows, columns] : passes) {
                for (std::size_t r = 0; r < rows; ++r, at += 1 + columns * samples * 2)
                    data[at] = random_byte() % 5;
            }
            ASSERT_EQ(at, data.size());
        }
        const file_bytes file = png_of(c.h, data);
        int width = 0, height = 0, channels = 0;
        const std::unique_ptr<stbi_uc, void (*)(void*)> reference(
            stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4),
            stbi_image_free);
        ASSERT_TRUE(reference);
        const std::size_t pixels = std::size_t{c.h.width} * c.h.height;
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < pixels * 4; i += 4) {
            for (std::size_t k = 0; k < 3; ++k)
                expected.push_back(onto_background(reference.get()[i + k], reference.get()[i + 3], 255));
        }
        const decoded_picture decoded = read_png(file, kWhiteBackground);
        ASSERT_EQ(decoded.error, picture_error::none);
        EXPECT_EQ(decoded.picture.width, c.h.width);
        EXPECT_EQ(decoded.picture.height, c.h.height);
        EXPECT_EQ(decoded.picture.rgb, expected);
    }
}

// The other chunks of a 16-bit file count as they do in stb's own decoding:
// a palette (a hint in an RGB file) is checked, and a transparent colour
// is compared on all 16 bits, not on the high byte that is kept.
TEST(png_reader_limits, a_16_bit_file_keeps_its_palette_and_transparent_colour)
{
    file_bytes good_palette, bad_palette, transparent_0x1200;
    put_chunk(good_palette, "PLTE", {1, 2, 3, 4, 5, 6});
    put_chunk(bad_palette, "PLTE", {1, 2, 3, 4});  // not whole entries
    put_chunk(transparent_0x1200, "tRNS", {0x12, 0x00});
    // RGB 16 bits, one pixel 0x1234 0x5678 0x9ABC: R G B 0x12 0x56 0x9A.
    const file_bytes rgb_pixel{0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    const decoded_picture hinted =
        read_png(png_of({1, 1, 16, 2}, rgb_pixel, 1, good_palette), kBlackBackground);
    EXPECT_EQ(hinted.error, picture_error::none);
    EXPECT_EQ(hinted.picture.rgb, (std::vector<std::uint8_t>{0x12, 0x56, 0x9A}));
    EXPECT_EQ(read_png(png_of({1, 1, 16, 2}, rgb_pixel, 1, bad_palette), kBlackBackground).error,
              picture_error::malformed);
    // Gray 16 bits, 0x1234 then 0x1200: only the second is the transparent
    // one, though both keep 0x12; on black it becomes 0.
    const decoded_picture keyed =
        read_png(png_of({2, 1, 16, 0}, {0, 0x12, 0x34, 0x12, 0x00}, 1, transparent_0x1200), kBlackBackground);
    EXPECT_EQ(keyed.error, picture_error::none);
    EXPECT_EQ(keyed.picture.rgb, (std::vector<std::uint8_t>{0x12, 0x12, 0x12, 0, 0, 0}));
}

// Files of 8 bits a sample or fewer are handed to stb with their data as
// already inflated (stored blocks): the pixels, and what is refused, must be
// what stb gives for the file itself, with its palette and transparency.
TEST(png_reader_limits, data_inflated_once_give_what_stb_gives_for_the_file)
{
    file_bytes palette, palette_alpha, gray_key, rgb_key;
    put_chunk(palette, "PLTE", {0, 0, 0, 255, 255, 255, 200, 100, 50, 10, 20, 30});
    put_chunk(palette_alpha, "tRNS", {255, 0, 128});  // entries 0..2; entry 3 opaque
    put_chunk(gray_key, "tRNS", {0, 2});              // gray 2 of a 2-bit file
    put_chunk(rgb_key, "tRNS", {0, 200, 0, 100, 0, 50});
    file_bytes palette_then_alpha = palette;
    palette_then_alpha.insert(palette_then_alpha.end(), palette_alpha.begin(), palette_alpha.end());
    file_bytes alpha_then_palette = palette_alpha;
    alpha_then_palette.insert(alpha_then_palette.end(), palette.begin(), palette.end());
    // Before IEND, that is after the image data.
    const auto after_data = [](file_bytes file, const file_bytes& chunk) {
        file.insert(file.end() - 12, chunk.begin(), chunk.end());
        return file;
    };
    // 4 x 2 at 4 bits: codes 0 1 2 3 / 3 2 1 0, two bytes a row.
    const file_bytes four_bit_rows{0, 0x01, 0x23, 0, 0x32, 0x10};
    // 4 x 2 gray at 2 bits: levels 0 1 2 3 / 2 2 2 2, one byte a row.
    const file_bytes two_bit_rows{0, 0x1B, 0, 0xAA};
    // 2 x 1 RGB: the keyed colour (200, 100, 50), then (1, 2, 3).
    const file_bytes rgb_row{0, 200, 100, 50, 1, 2, 3};
    // 3 x 3 RGBA, Adam7: the rows of passes 1, 4, 5, 6 (two) and 7 hold 1, 1,
    // 2, 1, 1 and 3 pixels (see above), 6 filter bytes and 9 x 4 samples.
    file_bytes rgba_passes;
    for (const unsigned pixels : {1u, 1u, 2u, 1u, 1u, 3u}) {
        rgba_passes.push_back(0);
        for (unsigned i = 0; i < pixels * 4; ++i)
            rgba_passes.push_back(static_cast<std::uint8_t>(37 * i + 11));
    }
    struct {
        const char* name;
        file_bytes file;
        bool taken;  // by stb, so by the reader
    } const cases[] = {
        {"palette, 4 bits, with alpha", png_of({4, 2, 4, 3}, four_bit_rows, 1, palette_then_alpha), true},
        {"palette, 4 bits, alpha in two IDAT", png_of({4, 2, 4, 3}, four_bit_rows, 2, palette_then_alpha),
         true},
        {"gray, 2 bits, a transparent level", png_of({4, 2, 2, 0}, two_bit_rows, 1, gray_key), true},
        {"RGB, a transparent colour", png_of({2, 1, 8, 2}, rgb_row, 1, rgb_key), true},
        {"RGBA, Adam7", png_of({3, 3, 8, 6, true}, rgba_passes), true},
        {"tRNS before PLTE", png_of({4, 2, 4, 3}, four_bit_rows, 1, alpha_then_palette), false},
        {"tRNS after the image data", after_data(png_of({2, 1, 8, 2}, rgb_row), rgb_key), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0, channels = 0;
        const std::unique_ptr<stbi_uc, void (*)(void*)> reference(
            stbi_load_from_memory(c.file.data(), static_cast<int>(c.file.size()), &width, &height, &channels,
                                  4),
            stbi_image_free);
        ASSERT_EQ(reference != nullptr, c.taken);
        const decoded_picture decoded = read_png(c.file, kBlackBackground);
        if (!c.taken) {
            EXPECT_EQ(decoded.error, picture_error::malformed);
            continue;
        }
        ASSERT_EQ(decoded.error, picture_error::none);
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < width * height * 4; i += 4) {
            for (int k = 0; k < 3; ++k)
                expected.push_back(onto_background(reference.get()[i + k], reference.get()[i + 3], 0));
        }
        EXPECT_EQ(decoded.picture.rgb, expected);
    }
}

}  // namespace
