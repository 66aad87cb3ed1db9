/*
 * Checks that decode_picture picks the BMP, PNG or GIF reader by the first bytes of a file and
 * brings their results into one form, an error and RGB bytes. Small pictures built in memory go
 * in, and both parts of the result are compared, so a refused file must leave no pixels. The same
 * is done for bytes that are only lent and for a vector that is given up. The texts for the
 * refusals are checked on their own.
 */
#include "image/formats/picture_reader.h"
#include "tests/image/formats/gif_builder.h"
#include "tests/image/image_fixtures.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const gif_test::bytes gif_of_one_pixel =
    gif_test::gif(1, 1, {0, 0, 0, 1, 2, 3}, {{.width = 1, .height = 1, .indices = {1}}});

// --- picture_reader ----------------------------------------------------------------

TEST(decode_picture, tells_the_format_by_its_signature)
{
    const std::string bmp = make_bmp({.rows = {{red, green}}});
    // Width, height, bit depth 8 and colour type 2 (RGB), then the only row: filter type 0 and the
    // pixel 1, 2, 3.
    const std::string png = make_png({1, 1, 8, 2, bytes({0, 1, 2, 3})});
    // A file with a valid signature that breaks off must get the error of its own reader, not
    // unknown_format; one wrong byte in the signature must keep it from every reader.
    struct {
        const char* comment;
        std::string file;
        picture_error error;
        std::vector<std::uint8_t> rgb;
    } const cases[] = {
        {"BMP", bmp, picture_error::none, {200, 10, 20, 10, 200, 30}},
        {"PNG", png, picture_error::none, {1, 2, 3}},
        {"BMP refused by the BMP reader", bmp.substr(0, 20), picture_error::truncated, {}},
        {"PNG refused by the PNG reader", png.substr(0, 20), picture_error::malformed, {}},
        {"empty", "", picture_error::unknown_format, {}},
        {"B alone", "B", picture_error::unknown_format, {}},
        // One pixel of palette entry 1 (1, 2, 3), its first frame.
        {"GIF",
         std::string(gif_of_one_pixel.begin(), gif_of_one_pixel.end()),
         picture_error::none,
         {1, 2, 3}},
        {"GIF refused by the GIF reader", "GIF89a\x01\0\x01\0", picture_error::truncated, {}},
        {"GIF signature, one byte wrong", "GIF88a\x01\0\x01\0", picture_error::unknown_format, {}},
        {"PNG signature, one byte wrong",
         "\x89PNG\r\n\x1A\r" + png.substr(8),
         picture_error::unknown_format,
         {}},
        {"text", "P2\n1 1\n255\n0\n", picture_error::unknown_format, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_picture decoded = decode_picture(bytes_of(c.file), kWhiteBackground);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_EQ(decoded.picture.rgb, c.rgb);
    }
}

TEST(decode_picture, has_one_text_for_each_refusal)
{
    EXPECT_EQ(picture_error_text(picture_error::none), "");
    EXPECT_EQ(picture_error_text(picture_error::truncated),
              "Datei endet vor dem Ende der Palette oder der Bilddaten");
    std::set<std::string_view> texts;
    // The loop relies on the refusals being numbered without gaps between these two. One added
    // after frame_outside_screen is not checked until this bound and the count below move with it.
    for (int e = static_cast<int>(picture_error::unknown_format);
         e <= static_cast<int>(picture_error::frame_outside_screen); ++e) {
        const std::string_view text = picture_error_text(static_cast<picture_error>(e));
        EXPECT_FALSE(text.empty()) << e;
        EXPECT_EQ(text.find('\n'), std::string_view::npos) << e;
        // Blank to '~' is printable ASCII, so an umlaut in a text would fail here.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; })) << e;
        texts.insert(text);
    }
    // The set drops equal texts, so it comes out too small if two refusals share one. The last
    // value is the number of refusals only while unknown_format is 1.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(picture_error::frame_outside_screen));
}

TEST(decode_picture, takes_a_file_given_up_in_either_format)
{
    struct {
        const char* comment;
        std::string file;
        picture_error error;
        std::vector<std::uint8_t> rgb;
    } const cases[] = {
        {"BMP", make_bmp({.rows = {{red, green}}}), picture_error::none, {200, 10, 20, 10, 200, 30}},
        {"PNG", make_png({1, 1, 8, 2, bytes({0, 1, 2, 3})}), picture_error::none, {1, 2, 3}},
        {"GIF",
         std::string(gif_of_one_pixel.begin(), gif_of_one_pixel.end()),
         picture_error::none,
         {1, 2, 3}},
        {"none of them", "GIF88a\x01\0\x01\0", picture_error::unknown_format, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint8_t> file = vector_of(c.file);
        const decoded_picture decoded = decode_picture(std::move(file), kWhiteBackground);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_EQ(decoded.picture.rgb, c.rgb);
        // std::move only permits the vector to be emptied. The call itself must take the contents,
        // also when it refuses the file.
        EXPECT_TRUE(file.empty());
    }
}
}  // namespace
