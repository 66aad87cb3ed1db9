#include "font/ttf_reader.h"
#include "font/char_list.h"
#include "font/font_cells.h"
#include "font/font_message.h"
#include "tests/font/font_fixtures.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// --- TrueType fonts ---

std::string squares_ttf()
{
    return file_bytes(std::string(S1DCONV_TEST_DATA) + "/squares.ttf");
}

// Where a table starts, from the font's directory.
std::size_t table_at(const std::string& font, std::string_view tag)
{
    const auto u16 = [&](std::size_t at) {
        return std::size_t{std::uint8_t(font[at])} << 8 | std::uint8_t(font[at + 1]);
    };
    for (std::size_t i = 0; i < u16(4); ++i) {
        const std::size_t record = 12 + 16 * i;
        if (font.compare(record, 4, tag) == 0) return u16(record + 8) << 16 | u16(record + 10);
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

std::string patched(std::string font, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes) font.at(at++) = static_cast<char>(b);
    return font;
}

// squares.ttf has 1024 units a line (768 above the baseline), so at 16 px
// a pixel is exactly 64 units, and every edge lies on a quarter pixel (see
// scripts/make_font_fixtures.py). The bar 'B' covers its four pixels by
// 1/4, 1, 1 and 1/2: coverage 64, 255, 255, 128 (c = area x 255 + 0.5,
// rounded down), levels (3c + 127) / 255 = 1, 3, 3, 2; in one bit (c >= 128)
// 0, 3, 3, 3, where the first column has no ink and is left out.
TEST(ttf_reader, renders_known_glyphs_at_a_pixel_height)
{
    const std::vector<std::uint32_t> wanted = {' ', 'A', 'B', 0xC4, 'Z'};
    const std::string squares = squares_ttf();
    struct {
        int levels;
        std::vector<expected_glyph> glyphs;
    } const cases[] = {
        {4,
         {
             {' ', true, 0, 0, 0, 0, 4, {}},
             {'A', true, 4, 4, 1, 0, 6, {"3333", "3333", "3333", "3333"}},
             {'B', true, 4, 1, 0, 0, 4, {"1332"}},
             // A and a dot one pixel above it, moved one pixel right
             {0xC4, true, 4, 6, 1, 0, 6, {".3..", "....", "3333", "3333", "3333", "3333"}},
             {'Z', false, 0, 0, 0, 0, 0, {}},
         }},
        {2,
         {
             {' ', true, 0, 0, 0, 0, 4, {}},
             {'A', true, 4, 4, 1, 0, 6, {"3333", "3333", "3333", "3333"}},
             {'B', true, 3, 1, 1, 0, 4, {"333"}},
             {0xC4, true, 4, 6, 1, 0, 6, {".3..", "....", "3333", "3333", "3333", "3333"}},
             {'Z', false, 0, 0, 0, 0, 0, {}},
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels");
        const ttf_font font = read_ttf(bytes_of(squares), wanted, 16, c.levels);
        ASSERT_EQ(font.error, ttf_error::none);
        expect_glyphs(font.font, c.glyphs);
        // The line: 12 px above the baseline, 4 below, 6 wide (the widest advance).
        EXPECT_EQ(font.font.box.width, 6);
        EXPECT_EQ(font.font.box.height, 16);
        EXPECT_EQ(font.font.box.x_offset, 0);
        EXPECT_EQ(font.font.box.y_offset, -4);
    }
    // At 8 px a pixel is 128 units: the square A spans x 0.5..2.5 and y 0..2,
    // half covering its outer columns (coverage 128, level 2).
    const ttf_font small = read_ttf(bytes_of(squares), code_points({'A'}), 8, 4);
    ASSERT_EQ(small.error, ttf_error::none);
    expect_glyphs(small.font, {{'A', true, 3, 2, 0, 0, 3, {"232", "232"}}});
}

TEST(ttf_reader, refuses_broken_tables_before_rendering)
{
    const std::string good = squares_ttf();
    const std::size_t glyf = table_at(good, "glyf");
    const std::size_t loca = table_at(good, "loca");
    const std::size_t cmap = table_at(good, "cmap");
    // The umlaut is glyph 4; its first component's glyph index follows the
    // glyph header (10 bytes) and the component's flags.
    const std::size_t umlaut =
        glyf + 2 * (std::size_t{std::uint8_t(good[loca + 8])} << 8 | std::uint8_t(good[loca + 9]));
    struct {
        const char* name;
        std::string file;
        std::int32_t pixel_height;
        ttf_error error;
        std::uint32_t code_point;
    } const cases[] = {
        {"empty", "", 16, ttf_error::malformed, 0},
        {"cut in the directory", good.substr(0, 40), 16, ttf_error::malformed, 0},
        {"cut in the tables", good.substr(0, good.size() - 8), 16, ttf_error::malformed, 0},
        {"not a font", std::string(100, 'x'), 16, ttf_error::malformed, 0},
        {"CFF outlines", patched(good, 0, {'O', 'T', 'T', 'O'}), 16, ttf_error::unsupported, 0},
        {"a collection", patched(good, 0, {'t', 't', 'c', 'f'}), 16, ttf_error::unsupported, 0},
        {"more tables than the file holds", patched(good, 4, {0xFF, 0xFF}), 16, ttf_error::malformed, 0},
        {"a table past the end", patched(good, 12 + 16 * 1 + 12, {0x00, 0xFF, 0xFF, 0xFF}), 16,
         ttf_error::malformed, 0},  // record 1 is glyf
        {"an unknown loca format", patched(good, table_at(good, "head") + 50, {0, 2}), 16,
         ttf_error::malformed, 0},
        {"no horizontal metrics", patched(good, table_at(good, "hhea") + 34, {0, 0}), 16,
         ttf_error::malformed, 0},
        {"more glyphs than loca holds", patched(good, table_at(good, "maxp") + 4, {0x01, 0x00}), 16,
         ttf_error::malformed, 0},
        {"no Unicode map", patched(good, cmap + 4, {0, 1}), 16, ttf_error::unsupported, 0},
        {"a map past its table", patched(good, cmap + 8, {0, 0, 0xFF, 0}), 16, ttf_error::malformed, 0},
        {"a glyph past glyf", patched(good, loca + 4, {0xFF, 0xFF}), 16, ttf_error::glyph_malformed, 'A'},
        {"a glyph that contains itself", patched(good, umlaut + 12, {0, 4}), 16, ttf_error::glyph_malformed,
         0xC4},
        {"a component that does not exist", patched(good, umlaut + 12, {0, 99}), 16,
         ttf_error::glyph_malformed, 0xC4},
        {"more points than the glyph holds", patched(good, glyf + 10, {0x01, 0x00}), 16,
         ttf_error::glyph_malformed, 'A'},  // glyph 1 ('A') starts glyf, .notdef being empty
        // A's first point moved 32767 units right: at 1024 px, one unit a pixel
        {"a glyph beyond the size limit", patched(good, glyf + 18, {0x7F, 0xFF}), 1024,
         ttf_error::glyph_too_large, 'A'},
        {"no height", good, 0, ttf_error::bad_size, 0},
        {"too high", good, 1025, ttf_error::bad_size, 0},
    };
    const std::vector<std::uint32_t> wanted = {' ', 'A', 0xC4};
    for (const auto& c : cases) {
        const ttf_font font = read_ttf(bytes_of(c.file), wanted, c.pixel_height, 4);
        EXPECT_EQ(font.error, c.error) << c.name;
        EXPECT_EQ(font.code_point, c.code_point) << c.name;
        EXPECT_TRUE(font.font.glyphs.empty()) << c.name;
    }
    ttf_font broken;
    broken.error = ttf_error::glyph_malformed;
    broken.code_point = 0xC4;
    EXPECT_EQ(ttf_message(broken), "TrueType-Datei: Glyphe fuer U+00C4 beschaedigt");
}

// --- a real TrueType font, the same on every platform ---

// From Debian's fonts-dejavu-core; under Wine the same path names the same
// file through the Z: drive.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3u;
    return hash;
}

// The checksums were taken from the Linux build; the 32-bit Windows build
// under Wine must give the same bytes, which is what this test is for: the
// rendering uses floats, and only exact IEEE arithmetic keeps them equal.
TEST(ttf_reader, dejavu_sans_at_24_px_gives_the_same_bytes_everywhere)
{
    const std::string file = file_bytes(kDejaVuSans);
    ASSERT_NE(file, "<missing>") << kDejaVuSans << ": apt-get install fonts-dejavu-core";
    const char_list list = parse_char_list("32-126,0xC4,0xD6,0xDC,0xDF,0xE4,0xF6,0xFC");
    struct {
        int levels;
        std::uint64_t checksum;
    } const cases[] = {
        {4, 15595501264633326265u},
        {2, 13888278118285982631u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels");
        const ttf_font font = read_ttf(bytes_of(file), list.code_points, 24, c.levels);
        ASSERT_EQ(font.error, ttf_error::none);
        const font_cells cells = place_in_cells(font.font, {});
        ASSERT_EQ(cells.error, cell_error::none);
        EXPECT_EQ(cells.code_points.size(), 102u);
        // The line is 24 px, 19 of them above the baseline (ascent 1901 of
        // 2384 units); the widest glyph reaches one pixel left of the pen.
        EXPECT_EQ(font.font.box.width, 22);
        EXPECT_EQ(font.font.box.height, 24);
        EXPECT_EQ(font.font.box.x_offset, -1);
        EXPECT_EQ(font.font.box.y_offset, -5);
        EXPECT_EQ(fnv1a(cells.bytes), c.checksum);
        // Anti-aliased edges have gray levels; one-bit glyphs have none.
        bool gray = false;
        for (const std::uint8_t byte : cells.bytes) {
            for (int pixel = 0; pixel < 4; ++pixel) {
                const int level = byte >> (2 * pixel) & 3;
                gray = gray || level == 1 || level == 2;
            }
        }
        EXPECT_EQ(gray, c.levels == 4);
    }
}

// squares.ttf at 16 px: the bar 'B' covers its four pixels by 1/4, 1, 1 and
// 1/2, coverage 64, 255, 255, 128 (see scripts/make_font_fixtures.py). In
// sixteen levels (15 c + 127) / 255: 1087 / 255, 3952 / 255, 2047 / 255,
// that is 4, 15, 15 and 8; the square 'A' is ink, 15, throughout.
TEST(ttf_reader_sixteen_levels, renders_coverage_as_the_nearest_of_sixteen_shades)
{
    const std::string squares = file_bytes(std::string(S1DCONV_TEST_DATA) + "/squares.ttf");
    const std::vector<std::uint32_t> wanted = {'A', 'B'};
    const ttf_font font =
        read_ttf({reinterpret_cast<const std::uint8_t*>(squares.data()), squares.size()}, wanted, 16, 16);
    ASSERT_EQ(font.error, ttf_error::none);
    ASSERT_EQ(font.font.glyphs.size(), 2u);
    EXPECT_EQ(font.font.glyphs[0].levels, std::vector<std::uint8_t>(16, 15));
    const glyph_bitmap& bar = font.font.glyphs[1];
    EXPECT_EQ(bar.width, 4);
    EXPECT_EQ(bar.height, 1);
    EXPECT_EQ(bar.levels, (std::vector<std::uint8_t>{4, 15, 15, 8}));
}

}  // namespace
