#include "image/picture/luminance.h"
#include "tests/image/image_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// --- luminance ------------------------------------------------------------------

TEST(luminance, of_pure_colours)
{
    struct {
        rgb colour;
        int y;
    } const cases[] = {
        {white, 255},           {black, 0},         {{255, 0, 0}, 76},
        {{0, 255, 0}, 149},     {{0, 0, 255}, 29},  {{128, 128, 128}, 127},
        {{192, 192, 192}, 192}, {{64, 64, 64}, 63},
    };
    for (const auto& c : cases)
        EXPECT_EQ(y_of(c.colour), c.y) << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
}

TEST(luminance, exactly_65_neutral_grays_come_out_one_lower)
{
    ASSERT_EQ(one_lower.size(), 65u);
    for (int v = 0; v < 256; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        EXPECT_EQ(y_of({byte, byte, byte}), one_lower.count(v) != 0 ? v - 1 : v) << "gray " << v;
    }
}

TEST(luminance, colours_right_at_a_level_threshold)
{
    // Each exact sum lies within 1e-14 of an integer; the note says which
    // other way of rounding would have moved it.
    struct {
        rgb colour;
        int y;
    } const cases[] = {
        {{110, 6, 242}, 64},     // x87: 63
        {{95, 15, 235}, 64},     // fused blue product: 63
        {{225, 53, 251}, 127},   // x87: 126
        {{236, 54, 217}, 126},   // fused red product: 127
        {{226, 54, 252}, 128},   // fused blue product: 127
        {{226, 164, 247}, 192},  // fused blue product: 191
        {{255, 255, 255}, 255},  // x87: 254
    };
    for (const auto& c : cases)
        EXPECT_EQ(y_of(c.colour), c.y) << int{c.colour.r} << "," << int{c.colour.g} << "," << int{c.colour.b};
}

// --- luminance at vector speed ------------------------------------------------------

// The rule written out plainly, every product and sum a double.
unsigned plain_luminance(double r, double g, double b)
{
    return static_cast<unsigned>((r * 0.299 + g * 0.587) + b * 0.114);
}

// Asked of the processor itself, not of the code that chooses the path.
#if defined(__i386__) || defined(__x86_64__)
bool processor_has_avx2()
{
    return __builtin_cpu_supports("avx2") != 0;
}
#else
bool processor_has_avx2()
{
    return false;
}
#endif

const char* name_of(luminance_path path)
{
    switch (path) {
        case luminance_path::tables:
            return "tables";
        case luminance_path::avx2:
            return "avx2";
    }
    return "?";
}

// The paths to try by name: each one this machine has but does not choose
// (the chosen one runs as the plain calls).
std::vector<luminance_path> paths_besides_the_chosen()
{
    std::vector<luminance_path> paths;
    for (const luminance_path path : {luminance_path::tables, luminance_path::avx2})
        if (has_luminance_path(path) && path != chosen_luminance_path()) paths.push_back(path);
    return paths;
}

// Each of the three row functions, by a given path or (none) the chosen one.
struct luminance_rows {
    std::optional<luminance_path> path;

    void bgr(const std::uint8_t* bgr, std::uint16_t* out, std::size_t count) const
    {
        path ? luminance_of_bgr(*path, bgr, out, count) : luminance_of_bgr(bgr, out, count);
    }
    void bgr(const std::uint8_t* bgr, std::uint8_t* out, std::size_t count) const
    {
        path ? luminance_of_bgr(*path, bgr, out, count) : luminance_of_bgr(bgr, out, count);
    }
    void rgb(const std::uint8_t* rgb, std::uint16_t* out, std::size_t count) const
    {
        path ? luminance_of_rgb(*path, rgb, out, count) : luminance_of_rgb(rgb, out, count);
    }
    std::string name() const
    {
        return path ? name_of(*path) : std::string("chosen: ") + name_of(chosen_luminance_path());
    }
};

std::vector<luminance_rows> every_way_of_computing()
{
    std::vector<luminance_rows> ways{{std::nullopt}};
    for (const luminance_path path : paths_besides_the_chosen()) ways.push_back({path});
    return ways;
}

// Where `got` first differs from `expected` (of the same size), and how; the
// whole arrays would be too long to print.
template <typename Value>
std::string first_difference(const std::vector<Value>& got, const std::vector<Value>& expected)
{
    const auto at =
        static_cast<std::size_t>(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
    return "pixel " + std::to_string(at) + ": " + std::to_string(got[at]) + " instead of " +
           std::to_string(expected[at]);
}

TEST(luminance_lanes, the_fastest_path_the_processor_has_is_chosen)
{
    EXPECT_TRUE(has_luminance_path(luminance_path::tables));
    EXPECT_TRUE(has_luminance_path(chosen_luminance_path()));
    EXPECT_EQ(has_luminance_path(luminance_path::avx2), processor_has_avx2());
    EXPECT_EQ(chosen_luminance_path(), processor_has_avx2() ? luminance_path::avx2 : luminance_path::tables);
    std::printf("luminance path: %s\n", name_of(chosen_luminance_path()));
}

TEST(luminance_lanes, every_colour_in_either_byte_order_by_every_path_is_the_plain_rule)
{
    // Pixel i has the bytes i, i >> 8, i >> 16 (low byte first), in a buffer
    // that ends with the last pixel: B G R as stored, R G B read backwards.
    // Plain pointers and whole-array comparisons keep the debug builds quick.
    constexpr std::size_t kColours = std::size_t{1} << 24;
    std::vector<std::uint8_t> pixels(3 * kColours);
    std::vector<std::uint16_t> as_bgr(kColours), as_rgb(kColours);
    std::vector<std::uint8_t> as_bgr_bytes(kColours);
    std::uint8_t* pixel = pixels.data();
    for (std::size_t i = 0; i < kColours; ++i, pixel += 3) {
        pixel[0] = static_cast<std::uint8_t>(i);
        pixel[1] = static_cast<std::uint8_t>(i >> 8);
        pixel[2] = static_cast<std::uint8_t>(i >> 16);
        const unsigned y_bgr = plain_luminance(pixel[2], pixel[1], pixel[0]);
        as_bgr.data()[i] = static_cast<std::uint16_t>(y_bgr);
        as_bgr_bytes.data()[i] = static_cast<std::uint8_t>(y_bgr);
        as_rgb.data()[i] = static_cast<std::uint16_t>(plain_luminance(pixel[0], pixel[1], pixel[2]));
    }

    std::vector<std::uint16_t> words(kColours);
    std::vector<std::uint8_t> bytes(kColours);
    for (const luminance_rows& way : every_way_of_computing()) {
        SCOPED_TRACE(way.name());
        way.bgr(pixels.data(), words.data(), kColours);
        if (words != as_bgr) ADD_FAILURE() << "B G R bytes, " << first_difference(words, as_bgr);
        way.bgr(pixels.data(), bytes.data(), kColours);
        if (bytes != as_bgr_bytes)
            ADD_FAILURE() << "B G R to bytes, " << first_difference(bytes, as_bgr_bytes);
        way.rgb(pixels.data(), words.data(), kColours);
        if (words != as_rgb) ADD_FAILURE() << "R G B bytes, " << first_difference(words, as_rgb);
    }
}

// `values` followed by as many marks as the output has room for beyond them.
template <typename Out>
std::vector<Out> followed_by_marks(const std::vector<std::uint16_t>& values, Out mark, std::size_t room)
{
    std::vector<Out> out(values.begin(), values.end());
    out.resize(values.size() + room, mark);
    return out;
}

TEST(luminance_lanes, short_rows_and_tails_at_any_start_read_and_write_only_their_pixels)
{
    // Every count up to two whole steps of eight and a bit, from every start
    // within a word; the input ends with the last pixel (the sanitizer build
    // sees any read past it), the output is followed by marks that must stay.
    constexpr std::size_t kRoom = 8;
    constexpr std::uint16_t kMark = 0xA5A5;
    constexpr std::uint8_t kByteMark = 0xA5;
    for (const luminance_rows& way : every_way_of_computing()) {
        for (std::size_t start = 0; start < 4; ++start) {
            for (std::size_t count = 0; count <= 17; ++count) {
                SCOPED_TRACE(way.name() + ", start " + std::to_string(start) + ", count " +
                             std::to_string(count));
                std::vector<std::uint8_t> buffer(start + 3 * count);
                for (std::size_t i = 0; i < buffer.size(); ++i)
                    buffer[i] = static_cast<std::uint8_t>(i * 151 + 7);
                const std::uint8_t* pixels = buffer.data() + start;
                std::vector<std::uint16_t> as_bgr, as_rgb;
                for (std::size_t i = 0; i < count; ++i) {
                    const double first = pixels[3 * i], middle = pixels[3 * i + 1], last = pixels[3 * i + 2];
                    as_bgr.push_back(static_cast<std::uint16_t>(plain_luminance(last, middle, first)));
                    as_rgb.push_back(static_cast<std::uint16_t>(plain_luminance(first, middle, last)));
                }

                std::vector<std::uint16_t> words(count + kRoom, kMark);
                way.bgr(pixels, words.data(), count);
                EXPECT_EQ(words, followed_by_marks(as_bgr, kMark, kRoom));
                std::vector<std::uint8_t> bytes(count + kRoom, kByteMark);
                way.bgr(pixels, bytes.data(), count);
                EXPECT_EQ(bytes, followed_by_marks(as_bgr, kByteMark, kRoom));
                words.assign(count + kRoom, kMark);
                way.rgb(pixels, words.data(), count);
                EXPECT_EQ(words, followed_by_marks(as_rgb, kMark, kRoom));
            }
        }
    }
}
}  // namespace
