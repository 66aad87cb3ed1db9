/*
 * Checks cropping, resizing, turning, mirroring, padding and negating by comparing results with
 * expected pixels and sizes. Small pictures are written as rows of letters, made into RGB bytes by
 * drawn, sent through a single step function or through apply_transforms, and read back by
 * drawing_of. check_transforms sees no pixels, just the steps and the two sides, so the size it
 * predicts is held against the same expectations. Resizing is also compared with a slow model that
 * follows the definition of area weights directly.
 */
#include "image/steps/transform.h"
#include "image/picture/luminance.h"
#include "tests/image/image_fixtures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- fitting the picture to the panel -----------------------------------------------

// Pictures drawn as rows of letters, one letter a pixel. A letter's colour has
// three different channels (R = the letter, G = 255 - R, B = R / 2), so a pixel
// that lands in the wrong place and a channel mixed up both show. '.' is the
// padding's colour.
constexpr std::array<std::uint8_t, 3> kPadColour{1, 2, 3};

// The width comes from the first row and the others are not compared with it, so the rows must be
// equally long; otherwise the byte count disagrees with width x height x 3. The letter 'a' is 97
// in ASCII and becomes the pixel (97, 158, 48).
rgb_picture drawn(const std::vector<std::string>& rows)
{
    rgb_picture picture;
    picture.height = static_cast<std::uint32_t>(rows.size());
    // An empty list has no rows[0] to measure, so it gives a 0 x 0 picture without bytes.
    picture.width = rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size());
    for (const std::string& row : rows) {
        for (const char letter : row) {
            const auto r = static_cast<std::uint8_t>(letter);
            const std::array<std::uint8_t, 3> colour =
                letter == '.' ? kPadColour
                              : std::array<std::uint8_t, 3>{r, static_cast<std::uint8_t>(255 - r),
                                                            static_cast<std::uint8_t>(r / 2)};
            picture.rgb.insert(picture.rgb.end(), colour.begin(), colour.end());
        }
    }
    return picture;
}

// The letters of a picture; '?' for a colour no letter has.
std::vector<std::string> drawing_of(const rgb_picture& picture)
{
    // This comes before any pixel is read, because the pointer below advances three bytes for each
    // pixel the sides promise and would run past a short buffer. The text returned matches no
    // drawing, so the comparison fails with a readable reason. Widening the first factor keeps the
    // product from wrapping in 32 bits.
    if (picture.rgb.size() != std::size_t{picture.width} * picture.height * 3) return {"<wrong byte count>"};
    std::vector<std::string> rows(picture.height);
    const std::uint8_t* p = picture.rgb.data();
    for (std::string& row : rows) {
        for (std::uint32_t x = 0; x < picture.width; ++x, p += 3) {
            const bool pad = p[0] == kPadColour[0] && p[1] == kPadColour[1] && p[2] == kPadColour[2];
            // All three channels must agree with the letter's rule, so swapped or damaged channels
            // come back as '?'. The padding colour cannot pass as a letter: R 1 would need G 254.
            // The bytes are unsigned, which keeps the argument of isalpha in its defined range.
            const bool letter = p[1] == 255 - p[0] && p[2] == p[0] / 2 && std::isalpha(p[0]);
            row += pad ? '.' : letter ? static_cast<char>(p[0]) : '?';
        }
    }
    return rows;
}

// The byte count is not compared with the sides. Several tests pass an empty list and append the
// pixels afterwards, so such a picture is usable once 3 x width x height bytes have been added.
rgb_picture picture_of(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgb_bytes)
{
    return {width, height, std::move(rgb_bytes)};
}

const std::vector<std::string> abc_def = {"abc", "def"};

TEST(transform, every_turn_and_mirror_moves_the_pixels_as_drawn)
{
    // Turning clockwise, the top row becomes the right column; a horizontal
    // flip swaps left and right, and comes after the turn.
    struct {
        // The quarter turns show which step runs first. For cw90 with a vertical flip, turning
        // gives da, eb, fc and flipping that gives fc, eb, da. Flipping first would give def, abc
        // and then, turned, ad, be, cf.
        rotation turn;
        flip_axis flip;
        std::vector<std::string> result;
    } const cases[] = {
        {rotation::none, flip_axis::none, {"abc", "def"}},
        {rotation::none, flip_axis::horizontal, {"cba", "fed"}},
        {rotation::none, flip_axis::vertical, {"def", "abc"}},
        {rotation::cw90, flip_axis::none, {"da", "eb", "fc"}},
        {rotation::cw90, flip_axis::horizontal, {"ad", "be", "cf"}},
        {rotation::cw90, flip_axis::vertical, {"fc", "eb", "da"}},
        {rotation::cw180, flip_axis::none, {"fed", "cba"}},
        {rotation::cw180, flip_axis::horizontal, {"def", "abc"}},
        {rotation::cw180, flip_axis::vertical, {"cba", "fed"}},
        {rotation::cw270, flip_axis::none, {"cf", "be", "ad"}},
        {rotation::cw270, flip_axis::horizontal, {"fc", "eb", "da"}},
        {rotation::cw270, flip_axis::vertical, {"ad", "be", "cf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "turn " << static_cast<int>(c.turn) << " flip " << static_cast<int>(c.flip));
        transform_steps steps;
        steps.rotate = c.turn;
        steps.flip = c.flip;
        const transformed_picture result = apply_transforms(drawn(abc_def), steps);
        EXPECT_EQ(result.check.error, transform_error::none);
        EXPECT_EQ(drawing_of(result.picture), c.result);
        // The expected size is read off the expected drawing, so a quarter turn of the 3 x 2
        // source must report 2 x 3. Both the check returned with the picture and a separate
        // check_transforms call have to agree with it.
        const picture_size size{c.result[0].size(), c.result.size()};
        EXPECT_EQ(result.check.size, size);
        EXPECT_EQ(check_transforms(steps, 3, 2).size, size);
    }
}

TEST(transform, flips_and_turns_single_rows_and_columns)
{
    // With one side of length 1, a quarter turn swaps 1 x 2 and 2 x 1, so width and height used in
    // each other's place show at once. The column a, b tells the directions apart: clockwise
    // brings its bottom pixel to the left, giving ba, and three quarters brings its top pixel
    // there, giving ab.
    EXPECT_EQ(drawing_of(flip_picture(drawn({"abcd"}), flip_axis::horizontal)),
              (std::vector<std::string>{"dcba"}));
    EXPECT_EQ(drawing_of(flip_picture(drawn({"a", "b", "c", "d"}), flip_axis::vertical)),
              (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(drawing_of(rotate_picture(drawn({"ab"}), rotation::cw90)),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(drawing_of(rotate_picture(drawn({"a", "b"}), rotation::cw90)),
              (std::vector<std::string>{"ba"}));
    EXPECT_EQ(drawing_of(rotate_picture(drawn({"a", "b"}), rotation::cw270)),
              (std::vector<std::string>{"ab"}));
}

TEST(transform, turns_and_mirrors_pictures_larger_than_a_few_pixels)
{
    // 19 x 11: odd sides, and wider and taller than the bands a turn works
    // in. Each pixel holds its coordinates (R = x, G = y); each case says
    // where the source pixel of output pixel (x, y) is.
    constexpr std::uint32_t w = 19;
    constexpr std::uint32_t h = 11;
    rgb_picture source = picture_of(w, h, {});
    // Byte counters let x and y go into the byte list without a narrowing conversion, and both
    // sides are far below 256, so neither counter wraps before its loop ends. The constant 200 is
    // larger than any coordinate here, so a channel out of place cannot pass for a coordinate.
    for (std::uint8_t y = 0; y < h; ++y) {
        for (std::uint8_t x = 0; x < w; ++x) source.rgb.insert(source.rgb.end(), {x, y, 200});
    }
    struct {
        const char* name;
        rotation turn;
        flip_axis flip;
        // The height is not listed: the width and the unchanged byte count together fix it.
        std::uint32_t width;
        // Plain function pointers suffice because the lambdas capture nothing; w and h are
        // constexpr and can be used without capture. For the quarter turn, output (0, 0) has
        // source x = 0 and source y = 11 - 1 - 0 = 10, the bottom left corner.
        std::uint32_t (*source_x)(std::uint32_t x, std::uint32_t y);
        std::uint32_t (*source_y)(std::uint32_t x, std::uint32_t y);
    } const cases[] = {
        {"quarter turn", rotation::cw90, flip_axis::none, h, [](std::uint32_t, std::uint32_t y) { return y; },
         [](std::uint32_t x, std::uint32_t) { return h - 1 - x; }},
        {"half turn", rotation::cw180, flip_axis::none, w,
         [](std::uint32_t x, std::uint32_t) { return w - 1 - x; },
         [](std::uint32_t, std::uint32_t y) { return h - 1 - y; }},
        {"three quarters", rotation::cw270, flip_axis::none, h,
         [](std::uint32_t, std::uint32_t y) { return w - 1 - y; },
         [](std::uint32_t x, std::uint32_t) { return x; }},
        {"mirrored left to right", rotation::none, flip_axis::horizontal, w,
         [](std::uint32_t x, std::uint32_t) { return w - 1 - x; },
         [](std::uint32_t, std::uint32_t y) { return y; }},
        {"mirrored top to bottom", rotation::none, flip_axis::vertical, w,
         [](std::uint32_t x, std::uint32_t) { return x; },
         [](std::uint32_t, std::uint32_t y) { return h - 1 - y; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In each case one of the two calls is given none, so the test also relies on none leaving
        // the picture as it was.
        const rgb_picture result = flip_picture(rotate_picture(source, c.turn), c.flip);
        ASSERT_EQ(result.width, c.width);
        // A fatal assertion, since the loops below index the bytes by the result's sides and must
        // not start on a buffer of another length.
        ASSERT_EQ(result.rgb.size(), source.rgb.size());
        for (std::uint32_t y = 0; y < result.height; ++y) {
            for (std::uint32_t x = 0; x < result.width; ++x) {
                const std::uint8_t* pixel = result.rgb.data() + (std::size_t{y} * result.width + x) * 3;
                ASSERT_EQ((std::array<std::uint32_t, 3>{pixel[0], pixel[1], pixel[2]}),
                          (std::array<std::uint32_t, 3>{c.source_x(x, y), c.source_y(x, y), 200}))
                    << "at " << x << "," << y;
            }
        }
    }
}

const std::vector<std::string> abcd_efgh_ijkl = {"abcd", "efgh", "ijkl"};

TEST(transform, crop_keeps_the_rectangle_up_to_every_edge)
{
    struct {
        crop_rect rect;
        std::vector<std::string> result;
    } const cases[] = {
        {{0, 0, 4, 3}, {"abcd", "efgh", "ijkl"}},  // the whole picture
        {{0, 0, 1, 1}, {"a"}},                     // top left corner
        {{3, 2, 1, 1}, {"l"}},                     // bottom right corner
        {{1, 1, 3, 2}, {"fgh", "jkl"}},            // up to the right and bottom edges
        {{0, 1, 4, 1}, {"efgh"}},                  // one whole row
        {{2, 0, 1, 3}, {"c", "g", "k"}},           // one whole column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height);
        // The far edge is exclusive, so x + width may equal the picture's width: the bottom right
        // corner has 3 + 1 = 4 and 2 + 1 = 3, both exactly at the limit of 4 x 3.
        EXPECT_TRUE(crop_inside(c.rect, 4, 3));
        transform_steps steps;
        steps.crop = c.rect;
        const transformed_picture result = apply_transforms(drawn(abcd_efgh_ijkl), steps);
        EXPECT_EQ(drawing_of(result.picture), c.result);
    }
}

TEST(transform, crop_refuses_a_rectangle_reaching_outside)
{
    const crop_rect cases[] = {
        {4, 0, 1, 1},           // starts right of the picture
        {0, 3, 1, 1},           // starts below it
        {1, 0, 4, 1},           // one column too wide
        {0, 1, 1, 3},           // one row too tall
        {0xFFFFFFFF, 0, 2, 1},  // x + width wraps around in 32 bits
        {0, 2, 1, 0xFFFFFFFF},  // y + height wraps around
    };
    for (const auto& rect : cases) {
        SCOPED_TRACE(testing::Message()
                     << rect.x << "," << rect.y << "," << rect.width << "," << rect.height);
        // Adding in 32 bits would let the last two rectangles through: 0xFFFFFFFF + 2 and 2 +
        // 0xFFFFFFFF both wrap to 1, which is within 4 and within 3. The comparison has to hold
        // without that wrap.
        EXPECT_FALSE(crop_inside(rect, 4, 3));
        transform_steps steps;
        steps.crop = rect;
        const transformed_picture result = apply_transforms(drawn(abcd_efgh_ijkl), steps);
        EXPECT_EQ(result.check.error, transform_error::crop_outside);
        // A refused crop reports the size of the picture the rectangle was held against, not the
        // rectangle's own, and the error text quotes it. No pixels come back with the error.
        EXPECT_EQ(result.check.size, (picture_size{4, 3}));
        EXPECT_TRUE(result.picture.rgb.empty());
        EXPECT_EQ(transform_error_text(result.check), "Ausschnitt liegt nicht im Bild (4 x 3 Pixel)");
    }
}

TEST(transform, shrinks_by_whole_factors_to_the_mean_of_each_block)
{
    struct {
        const char* name;
        // Rounding must happen once, after the whole block is summed. The first green block is 10
        // + 11 + 12 + 12 = 45, and 45 / 4 = 11.25 gives 11. Averaging the rows first would round
        // 10.5 to 11, then (11 + 12) / 2 = 11.5 to 12.
        rgb_picture source;
        std::uint32_t width, height;
        std::vector<std::uint8_t> result;
    } const cases[] = {
        // 2 x 2 blocks. R 0+1+1+0 = 2/4 = 0.5 -> 1 (a half goes up), G 45/4 =
        // 11.25 -> 11, B 1019/4 = 254.75 -> 255; then R 401/4 = 100.25 -> 100,
        // G 2/4 -> 1, B 31/4 = 7.75 -> 8.
        {"2 x 2",
         picture_of(4, 2, {0, 10, 255, 1, 11, 254, 100, 0, 7, 101, 1, 8,  //
                           1, 12, 255, 0, 12, 255, 100, 1, 8, 100, 0, 8}),
         2,
         1,
         {1, 11, 255, 100, 1, 8}},
        // Rows of 3. R 1/3 -> 0, G 2/3 -> 1, B 3/3 = 1; R 764/3 = 254.67 -> 255,
        // G 763/3 = 254.33 -> 254, B 762/3 = 254.
        {"3 x 1",
         picture_of(6, 1, {0, 0, 0, 0, 0, 1, 1, 2, 2, 255, 255, 254, 255, 254, 254, 254, 254, 254}),
         2,
         1,
         {0, 1, 1, 255, 254, 254}},
        // Columns of 2. R 21/2 = 10.5 -> 11, G 41/2 = 20.5 -> 21, B 30; R 401/2
        // = 200.5 -> 201, G 0, B 3/2 = 1.5 -> 2.
        {"1 x 2",
         picture_of(1, 4, {10, 20, 30, 11, 21, 30, 200, 0, 1, 201, 0, 2}),
         1,
         2,
         {11, 21, 30, 201, 0, 2}},
        // One block of 16. R 0 + 1 + ... + 15 = 120/16 = 7.5 -> 8; G fifteen
        // 255 and one 247: 4072/16 = 254.5 -> 255; B one 8: 8/16 = 0.5 -> 1.
        {"4 x 4",
         [] {
             rgb_picture p = picture_of(4, 4, {});
             for (std::uint8_t i = 0; i < 16; ++i) {
                 // The single blue value sits at pixel 9, column 1 of row 2, inside the block. A
                 // sum that missed it would give blue 0 instead of 1.
                 p.rgb.insert(p.rgb.end(), {i, static_cast<std::uint8_t>(i == 5 ? 247 : 255),
                                            static_cast<std::uint8_t>(i == 9 ? 8 : 0)});
             }
             return p;
         }(),
         1,
         1,
         {8, 255, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rgb_picture result = resize_picture(c.source, c.width, c.height);
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.rgb, c.result);
    }
}

TEST(transform, shrinks_by_three_to_two_with_fractional_box_weights)
{
    // 3 -> 2 along an axis, cut into 6 pieces: a source pixel covers 2, an
    // output pixel 3. Output 0 = (2 p0 + 1 p1) / 3, output 1 = (1 p1 + 2 p2) / 3;
    // in two dimensions the weights multiply and the total is 9.
    //   R   200 100   0     out(0,0) = (2 (2*200 + 100) + 1 (2*50 + 250)) / 9 = 1350 / 9 = 150
    //        50 250  10     out(0,1) = (2 (100 + 2*0) + 1 (250 + 2*10)) / 9  =  470 / 9 = 52.2 -> 52
    //         9  30 254     out(1,0) = (1 (2*50 + 250) + 2 (2*9 + 30)) / 9   =  446 / 9 = 49.6 -> 50
    //                       out(1,1) = (1 (250 + 2*10) + 2 (30 + 2*254)) / 9 = 1346 / 9 = 149.6 -> 150
    //   G   255 in the centre only, which weighs 1 in every output: 255 / 9 = 28.3 -> 28
    //   B   77 everywhere: the weights add up to the total, 77
    const std::uint8_t r[] = {200, 100, 0, 50, 250, 10, 9, 30, 254};
    rgb_picture source = picture_of(3, 3, {});
    for (int i = 0; i < 9; ++i)
        source.rgb.insert(source.rgb.end(), {r[i], std::uint8_t(i == 4 ? 255 : 0), 77});
    // In the names out(0,1) and out(1,0) the row comes first. The bytes run row by row, so the
    // second pixel is out(0,1) with red 52 and the third is out(1,0) with red 50.
    EXPECT_EQ(resize_picture(source, 2, 2).rgb,
              (std::vector<std::uint8_t>{150, 28, 77, 52, 28, 77, 50, 28, 77, 150, 28, 77}));

    // Shrinking across and growing down at once: 3 -> 2 by the weights above,
    // 1 -> 3 by repeating. R (2*0 + 4) / 3 = 1.33 -> 1, (4 + 2*255) / 3 = 171.3
    // -> 171; G (2*9 + 0) / 3 = 6, 0; B 255.
    const rgb_picture row = picture_of(3, 1, {0, 9, 255, 4, 0, 255, 255, 0, 255});
    const std::vector<std::uint8_t> out_row = {1, 6, 255, 171, 0, 255};
    std::vector<std::uint8_t> three_rows;
    // The centres of the three output rows lie at 1/6, 3/6 and 5/6 of the one source row, so each
    // takes row 0 and the shrunken row is repeated unchanged.
    for (int i = 0; i < 3; ++i) three_rows.insert(three_rows.end(), out_row.begin(), out_row.end());
    EXPECT_EQ(resize_picture(row, 2, 3).rgb, three_rows);
}

TEST(transform, grows_by_taking_the_pixel_under_each_centre)
{
    struct {
        std::vector<std::string> source;
        std::uint32_t width, height;
        std::vector<std::string> result;
    } const cases[] = {
        // By 3: every pixel three times across and down.
        {{"ab", "cd"}, 6, 6, {"aaabbb", "aaabbb", "aaabbb", "cccddd", "cccddd", "cccddd"}},
        // 2 -> 3: centres at 1/3, 1, 5/3 of a source pixel; one right on the
        // boundary takes the pixel after it.
        {{"ab"}, 3, 1, {"abb"}},
        // 3 -> 5: centres at 0.3, 0.9, 1.5, 2.1, 2.7.
        {{"abc"}, 5, 1, {"aabcc"}},
        {{"a", "b", "c"}, 1, 5, {"a", "a", "b", "c", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Output i takes source pixel (2 i + 1) x source / (2 x target), rounded down. For 3 -> 5
        // that is 3/10, 9/10, 15/10, 21/10 and 27/10, thus pixels 0, 0, 1, 2, 2 and aabcc. Colours
        // are copied and not mixed, which is why the result can be read back as letters.
        EXPECT_EQ(drawing_of(resize_picture(drawn(c.source), c.width, c.height)), c.result);
    }
}

// A second way to the same bytes, straight from the definition: each output
// pixel weighs every source pixel by the area they share (per axis in units
// where a source pixel is `target` long and an output pixel `source`), or, on
// a growing axis, takes the one source pixel under its centre.
std::uint64_t share(std::uint64_t j, std::uint64_t i, std::uint64_t source, std::uint64_t target)
{
    // Here j is the source pixel and i the output pixel. Equal lengths take this branch too: (2 i
    // + 1) / 2 rounds down to i, so each pixel keeps its own value.
    if (target >= source) return (2 * i + 1) * source / (2 * target) == j ? 1 : 0;
    // For 3 -> 2, output 0 spans 0 to 3 and source pixel 1 spans 2 to 4, so they share 1. Source
    // pixel 2 spans 4 to 6, giving low 4 and high 3: no overlap. The test before the subtraction
    // matters because unsigned 3 - 4 would wrap to a huge weight.
    const std::uint64_t low = std::max(j * target, i * source);
    const std::uint64_t high = std::min((j + 1) * target, (i + 1) * source);
    return high > low ? high - low : 0;
}

rgb_picture resized_by_definition(const rgb_picture& picture, std::uint32_t width, std::uint32_t height)
{
    // The sum of the weights for one output pixel. A shrinking axis contributes the source length,
    // because that is how long an output pixel is in these units; a growing or equal axis
    // contributes 1. So 3 x 3 to 2 x 2 gives 9, and 3 x 1 to 2 x 3 gives 3.
    const std::uint64_t total = (width >= picture.width ? 1u : picture.width) *
                                std::uint64_t{height >= picture.height ? 1u : picture.height};
    rgb_picture out = picture_of(width, height, {});
    for (std::uint32_t oy = 0; oy < height; ++oy) {
        for (std::uint32_t ox = 0; ox < width; ++ox) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                std::uint64_t sum = 0;
                for (std::uint32_t y = 0; y < picture.height; ++y) {
                    for (std::uint32_t x = 0; x < picture.width; ++x) {
                        // The weights of the two axes multiply, and pixels outside the output's
                        // area add 0. Visiting the whole source for each output channel is slow
                        // but leaves no index arithmetic to get wrong; it suits only small
                        // pictures.
                        sum += share(x, ox, picture.width, width) * share(y, oy, picture.height, height) *
                               picture.rgb[(std::size_t{y} * picture.width + x) * 3 + channel];
                    }
                }
                // Integer rounding with halves going up, valid as the sum is never negative. Red
                // in the first 2 x 2 block case sums to 4 of a total of 8, and (8 + 8) / 16 = 1.
                out.rgb.push_back(static_cast<std::uint8_t>((2 * sum + total) / (2 * total)));
            }
        }
    }
    return out;
}

TEST(transform, resizes_as_the_definition_for_every_pair_of_small_sizes)
{
    // The lists cover shrinking, equal and growing sides, paired freely on the two axes: 36 source
    // sizes by 36 target sizes. They include whole factors such as 8 to 4 and uneven ones such as
    // 13 to 7.
    const std::uint32_t sources[] = {1, 2, 3, 5, 8, 13};
    const std::uint32_t targets[] = {1, 2, 3, 4, 7, 12};
    std::uint32_t seed = 1;
    const auto noise = [&seed] {
        // The fixed starting seed makes each run use the same pictures. Unsigned overflow is
        // defined to wrap, and the byte is taken from bit 16 up because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (const std::uint32_t width : sources) {
        for (const std::uint32_t height : sources) {
            rgb_picture source = picture_of(width, height, {});
            for (std::uint32_t i = 0; i < 3 * width * height; ++i) source.rgb.push_back(noise());
            for (const std::uint32_t to_width : targets) {
                for (const std::uint32_t to_height : targets) {
                    SCOPED_TRACE(testing::Message()
                                 << width << " x " << height << " to " << to_width << " x " << to_height);
                    ASSERT_EQ(resize_picture(source, to_width, to_height).rgb,
                              resized_by_definition(source, to_width, to_height).rgb);
                }
            }
        }
    }
}

TEST(transform, a_missing_side_keeps_the_aspect_ratio)
{
    struct {
        std::uint32_t width, height, target_width, target_height;
        picture_size result;
    } const cases[] = {
        {640, 480, 320, 0, {320, 240}}, {640, 480, 0, 240, {320, 240}},
        {3, 2, 2, 0, {2, 1}},       // 4/3 = 1.33 -> 1
        {3, 2, 4, 0, {4, 3}},       // 8/3 = 2.67 -> 3
        {4, 3, 2, 0, {2, 2}},       // 6/4 = 1.5 -> 2, halves up
        {3, 4, 0, 2, {2, 2}},       // 6/4 = 1.5 -> 2
        {5, 3, 0, 2, {3, 2}},       // 10/3 = 3.33 -> 3
        {1000, 1, 10, 0, {10, 1}},  // 0.01, at least 1
        {1, 1000, 0, 10, {1, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " to " << c.target_width << " x " << c.target_height);
        // A target side of 0 means it is to be derived: the given side times the other source
        // side, divided by its own source side. For 5 x 3 with height 2 the width is 2 x 5 / 3 =
        // 3.33, rounded to 3.
        EXPECT_EQ(aspect_size(c.width, c.height, c.target_width, c.target_height), c.result);
        transform_steps steps;
        steps.resize = resize_step{resize_mode::exact, c.target_width, c.target_height};
        // An exact resize step with one side 0 must resolve to the same size as the direct call,
        // so the zero has to be filled in before the size is judged.
        EXPECT_EQ(check_transforms(steps, c.width, c.height).size, c.result);
    }
}

TEST(transform, fit_takes_the_largest_size_inside_the_box)
{
    struct {
        std::uint32_t width, height, box_width, box_height;
        picture_size result;
    } const cases[] = {
        {640, 480, 320, 320, {320, 240}},   // landscape: the width binds
        {480, 640, 320, 320, {240, 320}},   // portrait: the height binds
        {640, 480, 320, 240, {320, 240}},   // the same aspect ratio
        {640, 480, 1000, 240, {320, 240}},  // a wider box
        {4, 2, 10, 10, {10, 5}},            // smaller than the box: grows
        {4, 2, 5, 5, {5, 3}},               // 2.5 -> 3
        {2, 4, 5, 5, {3, 5}},
        {3, 2, 2, 2, {2, 1}},        // 1.33 -> 1
        {1000, 1, 10, 10, {10, 1}},  // at least 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " in " << c.box_width << " x " << c.box_height);
        // The side with the smaller scale binds. For 640 x 480 in 1000 x 240 the scales are 1.56
        // and 0.5, so the height is 240 and the width 640 x 240 / 480 = 320. Rounding the other
        // side cannot leave the box: its exact value is at most the box's whole number, and so is
        // the rounded one.
        EXPECT_EQ(fit_size(c.width, c.height, c.box_width, c.box_height), c.result);
        transform_steps steps;
        steps.resize = resize_step{resize_mode::fit, c.box_width, c.box_height};
        EXPECT_EQ(check_transforms(steps, c.width, c.height).size, c.result);
    }
}

TEST(transform, pad_centres_with_the_odd_pixel_right_or_below)
{
    // Half the spare room, rounded down, goes left and above. Across, 5 - 2 = 3 spare columns
    // split into 1 and 2; down, 3 - 2 = 1 spare row splits into 0 and 1.
    EXPECT_EQ(drawing_of(pad_picture(drawn({"ab", "cd"}), 5, 3, kPadColour)),
              (std::vector<std::string>{".ab..", ".cd..", "....."}));

    // One colour, so the resize leaves nothing but the size to look at.
    struct {
        const char* name;
        std::vector<std::string> source;
        std::uint32_t width, height;
        std::vector<std::string> result;
    } const cases[] = {
        {"landscape, 5 x 3, odd margin", {"aaaa", "aaaa"}, 5, 4, {"aaaaa", "aaaaa", "aaaaa", "....."}},
        {"landscape, 4 x 2, margins 1 and 2", {"aa"}, 4, 5, {"....", "aaaa", "aaaa", "....", "...."}},
        {"portrait, 2 x 4, margins 1 and 2", {"a", "a"}, 5, 4, {".aa..", ".aa..", ".aa..", ".aa.."}},
        {"portrait, 2 x 4, even margins", {"a", "a"}, 4, 4, {".aa.", ".aa.", ".aa.", ".aa."}},
        {"filling the box", {"ab"}, 4, 2, {"aabb", "aabb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transform_steps steps;
        // The picture is fitted first and the margins come from the fitted size. In the first case
        // 4 x 2 in a 5 x 4 box becomes 5 wide and 2 x 5 / 4 = 2.5, so 3, high; the one row left
        // over goes below.
        steps.resize = resize_step{resize_mode::fit_and_pad, c.width, c.height};
        // The padding must have this colour for drawing_of to show it as '.'.
        steps.background = kPadColour;
        const transformed_picture result = apply_transforms(drawn(c.source), steps);
        EXPECT_EQ(drawing_of(result.picture), c.result);
        EXPECT_EQ(result.check.size, (picture_size{c.width, c.height}));
    }
}

TEST(transform, applies_the_steps_in_their_fixed_order)
{
    // abcd  crop 1,1,2,2  fg  resize 4 x 2  ffgg  turn 90  jf  flip v  kg
    // efgh                jk                jjkk           jf          kg
    // ijkl                                                 kg          jf
    //                                                      kg          jf
    // The steps are set in another order than they run.
    transform_steps steps;
    steps.flip = flip_axis::vertical;
    steps.rotate = rotation::cw90;
    steps.resize = resize_step{resize_mode::exact, 4, 2};
    steps.crop = crop_rect{1, 1, 2, 2};
    // The sizes run 4 x 3, cropped to 2 x 2, resized to 4 x 2, turned to 2 x 4. Turning before the
    // resize would end at 4 x 2, so the size alone already tells those two orders apart.
    EXPECT_EQ(check_transforms(steps, 4, 3).size, (picture_size{2, 4}));
    const transformed_picture result = apply_transforms(drawn(abcd_efgh_ijkl), steps);
    EXPECT_EQ(drawing_of(result.picture), (std::vector<std::string>{"kg", "kg", "jf", "jf"}));
}

TEST(transform, refuses_sizes_over_the_limit_before_allocating)
{
    struct {
        const char* name;
        // The sources stay tiny, at most 1000 pixels, so nothing but the requested result is
        // large.
        std::uint32_t width, height;
        resize_step step;
        // The size is written as it stands after the resize and before the turn. For the 1 x 1000
        // source, fitting into 70000 x 10 gives 1 x 10, which is allowed, while padding to the
        // same box makes the result 70000 wide and is refused.
        transform_check check;
    } const cases[] = {
        {"2048 rows of 65535, 134215680 pixels",
         1,
         1,
         {resize_mode::exact, 65535, 2048},
         {transform_error::none, {65535, 2048}}},
        {"2049 rows of 65535, 134281215 pixels",
         1,
         1,
         {resize_mode::exact, 65535, 2049},
         {transform_error::too_large, {65535, 2049}}},
        {"a side over 65535", 1, 1, {resize_mode::exact, 65536, 1}, {transform_error::too_large, {65536, 1}}},
        {"the other side", 1, 1, {resize_mode::exact, 1, 65536}, {transform_error::too_large, {1, 65536}}},
        {"a side made by the aspect ratio",
         1,
         2,
         {resize_mode::exact, 40000, 0},
         {transform_error::too_large, {40000, 80000}}},
        {"a huge box that only bounds",
         1,
         1000,
         {resize_mode::fit, 70000, 10},
         {transform_error::none, {1, 10}}},
        {"the same box padded",
         1,
         1000,
         {resize_mode::fit_and_pad, 70000, 10},
         {transform_error::too_large, {70000, 10}}},
        {"a fit growing too far",
         1,
         1,
         {resize_mode::fit, 70000, 70000},
         {transform_error::too_large, {70000, 70000}}},
        {"whole picture 65535 x 65535",
         1,
         1,
         {resize_mode::exact, 65535, 65535},
         {transform_error::too_large, {65535, 65535}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transform_steps steps;
        steps.resize = c.step;
        steps.rotate = rotation::cw90;  // turning changes no pixel count
        const transform_check check = check_transforms(steps, c.width, c.height);
        EXPECT_EQ(check.error, c.check.error);
        // An accepted size is reported after the quarter turn, so its sides are swapped: 65535 x
        // 2048 comes back as 2048 x 65535. A refused one is reported as the resize would have made
        // it, because the turn is never reached.
        if (c.check.error == transform_error::none) {
            EXPECT_EQ(check.size, (picture_size{c.check.size.height, c.check.size.width}));
        } else {
            EXPECT_EQ(check.size, c.check.size);
            // 65535 x 65535 would take 12 GiB: refused, not attempted.
            const transformed_picture result = apply_transforms(
                picture_of(c.width, c.height, std::vector<std::uint8_t>(3u * c.width * c.height)), steps);
            EXPECT_EQ(result.check.error, transform_error::too_large);
            EXPECT_TRUE(result.picture.rgb.empty());
        }
    }
    // The text is built from the check alone, so a check written by hand is enough to pin the
    // wording and the order of the sides.
    EXPECT_EQ(transform_error_text({transform_error::too_large, {40000, 80000}}),
              "Ergebnis waere zu gross (40000 x 80000 Pixel; hoechstens 65535 x 65535 und 134217728 Pixel "
              "insgesamt)");
}

TEST(transform, refuses_to_resize_nothing_or_to_nothing)
{
    struct {
        const char* name;
        // The empty crops lie inside the 3 x 2 picture, since 1 + 0 is within 3 and 1 + 0 within
        // 2. They therefore pass as crops, and it is the resize after them that refuses the empty
        // picture. nullopt leaves the crop out.
        std::optional<crop_rect> crop;
        // For an exact resize one zero side means keeping the aspect ratio, but two leave nothing
        // to derive a size from. For a box or a canvas a single zero is already refused.
        resize_step step;
    } const cases[] = {
        {"a picture cropped to no columns", crop_rect{1, 0, 0, 2}, {resize_mode::exact, 4, 4}},
        {"a picture cropped to no rows", crop_rect{0, 1, 2, 0}, {resize_mode::fit, 4, 4}},
        {"to no side at all", std::nullopt, {resize_mode::exact, 0, 0}},
        {"into a box without width", std::nullopt, {resize_mode::fit, 0, 5}},
        {"onto a canvas without height", std::nullopt, {resize_mode::fit_and_pad, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transform_steps steps;
        steps.crop = c.crop;
        steps.resize = c.step;
        const transformed_picture result = apply_transforms(drawn(abc_def), steps);
        EXPECT_EQ(result.check.error, transform_error::empty);
        EXPECT_EQ(transform_error_text(result.check),
                  "Skalieren braucht ein Bild und eine Zielgroesse von mindestens 1 x 1 Pixel");
    }
}

TEST(transform, negate_turns_light_into_dark)
{
    // Each value becomes 255 minus itself, so 127 and 128 change places and no luminance maps to
    // itself. The list reads the same backwards after negation, which covers both ends and the
    // middle.
    std::vector<std::uint16_t> cells = {0, 1, 127, 128, 254, 255};
    negate_luminance(cells);
    EXPECT_EQ(cells, (std::vector<std::uint16_t>{255, 254, 128, 127, 1, 0}));
}
}  // namespace
