#include "image/convert_bmp.h"
#include "image/load_bmp.h"
#include "image/luminance.h"
#include "image/pack_2bpp.h"
#include "image/quantise_levels.h"
#include "image/transform.h"
#include "image/write_image_array.h"
#include "tests/test_support.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

constexpr rgb white{255, 255, 255};
constexpr rgb black{0, 0, 0};

std::uint16_t y_of(rgb p)
{
    return luminance(p.b, p.g, p.r);
}

// --- luminance ------------------------------------------------------------------

// The neutral grays (v, v, v) whose luminance is v - 1, worked out with exact
// rational arithmetic, rounding to double after each product and sum. A fused
// multiply-add or x87 precision would move many of them (x87 even turns
// white into 254).
const std::set<int> one_lower = {1,   2,   4,   8,   11,  13,  16,  22,  26,  27,  32,  39,  44,
                                 51,  52,  54,  57,  59,  61,  64,  78,  81,  88,  91,  95,  101,
                                 102, 104, 108, 114, 115, 118, 122, 127, 128, 143, 149, 156, 157,
                                 162, 169, 175, 176, 182, 183, 190, 195, 202, 203, 204, 208, 209,
                                 216, 223, 225, 228, 230, 235, 236, 239, 241, 244, 249, 251, 254};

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

// --- gray levels ------------------------------------------------------------------

TEST(level_of, every_threshold_of_every_choice)
{
    struct {
        unsigned choice, y, level;
    } const cases[] = {
        {0, 0, 0}, {0, 254, 0}, {0, 255, 3},                            //
        {1, 0, 0}, {1, 126, 0}, {1, 127, 1}, {1, 254, 1}, {1, 255, 3},  //
        {2, 0, 0}, {2, 63, 0},  {2, 64, 1},  {2, 127, 1}, {2, 128, 2}, {2, 191, 2}, {2, 192, 3}, {2, 255, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(level_of(c.y, c.choice), c.level) << c.choice << ": " << c.y;
    for (unsigned y = 0; y < 256; ++y) EXPECT_NE(level_of(y, 1), 2u) << y;
}

TEST(quantise_levels, puts_neutral_grays_where_their_luminance_falls)
{
    struct {
        unsigned choice;
        int first_gray_of_level[4];  // -1: level not produced
    } const cases[] = {
        {0, {0, -1, -1, 255}},
        {1, {0, 128, -1, 255}},
        {2, {0, 65, 129, 192}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> cells;
        for (int v = 0; v < 256; ++v) {
            const auto byte = static_cast<std::uint8_t>(v);
            cells.push_back(y_of({byte, byte, byte}));
        }
        quantise_levels(cells, c.choice);
        for (int v = 0; v < 256; ++v) {
            int expected = 0;
            for (int level = 0; level < 4; ++level) {
                if (c.first_gray_of_level[level] >= 0 && v >= c.first_gray_of_level[level]) expected = level;
            }
            EXPECT_EQ(cells[static_cast<std::size_t>(v)], expected)
                << "choice " << c.choice << ", gray " << v;
        }
    }
}

// --- packing ----------------------------------------------------------------------

TEST(pack_2bpp, packs_rows_with_their_tail_bytes)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        std::vector<std::uint16_t> packed;
    } const cases[] = {
        {"all bright", 8, 1, {3, 3, 3, 3, 3, 3, 3, 3}, {255, 255}},
        {"leftmost pixel in the high bits", 4, 1, {0, 1, 2, 3}, {0x1B}},
        {"tail filled with bright pixels", 6, 1, {0, 0, 0, 0, 0, 0}, {0, 0x0F}},
        {"width 2", 2, 2, {1, 2, 3, 0}, {0x6F, 0xCF}},
        {"rows follow each other", 6, 2, {3, 3, 0, 0, 1, 3, 1, 2, 0, 0, 3, 0}, {240, 127, 96, 207}},
        {"width 0", 0, 3, {}, {}},
        {"one pixel over, three fill pixels", 1, 2, {2, 0}, {0xBF, 0x3F}},
        {"three pixels over, one fill pixel", 3, 1, {0, 1, 2}, {0x1B}},
        {"width 5", 5, 1, {3, 3, 3, 3, 0}, {0xFF, 0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint16_t> cells = c.levels;
        pack_2bpp(cells, c.width, c.height);
        cells.resize(c.packed.size());
        EXPECT_EQ(cells, c.packed);
        EXPECT_EQ(packed_row_length(c.width) * c.height, c.packed.size());
    }
}

TEST(pack_2bpp, accepts_widths_leaving_zero_or_two_pixels)
{
    for (std::uint32_t width = 0; width < 12; ++width) {
        EXPECT_EQ(packable_width(width), width % 2 == 0) << width;
    }
    EXPECT_TRUE(packable_width(65534));
    EXPECT_FALSE(packable_width(65535));
}

// --- output name ------------------------------------------------------------------

TEST(output_name_for, replaces_the_extension_of_the_file_name)
{
    struct {
        std::string path, name;
    } const cases[] = {
        {"bild.bmp", "bild.c"},
        {"dir/bild.bmp", "dir/bild.c"},
        {"C:\\bilder\\bild.bmp", "C:\\bilder\\bild.c"},
        {"bild.backup.bmp", "bild.backup.c"},
        {"bild", "bild.c"},
        {"my.dir/bild", "my.dir/bild.c"},
        {"my.dir\\bild", "my.dir\\bild.c"},
        {"bild.", "bild.c"},
        {".hidden", ".c"},
        {"bild.c", "bild.c"},
        {std::string(255, 'x'), std::string(255, 'x') + ".c"},
    };
    for (const auto& c : cases) EXPECT_EQ(output_name_for(c.path), c.name) << c.path;
}

// --- loading ----------------------------------------------------------------------

std::span<const std::uint8_t> bytes_of(const std::string& file)
{
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

bmp_picture load(const bmp_fields& fields)
{
    const std::string file = make_bmp(fields);
    return load_bmp(bytes_of(file));
}

// A picture whose every pixel has its own luminance: row r, column c is gray
// 10 r + c + 3.
std::vector<std::vector<rgb>> numbered_rows(int width, int height)
{
    std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const auto v = static_cast<std::uint8_t>(10 * r + c + 3);
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {v, v, v};
        }
    }
    return rows;
}

std::vector<std::uint16_t> numbered_cells(int width, int height)
{
    std::vector<std::uint16_t> cells;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int v = 10 * r + c + 3;
            cells.push_back(static_cast<std::uint16_t>(v - static_cast<int>(one_lower.count(v))));
        }
    }
    return cells;
}

using load_bmp_file_test = in_scratch_dir;

// The picture as loaded from memory and as read from a file.
std::vector<bmp_picture> load_both_ways(const bmp_fields& fields)
{
    const std::string file = make_bmp(fields);
    write_file("picture.bmp", file);
    std::vector<bmp_picture> loaded;
    loaded.push_back(load_bmp(bytes_of(file)));
    loaded.push_back(load_bmp_file("picture.bmp"));
    return loaded;
}

TEST_F(load_bmp_file_test, reads_rows_of_every_padding_in_both_orders)
{
    for (int width = 1; width <= 9; ++width) {
        for (const bool top_down : {false, true}) {
            for (const std::uint32_t gap : {0u, 17u}) {
                SCOPED_TRACE("width " + std::to_string(width) + (top_down ? " top-down" : " bottom-up") +
                             " gap " + std::to_string(gap));
                for (const bmp_picture& picture :
                     load_both_ways({.rows = numbered_rows(width, 3), .top_down = top_down, .gap = gap})) {
                    ASSERT_EQ(picture.error, bmp_error::none);
                    EXPECT_EQ(picture.width, static_cast<std::uint32_t>(width));
                    EXPECT_EQ(picture.height, 3u);
                    EXPECT_EQ(picture.pixel_array, numbered_cells(width, 3));
                }
            }
        }
    }
}

TEST_F(load_bmp_file_test, reads_a_picture_larger_than_one_block)
{
    // 1.2 MB of pixels, read in several blocks; the last row has no fill.
    constexpr int width = 701, height = 600;
    std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
    std::vector<std::uint16_t> expected;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int v = (7 * r + c) % 256;
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {
                static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)};
            expected.push_back(static_cast<std::uint16_t>(v - static_cast<int>(one_lower.count(v))));
        }
    }
    for (const bool top_down : {false, true}) {
        for (const bmp_picture& picture :
             load_both_ways({.rows = rows, .top_down = top_down, .last_row_fill = false})) {
            ASSERT_EQ(picture.error, bmp_error::none);
            EXPECT_TRUE(picture.pixel_array == expected) << (top_down ? "top-down" : "bottom-up");
        }
    }
}

TEST_F(load_bmp_file_test, reading_a_file_gives_what_loading_it_from_memory_gives)
{
    const auto picture = numbered_rows(6, 4);  // 54 header + 4 x 20 bytes = 134
    struct {
        const char* comment;
        bmp_fields fields;
    } const cases[] = {
        {"pixels from the first byte", {.rows = picture, .off_bits = 0}},
        {"pixels inside the header", {.rows = picture, .off_bits = 20}},
        {"pixels right after the fields read", {.rows = picture, .off_bits = 34}},
        {"last row ends the file", {.rows = picture, .cut_to = 132}},
        {"last pixel byte missing", {.rows = picture, .cut_to = 131}},
        {"33 bytes", {.rows = picture, .cut_to = 33}},
        {"34 bytes", {.rows = picture, .cut_to = 34}},
        {"empty", {.rows = picture, .cut_to = 0}},
        {"compressed", {.rows = picture, .compression = 1}},
        {"too large", {.rows = picture, .width = 70000}},
        {"empty picture, offset beyond the end", {.width = 0, .off_bits = 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const std::vector<bmp_picture> loaded = load_both_ways(c.fields);
        EXPECT_EQ(loaded[1].error, loaded[0].error);
        EXPECT_EQ(loaded[1].width, loaded[0].width);
        EXPECT_EQ(loaded[1].height, loaded[0].height);
        EXPECT_EQ(loaded[1].pixel_array, loaded[0].pixel_array);
    }
}

TEST_F(load_bmp_file_test, reads_only_regular_files)
{
    std::filesystem::create_directory("dir.bmp");
    EXPECT_EQ(load_bmp_file("dir.bmp").error, bmp_error::unreadable);
    EXPECT_EQ(load_bmp_file("missing.bmp").error, bmp_error::unreadable);
    EXPECT_EQ(load_bmp_file("").error, bmp_error::unreadable);
}

TEST(load_bmp, stores_the_first_file_row_at_the_bottom)
{
    // The file starts with a white row and ends with a black one.
    std::string file = make_bmp({.rows = {{black, black}, {white, white}}});
    const bmp_picture picture = load_bmp(bytes_of(file));
    EXPECT_EQ(picture.pixel_array, (std::vector<std::uint16_t>{0, 0, 255, 255}));
    EXPECT_EQ(file.substr(54, 6), std::string(6, '\xFF'));
}

TEST(load_bmp, accepts_empty_pictures)
{
    struct {
        std::int64_t width, height;
    } const cases[] = {{0, 0}, {0, 5}, {5, 0}, {0, -5}};
    for (const auto& c : cases) {
        // No pixel bytes at all, and an offset far beyond the end: nothing is read.
        const bmp_picture picture = load({.width = c.width, .height = c.height, .off_bits = 0xFFFFFFFF});
        EXPECT_EQ(picture.error, bmp_error::none) << c.width << " x " << c.height;
        EXPECT_TRUE(picture.pixel_array.empty());
    }
}

TEST(load_bmp, needs_no_fill_after_the_last_row)
{
    const bmp_picture picture = load({.rows = numbered_rows(3, 2), .last_row_fill = false});
    EXPECT_EQ(picture.error, bmp_error::none);
    EXPECT_EQ(picture.pixel_array, numbered_cells(3, 2));
}

TEST(load_bmp, refuses_malformed_and_unsupported_headers)
{
    const auto picture = numbered_rows(3, 2);  // 54 header + 2 x 12 bytes = 78
    struct {
        const char* comment;
        bmp_fields fields;
        bmp_error error;
    } const cases[] = {
        {"33 bytes", {.rows = picture, .cut_to = 33}, bmp_error::damaged},
        {"33 bytes, compressed", {.rows = picture, .compression = 1, .cut_to = 33}, bmp_error::damaged},
        {"34 bytes", {.rows = picture, .cut_to = 34}, bmp_error::damaged},
        {"RLE", {.rows = picture, .compression = 1}, bmp_error::compressed},
        {"compressed before bit depth",
         {.rows = picture, .bit_count = 8, .compression = 2},
         bmp_error::compressed},
        {"8 bits", {.rows = picture, .bit_count = 8}, bmp_error::bit_depth},
        {"32 bits", {.rows = picture, .bit_count = 32}, bmp_error::bit_depth},
        {"negative width", {.rows = picture, .width = -3}, bmp_error::damaged},
        {"height -2^31", {.rows = picture, .height = INT32_MIN}, bmp_error::damaged},
        {"bit depth before negative width",
         {.rows = picture, .width = -3, .bit_count = 1},
         bmp_error::bit_depth},
        {"width 65536", {.rows = picture, .width = 65536}, bmp_error::too_large},
        {"height 65536", {.rows = picture, .height = 65536}, bmp_error::too_large},
        {"height -65536", {.rows = picture, .height = -65536}, bmp_error::too_large},
        {"width INT32_MAX", {.rows = picture, .width = INT32_MAX}, bmp_error::too_large},
        {"size before the end of the file",
         {.rows = picture, .width = 65536, .cut_to = 40},
         bmp_error::too_large},
        {"last pixel byte missing", {.rows = picture, .cut_to = 54 + 12 + 8}, bmp_error::damaged},
        {"pixels beyond the end", {.rows = picture, .off_bits = 60}, bmp_error::damaged},
        {"offset beyond the end", {.rows = picture, .off_bits = 0xFFFFFFF0}, bmp_error::damaged},
        {"more rows than the file holds", {.rows = picture, .height = 3}, bmp_error::damaged},
        {"65535 x 65535 announced", {.rows = picture, .width = 65535, .height = 65535}, bmp_error::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const bmp_picture loaded = load(c.fields);
        EXPECT_EQ(loaded.error, c.error);
        EXPECT_TRUE(loaded.pixel_array.empty());
    }
    // Exactly up to the last pixel byte is enough.
    EXPECT_EQ(load({.rows = picture, .cut_to = 54 + 12 + 9}).error, bmp_error::none);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// Loads `file` with at most 1 GiB of address space; exits 0 if it is
// refused as damaged.
[[noreturn]] void load_in_small_address_space(const std::string& file)
{
    const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    const bmp_picture picture = load_bmp(bytes_of(file));
    std::_Exit(picture.error == bmp_error::damaged ? 0 : 1);
}

TEST(load_bmp, refuses_an_announced_picture_before_allocating_for_it)
{
    // 65535 x 65535 cells would take 8 GiB; under the limit such an
    // allocation fails, so only a refusal that comes first yields "damaged"
    // rather than "out of memory". (Not under AddressSanitizer, which
    // reserves terabytes of address space.)
    const std::string file = make_bmp({.rows = numbered_rows(4, 4), .width = 65535, .height = 65535});
    EXPECT_EXIT(load_in_small_address_space(file), ::testing::ExitedWithCode(0), "");
}
#endif

// --- the image array file ---------------------------------------------------------------

using image_file = in_scratch_dir;

std::string image_text(int height, int width, const std::string& rows)
{
    return with_platform_eol("\n\n  Bild-Array [] = {\n  " + std::to_string(height) +
                             ", /* height BMP file */\n  " + std::to_string(width) +
                             ", /* width BMP file */\n\n  /* eigentliche Image-Daten */\n\n  " + rows +
                             "};\n");
}

TEST_F(image_file, inverts_every_byte_and_writes_a_row_per_line)
{
    struct {
        const char* comment;
        std::uint16_t height, width;
        std::vector<std::uint16_t> cells;
        std::string rows;
    } const cases[] = {
        {"black", 1, 4, {0}, "0xff, \n  "},
        {"white", 1, 4, {255}, "0, \n  "},
        {"high byte ignored", 2, 2, {0x1F0, 0xFF00}, "0xf, \n  0xff, \n  "},
        {"several per row", 2, 6, {240, 127, 96, 207}, "0xf, 0x80, \n  0x9f, 0x30, \n  "},
        {"width 0", 3, 0, {}, "\n  \n  \n  "},
        {"height 0", 0, 8, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::ostringstream console;
        write_image_array(console, c.cells, c.height, c.width, "out.c");
        EXPECT_EQ(console.str(), "\n\n  Ausgabe der Daten......abgeschlossen\n");
        EXPECT_EQ(file_bytes("out.c"), image_text(c.height, c.width, c.rows));
    }
}

TEST_F(image_file, writes_rows_longer_than_the_writer_takes_at_once)
{
    // 1025 and 2049 packed bytes a row, cycling through every byte value;
    // the expected text comes from printf.
    for (const std::uint16_t width : {std::uint16_t{4100}, std::uint16_t{8194}}) {
        SCOPED_TRACE(width);
        const std::size_t row_length = (width + 2u) / 4u;
        std::vector<std::uint16_t> cells;
        std::string rows;
        for (int row = 0; row < 3; ++row) {
            for (std::size_t c = 0; c < row_length; ++c) {
                const unsigned byte = static_cast<unsigned>(cells.size() * 7 % 256);
                cells.push_back(static_cast<std::uint16_t>(byte));
                char text[16];
                std::snprintf(text, sizeof text, "%#x, ", 255 - byte);
                rows += text;
            }
            rows += "\n  ";
        }
        std::ostringstream console;
        write_image_array(console, cells, 3, width, "out.c");
        EXPECT_EQ(file_bytes("out.c"), image_text(3, width, rows));
    }
}

TEST_F(image_file, reports_a_file_it_cannot_create)
{
    std::filesystem::create_directory("out.c");
    std::ostringstream console;
    write_image_array(console, std::vector<std::uint16_t>{0}, 1, 4, "out.c");
    EXPECT_EQ(console.str(), "Unable to open file");
}

#ifndef _WIN32
TEST_F(image_file, reports_a_failed_write_and_leaves_no_file)
{
    const std::vector<std::uint16_t> cells(1000 * 100, 0x12);
    std::ostringstream console;
    with_file_size_limit(100000, [&] { write_image_array(console, cells, 1000, 400, "out.c"); });
    EXPECT_EQ(console.str(), "\n\n  Ausgabe der Daten...\n  Fehler beim Schreiben der Datei\n");
    EXPECT_FALSE(std::filesystem::exists("out.c"));
}
#endif

// --- the whole export ---------------------------------------------------------------

using export_image = in_scratch_dir;

const std::string gray_menu =
    "\n\n  Menue - Anzahl der Graustufen \n\n - 0) monochromes BMP erstellen\n - 1) eine Graustufe\n"
    " - 2) zwei Graustufen\n\n  Geben Sie die gewuenschte Graustufenanzahl ein:";
const std::string written = "\n\n  Ausgabe der Daten......abgeschlossen\n";

// Runs one export of `path` with `typed` as everything the user types after it.
std::string convert(const std::string& path, const std::string& typed)
{
    std::istringstream in(typed);
    std::ostringstream out;
    console_input console_in(in, out);
    convert_bmp(console_in, out, path);
    return out.str();
}

// The worked example: luminance 255 255 0 0 127 192 / 76 149 29 63 255 0.
const std::vector<std::vector<rgb>> worked_example = {
    {white, white, black, black, {128, 128, 128}, {192, 192, 192}},
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {64, 64, 64}, white, black},
};

TEST_F(export_image, converts_the_worked_example_for_every_choice)
{
    write_file("bild.bmp", make_bmp({.rows = worked_example}));
    struct {
        std::string typed, rows;
    } const cases[] = {
        {"2\n", "0xf, 0x80, \n  0x9f, 0x30, \n  "},   {"1\n", "0xf, 0xa0, \n  0xef, 0x30, \n  "},
        {"0\n", "0xf, 0xf0, \n  0xff, 0x30, \n  "},   {"+2\n", "0xf, 0x80, \n  0x9f, 0x30, \n  "},
        {"1.5\n", "0xf, 0xa0, \n  0xef, 0x30, \n  "}, {"\n\n 1\n", "0xf, 0xa0, \n  0xef, 0x30, \n  "},
        {"x\n", "0xf, 0xf0, \n  0xff, 0x30, \n  "},  // no number: monochrome
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed " + c.typed);
        EXPECT_EQ(convert("bild.bmp", c.typed), gray_menu + written);
        EXPECT_EQ(file_bytes("bild.c"), image_text(2, 6, c.rows));
        EXPECT_EQ(files_here(), (std::vector<std::string>{"bild.bmp", "bild.c"}));
    }
}

TEST_F(export_image, refusals_write_nothing)
{
    const std::string damaged = "  Fehler: BMP-Datei ist unvollstaendig oder beschaedigt\n";
    write_file("good.bmp", make_bmp({.rows = worked_example}));
    write_file("short.bmp", make_bmp({.rows = worked_example, .cut_to = 20}));
    write_file("cut.bmp", make_bmp({.rows = worked_example, .cut_to = 80}));
    write_file("rle.bmp", make_bmp({.rows = worked_example, .compression = 1}));
    write_file("pal.bmp", make_bmp({.rows = worked_example, .bit_count = 8}));
    write_file("huge.bmp", make_bmp({.rows = worked_example, .height = 70000}));
    write_file("odd.bmp", make_bmp({.rows = plain_rows(5, 2, white)}));
    write_file("pic.c", make_bmp({.rows = worked_example}));
    std::filesystem::create_directory("dir.bmp");
    struct {
        std::string path, typed, console;
    } const cases[] = {
        {"missing.bmp", "\n", "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n"},
        {"dir.bmp", "\n", "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n"},
        {"", "\n", "  Fehler beim Laden des Bildes\n  Programm wird geschlossen\n"},
        {"short.bmp", "2\n", damaged},
        {"cut.bmp", "2\n", damaged},
        {"rle.bmp", "2\n", "komprimierte BMPs werden bis dato nicht unterst\xFCtzt\n"},
        {"pal.bmp", "2\n", "Farbtiefe des BMPs wird nicht unterst\xFCtzt\n"},
        {"huge.bmp", "2\n", "  Fehler: Bildgroesse wird nicht unterstuetzt\n"},
        {"good.bmp", "3\n", gray_menu + "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n"},
        {"good.bmp", "-1\n", gray_menu + "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n"},
        {"good.bmp", "4294967298\n",
         gray_menu + "\n\n  Fehler: Graustufenanzahl wird nicht unterst\xFCtzt\n"},
        {"odd.bmp", "2\n", gray_menu + "  Fehler! npad wird nicht unterstuetzt\n"},
        {"pic.c", "2\n", gray_menu + "  Fehler: Ausgabedatei waere die Bilddatei selbst\n"},
        {"./pic.c", "2\n", gray_menu + "  Fehler: Ausgabedatei waere die Bilddatei selbst\n"},
    };
    const std::vector<std::string> before = files_here();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " typed " + c.typed);
        EXPECT_EQ(convert(c.path, c.typed), c.console);
        EXPECT_EQ(files_here(), before);
    }
    EXPECT_EQ(file_bytes("pic.c"), make_bmp({.rows = worked_example}));
}

TEST_F(export_image, the_load_failure_waits_for_one_character_only)
{
    std::istringstream in("xy\n");
    std::ostringstream out;
    console_input console_in(in, out);
    convert_bmp(console_in, out, "missing.bmp");
    EXPECT_EQ(console_in.read_char(), 'y');
}

TEST_F(export_image, handles_names_longer_than_the_path_buffer)
{
    const std::string stem(250, 'n');  // with ".c" appended: beyond 255 characters
    write_file(stem, make_bmp({.rows = plain_rows(4, 1, black)}));
    EXPECT_EQ(convert(stem, "2\n"), gray_menu + written);
    EXPECT_EQ(file_bytes(stem + ".c"), image_text(1, 4, "0xff, \n  "));
}

TEST_F(export_image, converts_a_picture_saved_by_an_image_editor)
{
    // Saved by ImageMagick (BITMAPV5 header, 10 x 6 pixels); the expected
    // file was worked out by hand from its pixel values.
    std::filesystem::copy_file(std::filesystem::path(S1DCONV_TEST_DATA) / "editor.bmp", "editor.bmp");
    EXPECT_EQ(convert("editor.bmp", "2\n"), gray_menu + written);
    EXPECT_EQ(file_bytes("editor.c"),
              with_platform_eol(file_bytes(std::filesystem::path(S1DCONV_TEST_DATA) / "editor-choice2.c")));
}

// --- fitting the picture to the panel -----------------------------------------------

// Pictures drawn as rows of letters, one letter a pixel. A letter's colour has
// three different channels (R = the letter, G = 255 - R, B = R / 2), so a pixel
// that lands in the wrong place and a channel mixed up both show. '.' is the
// padding's colour.
constexpr std::array<std::uint8_t, 3> kPadColour{1, 2, 3};

rgb_picture drawn(const std::vector<std::string>& rows)
{
    rgb_picture picture;
    picture.height = static_cast<std::uint32_t>(rows.size());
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
    if (picture.rgb.size() != std::size_t{picture.width} * picture.height * 3) return {"<wrong byte count>"};
    std::vector<std::string> rows(picture.height);
    const std::uint8_t* p = picture.rgb.data();
    for (std::string& row : rows) {
        for (std::uint32_t x = 0; x < picture.width; ++x, p += 3) {
            const bool pad = p[0] == kPadColour[0] && p[1] == kPadColour[1] && p[2] == kPadColour[2];
            const bool letter = p[1] == 255 - p[0] && p[2] == p[0] / 2 && std::isalpha(p[0]);
            row += pad ? '.' : letter ? static_cast<char>(p[0]) : '?';
        }
    }
    return rows;
}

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
        const picture_size size{c.result[0].size(), c.result.size()};
        EXPECT_EQ(result.check.size, size);
        EXPECT_EQ(check_transforms(steps, 3, 2).size, size);
    }
}

TEST(transform, flips_and_turns_single_rows_and_columns)
{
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
    for (std::uint8_t y = 0; y < h; ++y) {
        for (std::uint8_t x = 0; x < w; ++x) source.rgb.insert(source.rgb.end(), {x, y, 200});
    }
    struct {
        const char* name;
        rotation turn;
        flip_axis flip;
        std::uint32_t width;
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
        const rgb_picture result = flip_picture(rotate_picture(source, c.turn), c.flip);
        ASSERT_EQ(result.width, c.width);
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
        EXPECT_FALSE(crop_inside(rect, 4, 3));
        transform_steps steps;
        steps.crop = rect;
        const transformed_picture result = apply_transforms(drawn(abcd_efgh_ijkl), steps);
        EXPECT_EQ(result.check.error, transform_error::crop_outside);
        EXPECT_EQ(result.check.size, (picture_size{4, 3}));
        EXPECT_TRUE(result.picture.rgb.empty());
        EXPECT_EQ(transform_error_text(result.check), "Ausschnitt liegt nicht im Bild (4 x 3 Pixel)");
    }
}

TEST(transform, shrinks_by_whole_factors_to_the_mean_of_each_block)
{
    struct {
        const char* name;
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
    EXPECT_EQ(resize_picture(source, 2, 2).rgb,
              (std::vector<std::uint8_t>{150, 28, 77, 52, 28, 77, 50, 28, 77, 150, 28, 77}));

    // Shrinking across and growing down at once: 3 -> 2 by the weights above,
    // 1 -> 3 by repeating. R (2*0 + 4) / 3 = 1.33 -> 1, (4 + 2*255) / 3 = 171.3
    // -> 171; G (2*9 + 0) / 3 = 6, 0; B 255.
    const rgb_picture row = picture_of(3, 1, {0, 9, 255, 4, 0, 255, 255, 0, 255});
    const std::vector<std::uint8_t> out_row = {1, 6, 255, 171, 0, 255};
    std::vector<std::uint8_t> three_rows;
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
        EXPECT_EQ(drawing_of(resize_picture(drawn(c.source), c.width, c.height)), c.result);
    }
}

// A second way to the same bytes, straight from the definition: each output
// pixel weighs every source pixel by the area they share (per axis in units
// where a source pixel is `target` long and an output pixel `source`), or, on
// a growing axis, takes the one source pixel under its centre.
std::uint64_t share(std::uint64_t j, std::uint64_t i, std::uint64_t source, std::uint64_t target)
{
    if (target >= source) return (2 * i + 1) * source / (2 * target) == j ? 1 : 0;
    const std::uint64_t low = std::max(j * target, i * source);
    const std::uint64_t high = std::min((j + 1) * target, (i + 1) * source);
    return high > low ? high - low : 0;
}

rgb_picture resized_by_definition(const rgb_picture& picture, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t total = (width >= picture.width ? 1u : picture.width) *
                                std::uint64_t{height >= picture.height ? 1u : picture.height};
    rgb_picture out = picture_of(width, height, {});
    for (std::uint32_t oy = 0; oy < height; ++oy) {
        for (std::uint32_t ox = 0; ox < width; ++ox) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                std::uint64_t sum = 0;
                for (std::uint32_t y = 0; y < picture.height; ++y) {
                    for (std::uint32_t x = 0; x < picture.width; ++x) {
                        sum += share(x, ox, picture.width, width) * share(y, oy, picture.height, height) *
                               picture.rgb[(std::size_t{y} * picture.width + x) * 3 + channel];
                    }
                }
                out.rgb.push_back(static_cast<std::uint8_t>((2 * sum + total) / (2 * total)));
            }
        }
    }
    return out;
}

TEST(transform, resizes_as_the_definition_for_every_pair_of_small_sizes)
{
    const std::uint32_t sources[] = {1, 2, 3, 5, 8, 13};
    const std::uint32_t targets[] = {1, 2, 3, 4, 7, 12};
    std::uint32_t seed = 1;
    const auto noise = [&seed] {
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
        EXPECT_EQ(aspect_size(c.width, c.height, c.target_width, c.target_height), c.result);
        transform_steps steps;
        steps.resize = resize_step{resize_mode::exact, c.target_width, c.target_height};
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
        EXPECT_EQ(fit_size(c.width, c.height, c.box_width, c.box_height), c.result);
        transform_steps steps;
        steps.resize = resize_step{resize_mode::fit, c.box_width, c.box_height};
        EXPECT_EQ(check_transforms(steps, c.width, c.height).size, c.result);
    }
}

TEST(transform, pad_centres_with_the_odd_pixel_right_or_below)
{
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
        steps.resize = resize_step{resize_mode::fit_and_pad, c.width, c.height};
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
    EXPECT_EQ(check_transforms(steps, 4, 3).size, (picture_size{2, 4}));
    const transformed_picture result = apply_transforms(drawn(abcd_efgh_ijkl), steps);
    EXPECT_EQ(drawing_of(result.picture), (std::vector<std::string>{"kg", "kg", "jf", "jf"}));
}

TEST(transform, refuses_sizes_over_the_limit_before_allocating)
{
    struct {
        const char* name;
        std::uint32_t width, height;
        resize_step step;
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
    EXPECT_EQ(transform_error_text({transform_error::too_large, {40000, 80000}}),
              "Ergebnis waere zu gross (40000 x 80000 Pixel; hoechstens 65535 x 65535 und 134217728 Pixel "
              "insgesamt)");
}

TEST(transform, refuses_to_resize_nothing_or_to_nothing)
{
    struct {
        const char* name;
        std::optional<crop_rect> crop;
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
    std::vector<std::uint16_t> cells = {0, 1, 127, 128, 254, 255};
    negate_luminance(cells);
    EXPECT_EQ(cells, (std::vector<std::uint16_t>{255, 254, 128, 127, 1, 0}));
}

// --- the image array file replaces the previous one whole ------------------------

// Every flush of the console: what it held then, and whether the file existed.
struct flush_recorder : std::stringbuf {
    explicit flush_recorder(std::string file) : watched(std::move(file)) {}
    int sync() override
    {
        flushes.emplace_back(str(), std::filesystem::exists(watched));
        return 0;
    }
    std::string watched;
    std::vector<std::pair<std::string, bool>> flushes;
};

TEST_F(image_file, shows_its_progress_before_the_file_is_written)
{
    flush_recorder sink("out.c");
    std::ostream console(&sink);
    write_image_array(console, std::vector<std::uint16_t>{0}, 1, 4, "out.c");
    const auto progress = std::make_pair(std::string("\n\n  Ausgabe der Daten..."), false);
    EXPECT_NE(std::find(sink.flushes.begin(), sink.flushes.end(), progress), sink.flushes.end());
    EXPECT_EQ(sink.str(), "\n\n  Ausgabe der Daten......abgeschlossen\n");
}

TEST_F(image_file, refuses_a_read_only_file_and_keeps_it)
{
    using std::filesystem::perms;
    write_file("out.c", "previous");
    std::filesystem::permissions("out.c", perms::owner_read | perms::group_read | perms::others_read);
    std::ostringstream console;
    write_image_array(console, std::vector<std::uint16_t>{0}, 1, 4, "out.c");
    EXPECT_EQ(console.str(), "Unable to open file");
    EXPECT_EQ(file_bytes("out.c"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"out.c"});
    std::filesystem::permissions("out.c", perms::owner_write, std::filesystem::perm_options::add);
}

#ifndef _WIN32
TEST_F(image_file, a_write_failing_half_way_keeps_the_previous_file)
{
    write_file("out.c", "previous");
    expect_in_child_with_file_size_limit(100000, [] {
        const std::vector<std::uint16_t> cells(1000 * 100, 0x12);
        std::ostringstream console;
        write_image_array(console, cells, 1000, 400, "out.c");
        return console.str() == "\n\n  Ausgabe der Daten...\n  Fehler beim Schreiben der Datei\n";
    });
    EXPECT_EQ(file_bytes("out.c"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"out.c"});
}
#else
TEST_F(image_file, a_file_that_cannot_be_replaced_is_kept_whole)
{
    write_file("out.c", "previous");
    // Held open without sharing deletion, as an editor may: no rename over it.
    std::ifstream held("out.c");
    std::ostringstream console;
    write_image_array(console, std::vector<std::uint16_t>{0}, 1, 4, "out.c");
    EXPECT_EQ(console.str(), "\n\n  Ausgabe der Daten...\n  Fehler beim Schreiben der Datei\n");
    EXPECT_EQ(file_bytes("out.c"), "previous");
    EXPECT_EQ(files_here(), std::vector<std::string>{"out.c"});
}
#endif

// --- a picture file that changes while it is read --------------------------------

TEST_F(load_bmp_file_test, refuses_a_file_that_no_longer_has_the_size_it_had)
{
    // 54 header bytes and 4 rows of 20 (18 pixel bytes, 2 fill): 134 bytes,
    // the pixels the header announces end at 132.
    const auto picture = numbered_rows(6, 4);
    struct {
        const char* comment;
        std::size_t cut_to;        // the file as it is read
        std::uint64_t size_taken;  // its size before reading began
        bmp_error error;
    } const cases[] = {
        {"unchanged", 134, 134, bmp_error::none},
        {"ends inside the header", 20, 134, bmp_error::unreadable},
        {"ends inside the pixels", 100, 134, bmp_error::unreadable},
        {"ends after the pixels, before its size", 134, 200, bmp_error::unreadable},
        {"grew after the last pixel", 134, 133, bmp_error::unreadable},
        {"grew, and its size held too few pixels", 134, 120, bmp_error::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        write_file("picture.bmp", make_bmp({.rows = picture, .cut_to = c.cut_to}));
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen("picture.bmp", "rb"),
                                                                   std::fclose);
        ASSERT_TRUE(file);
        const bmp_picture loaded = load_bmp_file(file.get(), c.size_taken);
        EXPECT_EQ(loaded.error, c.error);
        if (c.error == bmp_error::none) {
            EXPECT_EQ(loaded.pixel_array, numbered_cells(6, 4));
        }
    }
}

}  // namespace
