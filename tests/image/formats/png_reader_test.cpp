/*
 * Runs read_png over PNG files assembled in memory by make_png and its helpers, and compares the
 * outcome with the pixels or error listed in each table. A file that must decode goes through
 * expect_decoded, which checks error, size and pixels; one that must be refused has to give the
 * listed error and an empty picture. The reader is called with a span, which leaves the file with
 * the caller, or with a moved vector, which it must leave empty whether it decodes or refuses. The
 * tests change no shared state, so their order does not matter.
 */
#include "image/formats/png_reader.h"
#include "tests/image/image_fixtures.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// --- png_reader --------------------------------------------------------------------

TEST(png_reader, decodes_every_colour_type_and_depth)
{
    // Samples below 8 bits are packed from the high bits down: 0xA0 is 101 00000, so three 1-bit
    // pixels give w, k, w and the other five bits are padding.
    const rgb k = black, w = white;
    // An entry's place is its index. 0xE4 at 2 bits is 3, 2, 1, 0, so that row comes out white,
    // blue, green, red.
    const std::string red_green_blue_white = plte({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, w});
    // One alpha byte per palette entry, from index 0; entries past the end of tRNS are opaque, so
    // blue stays (0, 0, 255) on both backgrounds. Red has alpha 128: on white its green sample is
    // (0 * 128 + 255 * 127 + 127) / 255 = 127, on black its red sample is (255 * 128 + 127) / 255
    // = 128.
    const std::string alpha_128_0 = png_chunk("tRNS", bytes({0x80, 0x00}));
    // Filter type 0, then an opaque pixel and one with alpha 0. The first must come out the same
    // on both backgrounds, the second as the background itself.
    const std::string scanlines_rgba8 = bytes({0, 10, 20, 30, 255, 100, 150, 200, 0});
    // Narrow gray samples widen by 255 / (2^depth - 1); 16-bit samples keep
    // their high byte (0x80FF gives 0x80, not 0x81); alpha is put on as
    // (c * a + bg * (255 - a) + 127) / 255, worked out by hand.
    const picture_case cases[] = {
        {"gray 1 bit", make_png({3, 1, 1, 0, bytes({0, 0xA0})}), kWhiteBackground, {{w, k, w}}},
        {"gray 2 bits",
         make_png({4, 1, 2, 0, bytes({0, 0x1B})}),
         kWhiteBackground,
         {{k, {85, 85, 85}, {170, 170, 170}, w}}},
        {"gray 4 bits",
         make_png({3, 1, 4, 0, bytes({0, 0x07, 0xF0})}),
         kWhiteBackground,
         {{k, {119, 119, 119}, w}}},
        {"gray 8 bits, the second row with the Sub filter",
         make_png({3, 2, 8, 0, bytes({0, 0x00, 0x80, 0xFF, 1, 10, 5, 5})}),
         kWhiteBackground,
         {{k, {128, 128, 128}, w}, {{10, 10, 10}, {15, 15, 15}, {20, 20, 20}}}},
        {"gray 16 bits",
         make_png({2, 1, 16, 0, bytes({0, 0x12, 0xFF, 0x80, 0xFF})}),
         kWhiteBackground,
         {{{18, 18, 18}, {128, 128, 128}}}},
        {"RGB 8 bits",
         make_png({2, 1, 8, 2, bytes({0, 10, 20, 30, 200, 100, 50})}),
         kWhiteBackground,
         {{{10, 20, 30}, {200, 100, 50}}}},
        {"RGB 16 bits",
         make_png({1, 1, 16, 2, bytes({0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})}),
         kWhiteBackground,
         {{{0x12, 0x56, 0x9A}}}},
        {"palette 2 bits",
         make_png({4, 1, 2, 3, bytes({0, 0xE4}), red_green_blue_white}),
         kWhiteBackground,
         {{w, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}}}},
        {"palette 4 bits",
         make_png({2, 1, 4, 3, bytes({0, 0x21}), red_green_blue_white}),
         kWhiteBackground,
         {{{0, 0, 255}, {0, 255, 0}}}},
        {"palette 8 bits with transparency, on white",
         make_png({3, 1, 8, 3, bytes({0, 0, 1, 2}), red_green_blue_white + alpha_128_0}),
         kWhiteBackground,
         {{{255, 127, 127}, w, {0, 0, 255}}}},
        {"palette 8 bits with transparency, on black",
         make_png({3, 1, 8, 3, bytes({0, 0, 1, 2}), red_green_blue_white + alpha_128_0}),
         kBlackBackground,
         {{{128, 0, 0}, k, {0, 0, 255}}}},
        {"gray + alpha 8 bits, on black",
         make_png({4, 1, 8, 4, bytes({0, 200, 0, 100, 255, 255, 51, 200, 200})}),
         kBlackBackground,
         {{k, {100, 100, 100}, {51, 51, 51}, {157, 157, 157}}}},
        {"gray + alpha 16 bits, on white",
         make_png({1, 1, 16, 4, bytes({0, 0xC8, 0xFF, 0x80, 0xFF})}),
         kWhiteBackground,
         {{{227, 227, 227}}}},
        {"RGBA 8 bits, on white",
         make_png({2, 1, 8, 6, scanlines_rgba8}),
         kWhiteBackground,
         {{{10, 20, 30}, w}}},
        {"RGBA 8 bits, on black",
         make_png({2, 1, 8, 6, scanlines_rgba8}),
         kBlackBackground,
         {{{10, 20, 30}, k}}},
        {"RGBA 16 bits",
         make_png({1, 1, 16, 6, bytes({0, 0x0A, 0xFF, 0x14, 0xFF, 0x1E, 0xFF, 0xFF, 0x00})}),
         kBlackBackground,
         {{{10, 20, 30}}}},
        {"gray 8 bits with a transparent gray",
         make_png({2, 1, 8, 0, bytes({0, 128, 127}), png_chunk("tRNS", bytes({0, 128}))}),
         kBlackBackground,
         {{k, {127, 127, 127}}}},
        {"RGB 8 bits with a transparent colour",
         make_png({2, 1, 8, 2, bytes({0, 1, 2, 3, 1, 2, 4}), png_chunk("tRNS", bytes({0, 1, 0, 2, 0, 3}))}),
         kWhiteBackground,
         {{w, {1, 2, 4}}}},
        {"an empty image data chunk first",
         make_png({2, 1, 8, 0, bytes({0, 1, 2}), png_chunk("IDAT", "")}),
         kWhiteBackground,
         {{{1, 1, 1}, {2, 2, 2}}}},
        // Adam7 passes of a 3 x 3 picture, pixel (x, y) = 10 y + x + 1:
        // 1: (0,0); 2, 3: none; 4: (2,0); 5: (0,2) (2,2); 6: (1,0), (1,2);
        // 7: row 1 whole.
        {"interlaced gray 8 bits",
         make_png({.width = 3,
                   .height = 3,
                   .depth = 8,
                   .colour_type = 0,
                   .scanlines = bytes({0, 1, 0, 3, 0, 21, 23, 0, 2, 0, 22, 0, 11, 12, 13}),
                   .interlaced = true}),
         kWhiteBackground,
         {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
          {{11, 11, 11}, {12, 12, 12}, {13, 13, 13}},
          {{21, 21, 21}, {22, 22, 22}, {23, 23, 23}}}},
    };
    // The ASSERT in expect_decoded returns from that helper alone, so one failing case does not
    // stop the others.
    for (const auto& c : cases) expect_decoded(read_png(bytes_of(c.file), c.background), c);
}

// The two oversized cases carry no scanlines and must still give too_large, not malformed, so the
// size has to be judged before the missing rows are noticed.
TEST(png_reader, refuses_damaged_and_oversized_files)
{
    // Offsets used below: signature 0 to 7, IHDR chunk 8 to 32 (4 + 4 + 13 + 4 bytes), then the
    // IDAT chunk with its length at 33, type at 37 and data from 41.
    const std::string good = make_png({2, 1, 8, 0, bytes({0, 1, 2})});
    std::string bad_signature = good;
    bad_signature[3] = 'X';
    std::string bad_filter = good;
    // 4 skips the chunk type, 7 the zlib header (2 bytes) and the stored block's header (5). PNG
    // defines filter types 0 to 4, so 9 has no meaning.
    bad_filter[good.find("IDAT") + 4 + 7] = 9;  // the filter byte of the only row
    // The cut at IDAT + 10 keeps the type and 6 data bytes, one short of the end of the stored
    // block's header. substr(0, 33) ends with IHDR and substr(41) resumes at the IDAT data, so
    // only the length field changes. Going back 4 from IEND drops its length field too, so that
    // file ends right after the IDAT chunk.
    struct {
        const char* comment;
        std::string file;
        picture_error error;
    } const cases[] = {
        {"no signature", bad_signature, picture_error::unknown_format},
        {"signature only", good.substr(0, 8), picture_error::malformed},
        {"cut inside the image data", good.substr(0, good.find("IDAT") + 10), picture_error::malformed},
        {"unknown filter", bad_filter, picture_error::malformed},
        {"a chunk longer than the file",
         good.substr(0, 33) + big_endian(0x7FFFFFFF) + "IDAT" + good.substr(41), picture_error::malformed},
        {"no end chunk", good.substr(0, good.find("IEND") - 4), picture_error::malformed},
        {"row missing", make_png({2, 2, 8, 0, bytes({0, 1, 2})}), picture_error::malformed},
        {"palette index without a palette", make_png({2, 1, 8, 3, bytes({0, 0, 1})}),
         picture_error::malformed},
        {"11586 x 11586, no image data", make_png({11586, 11586, 8, 0, ""}), picture_error::too_large},
        {"65536 x 1, no image data", make_png({65536, 1, 8, 0, ""}), picture_error::too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_picture decoded = read_png(bytes_of(c.file), kWhiteBackground);
        EXPECT_EQ(decoded.error, c.error);
        // A refusal hands out no pixels, not even rows that came before the damage.
        EXPECT_TRUE(decoded.picture.rgb.empty());
    }
}

TEST(png_reader, decodes_a_file_given_up_and_leaves_it_empty)
{
    // Used for the two loose endings: once the IEND type has been seen, extra bytes or a missing
    // CRC do not matter, while a file without any IEND is refused in the test above.
    const std::string small = make_png({2, 1, 8, 0, bytes({0, 1, 2})});
    const std::vector<std::vector<rgb>> small_rows = {{{1, 1, 1}, {2, 2, 2}}};
    // ramp_png(false) has 3 * (1 + 150) = 453 scanline bytes, 464 as a zlib stream, so three
    // pieces hold 155, 155 and 154 bytes. The first border falls inside row 0, so the reader has
    // to carry on across chunks in the middle of a row.
    const picture_case cases[] = {
        {"RGB, one image data chunk", make_png(ramp_png(false)), kWhiteBackground, ramp_rows(false)},
        {"RGB, three image data chunks", png_in_pieces(ramp_png(false), 3), kWhiteBackground,
         ramp_rows(false)},
        {"RGBA, odd columns transparent, on black", png_in_pieces(ramp_png(true), 2), kBlackBackground,
         ramp_rows(true)},
        {"bytes after the end chunk", small + std::string(300, 'x'), kWhiteBackground, small_rows},
        {"the end chunk's CRC cut off", small.substr(0, small.size() - 4), kWhiteBackground, small_rows},
    };
    for (const auto& c : cases) {
        // A fresh vector for each case, since the call below empties it; c.file stays whole for
        // the second read.
        std::vector<std::uint8_t> file = vector_of(c.file);
        expect_decoded(read_png(std::move(file), c.background), c);
        // Looks at the moved-from vector on purpose: std::move by itself moves nothing, so the
        // vector is empty only if read_png really took its contents.
        EXPECT_TRUE(file.empty()) << c.comment;  // given up: the reader took it
        // A file kept by the caller is read the same way.
        expect_decoded(read_png(bytes_of(c.file), c.background), c);
    }
}

TEST(png_reader, refuses_a_file_given_up_and_still_takes_it)
{
    // 545 bytes: 33 up to the end of IHDR, IDAT chunks of 167, 167 and 166, and 12 for IEND.
    // Dropping the last 200 leaves 345, which is 137 bytes into the second chunk's data.
    const std::string ramp = png_in_pieces(ramp_png(false), 3);
    std::string bad_filter = ramp;
    // Cutting the stream into pieces leaves its start in the first IDAT, so the offset is the same
    // as in a file with one chunk.
    bad_filter[ramp.find("IDAT") + 4 + 7] = 9;  // the filter byte of the first row
    struct {
        const char* comment;
        std::string file;
        picture_error error;
    } const cases[] = {
        {"no signature", "\x89PNX" + ramp.substr(4), picture_error::unknown_format},
        {"cut in the second image data chunk", ramp.substr(0, ramp.size() - 200), picture_error::malformed},
        {"unknown filter", bad_filter, picture_error::malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint8_t> file = vector_of(c.file);
        const decoded_picture decoded = read_png(std::move(file), kWhiteBackground);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_TRUE(decoded.picture.rgb.empty());
        EXPECT_TRUE(file.empty());
    }
}
}  // namespace
