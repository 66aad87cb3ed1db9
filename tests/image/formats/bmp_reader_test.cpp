#include "image/formats/bmp_reader.h"
#include "image/formats/load_bmp.h"
#include "tests/image/image_fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

// --- bmp_reader --------------------------------------------------------------------

decoded_picture read_bmp_file(const std::string& file, std::uint8_t background = kWhiteBackground)
{
    return read_bmp(bytes_of(file), background);
}

// Sixteen entries for the core header, which always has 2^bits of them.
std::vector<rgb> core_palette()
{
    std::vector<rgb> palette(16, black);
    palette[1] = white;
    palette[2] = red;
    palette[3] = green;
    palette[4] = blue;
    return palette;
}

TEST(bmp_reader, decodes_every_depth_and_header)
{
    const rgb k = black, w = white, r = red, g = green, b = blue;
    const std::vector<rgb> kwrg = {k, w, r, g};
    const std::vector<std::uint32_t> masks_565 = {0xF800, 0x07E0, 0x001F};
    const std::vector<std::uint32_t> masks_4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
    const std::vector<std::uint32_t> masks_8888 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const std::vector<std::uint32_t> masks_2_10_10_10 = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
    const std::vector<std::vector<rgb>> two_by_two = {{r, g}, {b, w}};
    // Values of channels narrower or wider than 8 bits: (v * 255 + m / 2) / m,
    // alpha put on by (c * a + bg * (255 - a) + 127) / 255, worked out by hand.
    const picture_case cases[] = {
        {"1 bit, a row across two bytes, colours used 0 meaning 2^bits, unused bits set",
         make_bmp({.width = 10,
                   .height = 2,
                   .bit_count = 1,
                   .palette = {k, w},
                   .colours_used = 0,
                   .pixels = bytes({0x00, 0x40, 0, 0, 0xAA, 0xFF, 0, 0})}),
         kWhiteBackground,
         {{w, k, w, k, w, k, w, k, w, w}, {k, k, k, k, k, k, k, k, k, w}}},
        {"1 bit, colours used beyond 2^bits: only 2 entries read",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 1,
                   .palette = {k, w},
                   .colours_used = 300,
                   .pixels = bytes({0x40, 0, 0, 0})}),
         kWhiteBackground,
         {{k, w}}},
        {"2 bits",
         make_bmp(
             {.width = 5, .height = 1, .bit_count = 2, .palette = kwrg, .pixels = bytes({0xE4, 0xC0, 0, 0})}),
         kWhiteBackground,
         {{g, r, w, k, g}}},
        {"4 bits, palette of 3 entries",
         make_bmp({.width = 3,
                   .height = 1,
                   .bit_count = 4,
                   .palette = {r, g, b},
                   .pixels = bytes({0x20, 0x10, 0, 0})}),
         kWhiteBackground,
         {{b, r, g}}},
        {"8 bits, top-down, a fill byte after each row",
         make_bmp({.top_down = true,
                   .width = 3,
                   .height = -2,
                   .bit_count = 8,
                   .palette = kwrg,
                   .pixels = bytes({3, 2, 1, 0, 0, 0, 3, 0})}),
         kWhiteBackground,
         {{g, r, w}, {k, k, g}}},
        {"16 bits 5-5-5, the top bit unused",
         make_bmp({.width = 4,
                   .height = 1,
                   .bit_count = 16,
                   .pixels = bytes({0xFF, 0xFF, 0x00, 0x7C, 0x10, 0x00, 0x21, 0x04})}),
         kWhiteBackground,
         {{w, {255, 0, 0}, {0, 0, 132}, {8, 8, 8}}}},
        {"16 bits 5-6-5, masks after a 40-byte header",
         make_bmp({.width = 3,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .masks = masks_565,
                   .pixels = bytes({0xE0, 0x07, 0x20, 0x00, 0x1F, 0xF8, 0, 0})}),
         kWhiteBackground,
         {{{0, 255, 0}, {0, 4, 0}, {255, 0, 255}}}},
        {"16 bits, no bits for red",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .masks = {0, 0x07E0, 0x001F},
                   .pixels = bytes({0xFF, 0xFF, 0, 0})}),
         kWhiteBackground,
         {{{0, 255, 255}}}},
        {"16 bits 5-6-5, 52-byte header",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .header_size = 52,
                   .masks = masks_565,
                   .pixels = bytes({0x20, 0x00, 0, 0})}),
         kWhiteBackground,
         {{{0, 4, 0}}}},
        {"16 bits 4-4-4-4, 56-byte header, alpha on white",
         make_bmp({.width = 3,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .header_size = 56,
                   .masks = masks_4444,
                   .pixels = bytes({0x00, 0x8F, 0xF0, 0xF0, 0xFF, 0x0F, 0, 0})}),
         kWhiteBackground,
         {{{255, 119, 119}, {0, 255, 0}, w}}},
        {"16 bits 4-4-4-4, 56-byte header, alpha on black",
         make_bmp({.width = 3,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .header_size = 56,
                   .masks = masks_4444,
                   .pixels = bytes({0x00, 0x8F, 0xF0, 0xF0, 0xFF, 0x0F, 0, 0})}),
         kBlackBackground,
         {{{136, 0, 0}, {0, 255, 0}, k}}},
        {"24 bits, 124-byte header, top-down",
         make_bmp({.rows = two_by_two, .top_down = true, .header_size = 124}), kWhiteBackground, two_by_two},
        {"24 bits, 108-byte header", make_bmp({.rows = two_by_two, .header_size = 108}), kWhiteBackground,
         two_by_two},
        {"24 bits, 52-byte header", make_bmp({.rows = two_by_two, .header_size = 52}), kWhiteBackground,
         two_by_two},
        {"32 bits BI_RGB, the fourth byte ignored",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 32,
                   .pixels = bytes({0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x7F})}),
         kBlackBackground,
         {{{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}}}},
        {"32 bits with alpha, 124-byte header, on white",
         make_bmp({.width = 4,
                   .height = 1,
                   .bit_count = 32,
                   .compression = 3,
                   .header_size = 124,
                   .masks = masks_8888,
                   .pixels = bytes(
                       {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x80, 50, 100, 200, 0xFF, 200, 200, 200, 200})}),
         kWhiteBackground,
         {{{127, 127, 127}, w, {200, 100, 50}, {212, 212, 212}}}},
        {"32 bits with alpha, 108-byte header, on black",
         make_bmp({.width = 4,
                   .height = 1,
                   .bit_count = 32,
                   .compression = 3,
                   .header_size = 108,
                   .masks = masks_8888,
                   .pixels = bytes(
                       {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x80, 50, 100, 200, 0xFF, 200, 200, 200, 200})}),
         kBlackBackground,
         {{k, {128, 128, 128}, {200, 100, 50}, {157, 157, 157}}}},
        {"32 bits BI_ALPHABITFIELDS, four masks after a 40-byte header, R in the low byte",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 32,
                   .compression = 6,
                   .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                   .pixels = bytes({10, 20, 30, 0xFF})}),
         kBlackBackground,
         {{{10, 20, 30}}}},
        {"32 bits 2-10-10-10, wide masks rounded",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 32,
                   .compression = 3,
                   .header_size = 56,
                   .masks = masks_2_10_10_10,
                   .pixels = bytes({0x03, 0xFC, 0x0F, 0xE0, 0xFF, 0xFF, 0xFF, 0x7F})}),
         kBlackBackground,
         {{{128, 255, 1}, {85, 85, 85}}}},
        {"OS/2 core header, 4 bits, 3-byte palette entries",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 4,
                   .header_size = 12,
                   .palette = core_palette(),
                   .pixels = bytes({0x42, 0, 0, 0})}),
         kWhiteBackground,
         {{b, r}}},
        {"OS/2 core header, 24 bits", make_bmp({.rows = two_by_two, .header_size = 12}), kWhiteBackground,
         two_by_two},
        {"OS/2 2.x 64-byte header, 8 bits",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 8,
                   .header_size = 64,
                   .palette = {k, w},
                   .pixels = bytes({1, 0, 0, 0})}),
         kWhiteBackground,
         {{w, k}}},
    };
    for (const auto& c : cases) expect_decoded(read_bmp_file(c.file, c.background), c);
}

TEST(bmp_reader, decodes_rle_with_end_of_line_delta_and_early_end)
{
    const rgb k = black, w = white, r = red, g = green, b = blue;
    // Pixels never written keep the background, black here; the stored
    // rows run bottom-up.
    const picture_case cases[] = {
        {"RLE8: run, delta, end of line, absolute run with its pad byte, end before the top row",
         make_bmp({.width = 4,
                   .height = 4,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = {w, r, g, b},
                   .pixels = bytes({2, 0, 0, 2, 1, 1, 1, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1})}),
         kBlackBackground,
         {{k, k, k, k}, {g, r, g, k}, {k, k, k, r}, {w, w, k, k}}},
        {"RLE4: alternating nibbles, delta, absolute run of 3",
         make_bmp({.width = 5,
                   .height = 2,
                   .bit_count = 4,
                   .compression = 2,
                   .palette = {w, r, g, b},
                   .pixels = bytes({5, 0x12, 0, 0, 0, 2, 2, 0, 0, 3, 0x30, 0x10, 0, 1})}),
         kBlackBackground,
         {{k, k, b, w, r}, {r, g, r, g, r}}},
        {"RLE8: a run past the row end is cut, the last end of line ends the picture",
         make_bmp({.width = 2,
                   .height = 2,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = {w, r, g, b},
                   .pixels = bytes({5, 1, 0, 0, 1, 2, 0, 0})}),
         kWhiteBackground,
         {{g, w}, {r, r}}},
        {"RLE8: delta below the last row ends the picture, top-down",
         make_bmp({.top_down = true,
                   .width = 2,
                   .height = -2,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = {w, r, g, b},
                   .pixels = bytes({1, 3, 0, 2, 0, 5})}),
         kBlackBackground,
         {{b, k}, {k, k}}},
    };
    for (const auto& c : cases) expect_decoded(read_bmp_file(c.file, c.background), c);
}

TEST(bmp_reader, refuses_malformed_and_unsupported_files)
{
    const auto rows = numbered_rows(3, 2);  // 54 header + 2 x 12 bytes = 78
    std::string no_signature = make_bmp({.rows = rows});
    no_signature[0] = 'X';
    const std::vector<rgb> kw = {black, white};
    const std::vector<std::uint32_t> masks_565 = {0xF800, 0x07E0, 0x001F};
    struct {
        const char* comment;
        std::string file;
        picture_error error;
    } const cases[] = {
        {"empty", "", picture_error::unknown_format},
        {"no BM", no_signature, picture_error::unknown_format},
        {"file header only", make_bmp({.rows = rows, .cut_to = 16}), picture_error::truncated},
        {"info header cut", make_bmp({.rows = rows, .cut_to = 40}), picture_error::truncated},
        {"header of 41 bytes", make_bmp({.rows = rows, .header_size = 41}),
         picture_error::unsupported_header},
        {"header of 0 bytes", make_bmp({.rows = rows, .header_size = 0}), picture_error::unsupported_header},
        {"embedded JPEG", make_bmp({.rows = rows, .bit_count = 0, .compression = 4}),
         picture_error::embedded_jpeg},
        {"embedded PNG", make_bmp({.rows = rows, .bit_count = 0, .compression = 5}),
         picture_error::embedded_png},
        {"Huffman 1D", make_bmp({.rows = rows, .bit_count = 1, .compression = 3}), picture_error::huffman},
        {"Huffman 1D, OS/2 2.x header",
         make_bmp({.rows = rows, .bit_count = 1, .compression = 3, .header_size = 64}),
         picture_error::huffman},
        {"RLE24, OS/2 2.x header", make_bmp({.rows = rows, .compression = 4, .header_size = 64}),
         picture_error::unsupported_compression},
        {"64 bits", make_bmp({.rows = rows, .bit_count = 64}), picture_error::unsupported_depth},
        {"0 bits, uncompressed", make_bmp({.rows = rows, .bit_count = 0}), picture_error::unsupported_depth},
        {"CMYK", make_bmp({.rows = rows, .compression = 11}), picture_error::unsupported_compression},
        {"RLE8 of 4 bits", make_bmp({.rows = rows, .bit_count = 4, .compression = 1}),
         picture_error::malformed},
        {"RLE4 of 8 bits", make_bmp({.rows = rows, .bit_count = 8, .compression = 2}),
         picture_error::malformed},
        {"masks for 8 bits", make_bmp({.rows = rows, .bit_count = 8, .compression = 3}),
         picture_error::malformed},
        {"negative width", make_bmp({.rows = rows, .width = -3}), picture_error::malformed},
        {"height -2^31", make_bmp({.rows = rows, .height = INT32_MIN}), picture_error::malformed},
        {"overlapping masks",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .masks = {0xFF00, 0x0FF0, 0x000F},
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::invalid_masks},
        {"mask with a gap",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .masks = {0xF0F0, 0x0F00, 0x000F},
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::invalid_masks},
        {"alpha mask overlapping red",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 32,
                   .compression = 6,
                   .masks = {0xFF0000, 0xFF00, 0xFF, 0x01000000 | 0x800000},
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::invalid_masks},
        {"mask beyond 16 bits",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .masks = {0x1F0000, 0x07E0, 0x001F},
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::invalid_masks},
        {"masks past the end",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 16,
                   .compression = 3,
                   .cut_to = 60,
                   .masks = masks_565,
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::truncated},
        {"palette past the end",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 8,
                   .palette = kw,
                   .colours_used = 200,
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::truncated},
        {"core palette past the end",
         make_bmp({.width = 1,
                   .height = 1,
                   .bit_count = 8,
                   .header_size = 12,
                   .palette = kw,
                   .pixels = bytes({0, 0, 0, 0})}),
         picture_error::truncated},
        {"index past the end of a short palette",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 8,
                   .palette = {black, white, red},
                   .pixels = bytes({2, 3, 0, 0})}),
         picture_error::palette_index},
        {"1 bit, palette of one",
         make_bmp(
             {.width = 2, .height = 1, .bit_count = 1, .palette = {white}, .pixels = bytes({0x40, 0, 0, 0})}),
         picture_error::palette_index},
        {"RLE index past the palette",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = kw,
                   .pixels = bytes({1, 2, 0, 1})}),
         picture_error::palette_index},
        {"last pixel byte missing", make_bmp({.rows = rows, .cut_to = 54 + 12 + 8}),
         picture_error::truncated},
        {"offset beyond the end", make_bmp({.rows = rows, .off_bits = 0xFFFFFFF0}), picture_error::truncated},
        {"RLE offset beyond the end",
         make_bmp({.width = 2,
                   .height = 1,
                   .off_bits = 100,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = kw,
                   .pixels = bytes({0, 1})}),
         picture_error::truncated},
        {"RLE stream ends without an end",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = kw,
                   .pixels = bytes({2, 1})}),
         picture_error::truncated},
        {"RLE stream ends inside a code",
         make_bmp({.width = 2,
                   .height = 1,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = kw,
                   .pixels = bytes({2})}),
         picture_error::truncated},
        {"RLE absolute run cut",
         make_bmp({.width = 4,
                   .height = 1,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = kw,
                   .pixels = bytes({0, 4, 1, 1, 1})}),
         picture_error::truncated},
        {"RLE delta cut",
         make_bmp({.width = 4,
                   .height = 1,
                   .bit_count = 8,
                   .compression = 1,
                   .palette = kw,
                   .pixels = bytes({0, 2, 1})}),
         picture_error::truncated},
        {"11586 x 11586, size before the end of the file",
         make_bmp({.rows = rows, .width = 11586, .height = 11586}), picture_error::too_large},
        {"65536 x 1", make_bmp({.rows = rows, .width = 65536, .height = 1}), picture_error::too_large},
        {"core header, 65535 x 65535",
         make_bmp({.rows = rows, .width = 65535, .height = 65535, .header_size = 12}),
         picture_error::too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_picture decoded = read_bmp_file(c.file);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_TRUE(decoded.picture.rgb.empty());
    }
}

TEST(bmp_reader, accepts_empty_pictures)
{
    for (const std::int64_t width : {0, 5}) {
        const decoded_picture decoded =
            read_bmp_file(make_bmp({.width = width, .height = 0, .off_bits = 0xFFFFFFFF}));
        EXPECT_EQ(decoded.error, picture_error::none) << width;
        EXPECT_TRUE(decoded.picture.rgb.empty());
    }
}

// Luminance cells of a decoded picture, as load_bmp stores them.
std::vector<std::uint16_t> luminance_of(const rgb_picture& picture)
{
    std::vector<std::uint16_t> cells;
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3)
        cells.push_back(luminance(picture.rgb[i + 2], picture.rgb[i + 1], picture.rgb[i]));
    return cells;
}

TEST(bmp_reader, gives_the_menu_its_luminance_for_every_bmp_the_menu_accepts)
{
    std::vector<std::string> files;
    for (int width = 1; width <= 9; ++width) {
        for (const bool top_down : {false, true}) {
            files.push_back(make_bmp({.rows = numbered_rows(width, 3), .top_down = top_down}));
            files.push_back(make_bmp(
                {.rows = numbered_rows(width, 2), .top_down = top_down, .gap = 17, .last_row_fill = false}));
        }
    }
    files.push_back(make_bmp({.rows = numbered_rows(6, 4), .off_bits = 20}));  // pixels inside the header
    files.push_back(make_bmp({.rows = numbered_rows(6, 4), .header_size = 124}));
    files.push_back(make_bmp({.rows = numbered_rows(4, 3), .header_size = 108, .palette = {red, green}}));
    files.push_back(make_bmp(256, 2, [](std::uint32_t x, std::uint32_t y) {
        const auto v = static_cast<std::uint8_t>(x);
        return y == 0 ? rgb{v, v, v}
                      : rgb{v, static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(x * 7)};
    }));
    files.push_back(file_bytes(std::filesystem::path(S1DCONV_TEST_DATA) / "editor.bmp"));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const bmp_picture menu = load_bmp(bytes_of(files[i]));
        ASSERT_EQ(menu.error, bmp_error::none);
        for (const std::uint8_t background : {kWhiteBackground, kBlackBackground}) {
            const decoded_picture decoded = read_bmp_file(files[i], background);
            ASSERT_EQ(decoded.error, picture_error::none);
            EXPECT_EQ(decoded.picture.width, menu.width);
            EXPECT_EQ(decoded.picture.height, menu.height);
            EXPECT_EQ(luminance_of(decoded.picture), cells_of(menu.pixel_array));
        }
    }
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// Reads `file` with at most 256 MiB of address space; exits 0 if it is
// refused with `expected`.
[[noreturn]] void read_in_small_address_space(const std::string& file, picture_error expected)
{
    const rlimit limit{rlim_t{1} << 28, rlim_t{1} << 28};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    std::_Exit(read_bmp(bytes_of(file), kWhiteBackground).error == expected ? 0 : 1);
}

TEST(bmp_reader, refuses_missing_pixels_before_allocating_and_reports_a_failed_allocation)
{
    // 11585 x 11585 pixels need 384 MiB, more than the limit allows: missing
    // uncompressed pixels are found before, while an RLE stream can only be
    // judged after the allocation.
    const std::string uncompressed = make_bmp({.rows = numbered_rows(4, 4), .width = 11585, .height = 11585});
    EXPECT_EXIT(read_in_small_address_space(uncompressed, picture_error::truncated),
                ::testing::ExitedWithCode(0), "");
    const std::string rle = make_bmp({.width = 11585,
                                      .height = 11585,
                                      .bit_count = 8,
                                      .compression = 1,
                                      .palette = {white},
                                      .pixels = bytes({0, 1})});
    EXPECT_EXIT(read_in_small_address_space(rle, picture_error::out_of_memory), ::testing::ExitedWithCode(0),
                "");
}
#endif
}  // namespace
