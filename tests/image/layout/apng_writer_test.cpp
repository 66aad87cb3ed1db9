/*
 * Takes apart the bytes apng_of returns and checks them at two levels. chunks_of splits the file
 * and checks each CRC, so the tests can compare chunk types, sequence numbers and delay fields.
 * png_with then wraps one frame's compressed data in a plain PNG, and gray_of decodes that with
 * stb_image to show that the frame's pixels come back.
 */
#include "image/layout/apng_writer.h"
#include "tests/test_support.h"

#include <string>
#include <vector>

#include <stb/stb_image.h>

namespace {

using bytes = std::vector<std::uint8_t>;

// Big-endian, as PNG stores its numbers: 0, 0, 3, E8h gives 1000. The bytes are widened first
// because 80h or more shifted by 24 would not fit an int. The caller must make sure that four
// bytes are there.
std::uint32_t u32_at(const bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
           b[at + 3];
}

// Bit by bit, apart from the writer's table: CRC-32 with the reflected
// polynomial EDB88320h.
std::uint32_t crc32_bitwise(const bytes& data, std::size_t from, std::size_t to)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // XORed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct chunk {
    std::string type;
    bytes data;
    // The value stored in the file, not one computed here.
    std::uint32_t crc = 0;
};

std::vector<chunk> chunks_of(const bytes& png)
{
    std::vector<chunk> chunks;
    // 8 skips the signature. Length, type and CRC put 12 bytes around the data, so the walk ends
    // when fewer than 12 remain. Each length must keep its chunk inside the file.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = u32_at(png, at);
        const auto data = png.begin() + static_cast<std::ptrdiff_t>(at + 8);
        chunks.push_back({std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4), data),
                          bytes(data, data + static_cast<std::ptrdiff_t>(length)),
                          u32_at(png, at + 8 + length)});
        // The CRC covers type and data but not the length field. A mismatch is reported and the
        // walk goes on.
        EXPECT_EQ(chunks.back().crc, crc32_bitwise(png, at + 4, at + 8 + length)) << chunks.back().type;
        at += 12 + length;
    }
    return chunks;
}

// A PNG of one frame: the APNG's IHDR with `data` as its only IDAT.
bytes png_with(const chunk& header, const bytes& data)
{
    bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put = [&png](const std::string& type, const bytes& content) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<std::uint8_t>(content.size() >> shift));
        // Taken after the length is written, because the CRC starts at the type.
        const std::size_t from = png.size();
        png.insert(png.end(), type.begin(), type.end());
        png.insert(png.end(), content.begin(), content.end());
        const std::uint32_t crc = crc32_bitwise(png, from, png.size());
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    put("IHDR", header.data);
    put("IDAT", data);
    put("IEND", {});
    return png;
}

// Asks stb for 1 channel, so the buffer holds width * height bytes. Data that does not decode
// gives an empty vector, which equals none of the frames. The buffer is stb's, hence the copy
// before it is freed.
bytes gray_of(const bytes& png)
{
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 1);
    if (pixels == nullptr) return {};
    bytes gray(pixels, pixels + width * height);
    stbi_image_free(pixels);
    return gray;
}

// All three differ, so frames written in the wrong order would show.
const std::vector<gray_picture> frames{{2, 1, {0, 255}}, {2, 1, {85, 170}}, {2, 1, {255, 0}}};

TEST(apng_of, writes_the_frames_in_sequence_with_their_delays)
{
    const std::vector<std::uint32_t> delays{100, 70000, 1};
    const bytes apng = apng_of(frames, delays);
    const std::vector<chunk> chunks = chunks_of(apng);
    std::vector<std::string> types;
    for (const chunk& c : chunks) types.push_back(c.type);
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL", "fdAT",
                                               "IEND"}));
    // ASSERT, because the lines below index up to chunks[8].
    ASSERT_EQ(chunks.size(), 9u);
    // acTL: 3 frames, played for ever. zlib.crc32(b"acTL" + bytes([0, 0,
    // 0, 3, 0, 0, 0, 0])) = 0xCEEDBAC0.
    EXPECT_EQ(chunks[1].data, (bytes{0, 0, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(chunks[1].crc, 0xCEEDBAC0u);
    // The first fcTL: sequence 0, 2 x 1 at (0, 0), 100 / 1000 s, dispose
    // and blend 0. zlib.crc32(b"fcTL" + struct.pack(">IIIIIHHBB", 0, 2, 1,
    // 0, 0, 100, 1000, 0, 0)) = 0x1028E564.
    EXPECT_EQ(chunks[2].data,
              (bytes{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0x03, 0xE8, 0, 0}));
    EXPECT_EQ(chunks[2].crc, 0x1028E564u);
    // Sequence numbers 1 to 4 on fcTL, fdAT, fcTL, fdAT. 70000 ms is
    // (70000 + 5) / 10 = 7000 hundredths (1B58h); 1 ms is 1 / 1000.
    EXPECT_EQ(u32_at(chunks[4].data, 0), 1u);
    EXPECT_EQ(u32_at(chunks[5].data, 0), 2u);
    EXPECT_EQ(u32_at(chunks[6].data, 0), 3u);
    EXPECT_EQ(u32_at(chunks[7].data, 0), 4u);
    // Sequence number, width, height and the two offsets take 4 bytes each, so byte 20 starts the
    // delay: numerator, denominator, then dispose and blend.
    EXPECT_EQ(bytes(chunks[4].data.begin() + 20, chunks[4].data.end()), (bytes{0x1B, 0x58, 0, 100, 0, 0}));
    EXPECT_EQ(bytes(chunks[6].data.begin() + 20, chunks[6].data.end()), (bytes{0, 1, 0x03, 0xE8, 0, 0}));
    EXPECT_EQ(chunks[8].crc, 0xAE426082u);  // zlib.crc32(b"IEND")
    // Each frame's data, put into a PNG of its own, is that frame.
    EXPECT_EQ(gray_of(png_with(chunks[0], chunks[3].data)), frames[0].gray);
    // An fdAT opens with its 4-byte sequence number; the rest is what an IDAT would hold.
    EXPECT_EQ(gray_of(png_with(chunks[0], bytes(chunks[5].data.begin() + 4, chunks[5].data.end()))),
              frames[1].gray);
    EXPECT_EQ(gray_of(png_with(chunks[0], bytes(chunks[7].data.begin() + 4, chunks[7].data.end()))),
              frames[2].gray);
    // A reader without APNG shows the first frame.
    EXPECT_EQ(gray_of(apng), frames[0].gray);
}

// Both fields have 16 bits, so the unit grows as soon as the numerator would pass 65535: 655360 ms
// is 65536 hundredths, one too many, and becomes tenths. The longest delay is still 4294967 in
// whole seconds, so it is held at 65535.
TEST(apng_of, writes_long_delays_in_the_finest_unit_that_fits)
{
    // Numerator and denominator of fcTL (its bytes 20..23).
    struct {
        std::uint32_t ms, numerator, denominator;
    } const cases[] = {
        {0, 0, 1000},
        {65535, 65535, 1000},
        {65536, 6554, 100},    // (65536 + 5) / 10
        {655350, 65535, 100},  // a GIF's longest, 655.35 s
        {655360, 6554, 10},    // (655360 + 50) / 100
        {4294967295u, 65535, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const std::vector<chunk> chunks = chunks_of(apng_of(std::span(frames).first(1), std::vector{c.ms}));
        // One frame makes IHDR, acTL, fcTL, IDAT and IEND, which puts the fcTL at index 2.
        ASSERT_EQ(chunks.size(), 5u);
        EXPECT_EQ(chunks[2].data[20] << 8 | chunks[2].data[21], static_cast<int>(c.numerator));
        EXPECT_EQ(chunks[2].data[22] << 8 | chunks[2].data[23], static_cast<int>(c.denominator));
    }
}

TEST(apng_of, makes_nothing_of_frames_that_do_not_agree)
{
    // Both hold 2 pixels, so only comparing width and height tells them apart.
    const std::vector<gray_picture> sizes{{2, 1, {0, 255}}, {1, 2, {0, 255}}};
    EXPECT_TRUE(apng_of(sizes, std::vector<std::uint32_t>{100, 100}).empty());
    // Three frames with two delays: the result is empty rather than a file of two frames.
    EXPECT_TRUE(apng_of(frames, std::vector<std::uint32_t>{100, 100}).empty());
    EXPECT_TRUE(apng_of({}, {}).empty());
}

}  // namespace
