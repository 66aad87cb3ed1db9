#include "image/formats/gif_reader.h"
#include "tests/image/formats/gif_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using gif_test::bytes;
using gif_test::gif;
using gif_test::image;
using gif_test::indices_of;

// Index 0 black, 1 white, 2 red, 3 blue.
const bytes palette{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};

// A transparent pixel is put onto this gray, apart from every colour above.
constexpr std::uint8_t kBackground = 128;

// A frame drawn as text: K black, W white, R red, B blue, . background.
std::vector<std::uint8_t> rgb_of(const std::vector<std::string>& rows)
{
    std::vector<std::uint8_t> out;
    for (const std::string& row : rows) {
        for (const char c : row) {
            switch (c) {
                case 'K':
                    out.insert(out.end(), {0, 0, 0});
                    break;
                case 'W':
                    out.insert(out.end(), {255, 255, 255});
                    break;
                case 'R':
                    out.insert(out.end(), {255, 0, 0});
                    break;
                case 'B':
                    out.insert(out.end(), {0, 0, 255});
                    break;
                default:
                    out.insert(out.end(), {kBackground, kBackground, kBackground});
                    break;
            }
        }
    }
    return out;
}

image full(std::vector<std::string> rows, unsigned disposal = 1)
{
    const auto width = static_cast<std::uint16_t>(rows[0].size());
    const auto height = static_cast<std::uint16_t>(rows.size());
    return {.width = width, .height = height, .indices = indices_of(rows), .disposal = disposal};
}

image at(std::uint16_t left, std::uint16_t top, std::vector<std::string> rows, unsigned disposal = 0)
{
    image im = full(rows, disposal);
    im.left = left;
    im.top = top;
    return im;
}

struct play_case {
    const char* comment;
    std::vector<image> images;
    std::vector<std::vector<std::string>> frames;  // every frame shown
};

void expect_frames(const decoded_animation& animation, const play_case& c)
{
    ASSERT_EQ(animation.error, picture_error::none);
    ASSERT_EQ(animation.frames.size(), c.frames.size());
    for (std::size_t k = 0; k < c.frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        EXPECT_EQ(animation.frames[k].picture.width, animation.width);
        EXPECT_EQ(animation.frames[k].picture.height, animation.height);
        EXPECT_EQ(animation.frames[k].picture.rgb, rgb_of(c.frames[k]));
    }
}

TEST(read_gif, puts_the_frames_together_as_browsers_do)
{
    // On a 4 x 2 screen: a red screen kept (disposal 1), two white pixels
    // at (1, 1) with the disposal under test, then one blue pixel at (0, 0)
    // that shows what the disposal left.
    const auto disposed = [](unsigned disposal) {
        return std::vector<image>{full({"2222", "2222"}), at(1, 1, {"11"}, disposal), at(0, 0, {"3"})};
    };
    const std::vector<std::string> red = {"RRRR", "RRRR"}, white = {"RRRR", "RWWR"};
    const play_case cases[] = {
        {"0, unspecified: kept", disposed(0), {red, white, {"BRRR", "RWWR"}}},
        {"1, keep", disposed(1), {red, white, {"BRRR", "RWWR"}}},
        {"2, its rectangle cleared to transparent", disposed(2), {red, white, {"BRRR", "R..R"}}},
        {"3, what was there before it restored", disposed(3), {red, white, {"BRRR", "RRRR"}}},
        {"4, taken as 3", disposed(4), {red, white, {"BRRR", "RRRR"}}},
        {"5, taken as 0", disposed(5), {red, white, {"BRRR", "RWWR"}}},
        // Restoring twice in a row goes back to the red screen both times.
        {"3 after 3",
         {full({"2222", "2222"}), at(0, 0, {"11", "11"}, 3), at(2, 0, {"33", "33"}, 3), at(3, 1, {"0"})},
         {red, {"WWRR", "WWRR"}, {"RRBB", "RRBB"}, {"RRRR", "RRRK"}}},
        // The screen starts transparent: the first frame's own disposal
        // then leaves nothing either way.
        {"2 on the first frame",
         {at(0, 0, {"11"}, 2), at(3, 1, {"0"})},
         {{"WW..", "...."}, {"....", "...K"}}},
        {"3 on the first frame",
         {at(0, 0, {"11"}, 3), at(3, 1, {"0"})},
         {{"WW..", "...."}, {"....", "...K"}}},
    };
    for (const play_case& c : cases) {
        SCOPED_TRACE(c.comment);
        expect_frames(read_gif(gif(4, 2, palette, c.images), kBackground), c);
    }
}

TEST(read_gif, leaves_transparent_pixels_to_what_is_below)
{
    image first = full({"0133", "3210"});
    image second = full({"3113", "3333"});
    second.transparent = 3;
    image on_empty = full({"0133", "3210"});
    on_empty.transparent = 3;
    // An index past the table and a transparent index past it (7 of 4).
    image past = full({"1776", "1111"});
    past.min_code_bits = 3;
    past.transparent = 7;
    const play_case cases[] = {
        {"over a drawn frame", {first, second}, {{"KWBB", "BRWK"}, {"KWWB", "BRWK"}}},
        {"over the empty screen: the background", {on_empty}, {{"KW..", ".RWK"}}},
        {"index past the table black, the transparent one not drawn", {past}, {{"W..K", "WWWW"}}},
    };
    for (const play_case& c : cases) {
        SCOPED_TRACE(c.comment);
        expect_frames(read_gif(gif(4, 2, palette, c.images), kBackground), c);
    }
}

TEST(read_gif, keeps_each_frames_delay_as_browsers_show_it)
{
    // Hundredths of a second times 10, except that 0 and 1 (and no graphic
    // control at all) stay 100 ms; 65535 hundredths is 655.35 s.
    struct {
        bool control;
        std::uint16_t hundredths;
        std::uint32_t delay_ms;
    } const cases[] = {{true, 0, 100},  {true, 1, 100},        {true, 2, 20},
                       {true, 10, 100}, {true, 65535, 655350}, {false, 50, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hundredths);
        image im = full({"1"});
        im.control = c.control;
        im.delay_hundredths = c.hundredths;
        const decoded_animation animation = read_gif(gif(1, 1, palette, {im, full({"0"})}), kBackground);
        ASSERT_EQ(animation.error, picture_error::none);
        EXPECT_EQ(animation.frames[0].delay_ms, c.delay_ms);
        EXPECT_EQ(animation.frames[1].delay_ms, 100u);  // 10 hundredths, the builder's default
    }
}

TEST(read_gif, decodes_string_codes_interlace_and_local_tables)
{
    // LZW by hand, minimum code size 2: clear = 4, end = 5, new codes from
    // 6, 3 bits a code until code 8 is defined, then 4 (bits LSB first).
    // "000000": codes 4 0 6 7 5; 6 = "00" and 7 = "000" are each used as
    // the decoder defines them. Bits 001 000 011 111 1010 ->
    // 1000 0100 = 84h, 0101 1111 = 5Fh.
    image zeros = full({"111111"});
    zeros.lzw = bytes{0x84, 0x5F};
    // "010101": codes 4 0 1 6 6 5 (6 = "01", 7 = "10", 8 = "010"; the second
    // 6 and the 5 in 4 bits). Bits 001 000 100 011 0110 1010 -> 0100 0100 =
    // 44h, 0110 1100 = 6Ch, 0000 0101 = 05h.
    image alternate = full({"111111"});
    alternate.lzw = bytes{0x44, 0x6C, 0x05};
    // Interlaced, 1 x 5: stored rows 0, 4, 2, 1, 3.
    image interlaced = full({"0", "1", "2", "3", "0"});
    interlaced.interlaced = true;
    image local = full({"01"});
    local.local_table = {0, 0, 255, 255, 0, 0};  // blue, red
    // LZW data that stop after two of four pixels: the rest is not drawn.
    image short_data = full({"2222"});
    image cut = full({"1111"});
    cut.lzw = gif_test::literal_lzw({1, 1}, 2);
    struct {
        const char* comment;
        unsigned width, height;
        std::vector<image> images;
        std::vector<std::string> last;
    } const cases[] = {
        {"codes defined as they are used", 6, 1, {zeros}, {"KKKKKK"}},
        {"codes of strings", 6, 1, {alternate}, {"KWKWKW"}},
        {"interlaced rows", 1, 5, {interlaced}, {"K", "B", "R", "K", "W"}},
        {"a local table over the global one", 2, 1, {local}, {"BR"}},
        {"data ending early", 4, 1, {short_data, cut}, {"WWRR"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_animation animation = read_gif(gif(c.width, c.height, palette, c.images), kBackground);
        ASSERT_EQ(animation.error, picture_error::none);
        ASSERT_EQ(animation.frames.size(), c.images.size());
        EXPECT_EQ(animation.frames.back().picture.rgb, rgb_of(c.last));
    }
}

TEST(read_gif, refuses_each_broken_field_with_its_reason)
{
    const image one = full({"1"});
    image outside_right = at(2, 0, {"111"});
    image outside_below = at(0, 1, {"1", "1"});
    image narrow_code = one;
    narrow_code.min_code_bits = 1;
    image wide_code = one;
    wide_code.min_code_bits = 9;
    // Codes 4 0 7 with only 6 next: bits 001 000 111 -> C4h 01h; the image
    // has a second pixel, so 7 is read.
    image undefined_code = full({"11"});
    undefined_code.lzw = bytes{0xC4, 0x01};
    // 8192 x 8192 x 3 frames = 201326592 pixels, over 134217728.
    const bytes huge = gif(8192, 8192, palette, {one, one, one});
    bytes no_width = gif(4, 2, palette, {one});
    no_width[6] = 0;
    struct {
        const char* comment;
        bytes file;
        picture_error error;
    } const cases[] = {
        {"no image", gif(4, 2, palette, {}), picture_error::no_frames},
        {"an image past the right edge", gif(4, 2, palette, {outside_right}),
         picture_error::frame_outside_screen},
        {"an image past the bottom", gif(4, 2, palette, {outside_below}),
         picture_error::frame_outside_screen},
        {"a screen of no width", no_width, picture_error::malformed},
        {"no colour table", gif(4, 2, {}, {one}), picture_error::malformed},
        {"minimum code size 1", gif(4, 2, palette, {narrow_code}), picture_error::malformed},
        {"minimum code size 9", gif(4, 2, palette, {wide_code}), picture_error::malformed},
        {"a code not yet defined", gif(4, 2, palette, {undefined_code}), picture_error::malformed},
        {"all frames over the pixel limit", huge, picture_error::animation_too_large},
        {"not a GIF", bytes{'G', 'I', 'F', '8', '9', 'b', 1, 0, 1, 0, 0, 0, 0, 0x3B},
         picture_error::unknown_format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_animation animation = read_gif(c.file, kBackground);
        EXPECT_EQ(animation.error, c.error);
        EXPECT_TRUE(animation.frames.empty());
    }
}

TEST(read_gif, refuses_every_cut_short_file_as_truncated)
{
    image second = at(1, 0, {"123"}, 2);
    second.local_table = palette;
    const bytes file = gif(4, 2, palette, {full({"0123", "3210"}), second});
    ASSERT_EQ(read_gif(file, kBackground).error, picture_error::none);
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        const bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        // Shorter than "GIF89a" it is no GIF at all.
        EXPECT_EQ(read_gif(cut, kBackground).error,
                  size < 6 ? picture_error::unknown_format : picture_error::truncated);
        EXPECT_EQ(read_gif_first_frame(cut, kBackground).error,
                  size < 6 ? picture_error::unknown_format : picture_error::truncated);
    }
}

TEST(read_gif, ends_at_a_stray_byte_as_at_the_trailer)
{
    bytes file = gif(1, 1, palette, {full({"1"}), full({"2"})});
    // The second frame's graphic control starts 8 bytes before the end
    // (21 F9 04 flags delay delay index 00), then 2C; a stray byte there.
    const std::size_t second_frame = file.size() - 1 - (8 + 10 + 1 + 4);
    ASSERT_EQ(file[second_frame], 0x21);
    file[second_frame] = 0x00;
    const decoded_animation animation = read_gif(file, kBackground);
    ASSERT_EQ(animation.error, picture_error::none);
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.frames[0].picture.rgb, rgb_of({"W"}));
}

TEST(read_gif, takes_1000_frames_and_refuses_1001)
{
    for (const std::size_t count : {std::size_t{1000}, std::size_t{1001}}) {
        SCOPED_TRACE(count);
        const bytes file = gif(1, 1, palette, std::vector<image>(count, full({"1"})));
        const decoded_animation animation = read_gif(file, kBackground);
        EXPECT_EQ(animation.error, count == 1000 ? picture_error::none : picture_error::too_many_frames);
        EXPECT_EQ(animation.frames.size(), count == 1000 ? 1000u : 0u);
        // As a still picture, its first frame.
        const decoded_picture first = read_gif_first_frame(file, kBackground);
        EXPECT_EQ(first.error, picture_error::none);
        EXPECT_EQ(first.picture.rgb, rgb_of({"W"}));
    }
}

bytes fixture(const char* name)
{
    const std::string file = file_bytes(std::filesystem::path(S1DCONV_TEST_DATA) / name);
    return bytes(file.begin(), file.end());
}

// The files of tests/data/make_gif_fixtures.sh, made by ImageMagick; the
// pixels from the formulas of that script.
TEST(read_gif, reads_another_encoders_files)
{
    // noise.gif: colour v of pixel i from the generator, 7 x 6 x 6 levels.
    std::vector<std::uint8_t> noise;
    std::uint32_t x = 12345;
    for (int i = 0; i < 96 * 64; ++i) {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        const std::uint32_t v = (x >> 16) % 252;
        noise.insert(noise.end(),
                     {static_cast<std::uint8_t>(v / 36 * 42), static_cast<std::uint8_t>(v / 6 % 6 * 51),
                      static_cast<std::uint8_t>(v % 6 * 51)});
    }
    const decoded_animation still = read_gif(fixture("noise.gif"), kBackground);
    ASSERT_EQ(still.error, picture_error::none);
    ASSERT_EQ(still.frames.size(), 1u);
    EXPECT_EQ(still.frames[0].picture.rgb, noise);

    // moving.gif: frame k white, a black 6 x 6 square at (2 + 10k, 4), a
    // blue 2 x 2 one at (28, 0) in frame 0 only. Delays 20, 0 (shown as 100 ms)
    // and 150 hundredths.
    const decoded_animation moving = read_gif(fixture("moving.gif"), kBackground);
    ASSERT_EQ(moving.error, picture_error::none);
    ASSERT_EQ(moving.frames.size(), 3u);
    const std::uint32_t delays[] = {200, 100, 1500};
    for (std::uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        std::vector<std::string> rows(16, std::string(32, 'W'));
        for (std::uint32_t y = 4; y < 10; ++y) rows[y].replace(2 + 10 * k, 6, 6, 'K');
        if (k == 0) rows[0].replace(28, 2, "BB"), rows[1].replace(28, 2, "BB");
        EXPECT_EQ(moving.frames[k].picture.rgb, rgb_of(rows));
        EXPECT_EQ(moving.frames[k].delay_ms, delays[k]);
    }
}

TEST(animation_limit_error, names_the_first_limit_broken)
{
    // 4096 x 4096 x 8 = 134217728 pixels, the limit; 9 frames are over it.
    struct {
        std::uint64_t frames, width, height, delay_ms;
        picture_error error;
    } const cases[] = {
        {0, 1, 1, 100, picture_error::no_frames},
        {1000, 1, 1, 100, picture_error::none},
        {1001, 1, 1, 100, picture_error::too_many_frames},
        {1, 1, 1, 655350, picture_error::none},
        {1, 1, 1, 655351, picture_error::delay_too_long},
        {8, 4096, 4096, 100, picture_error::none},
        {9, 4096, 4096, 100, picture_error::animation_too_large},
        {1, 65536, 1, 100, picture_error::animation_too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(animation_limit_error(c.frames, c.width, c.height, c.delay_ms), c.error);
    }
}

}  // namespace
