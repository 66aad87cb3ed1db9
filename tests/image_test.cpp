#include "image/bmp_reader.h"
#include "image/convert_bmp.h"
#include "image/layouts.h"
#include "image/load_bmp.h"
#include "image/luminance.h"
#include "image/pack_2bpp.h"
#include "image/picture_reader.h"
#include "image/png_reader.h"
#include "image/quantise_levels.h"
#include "image/write_image_array.h"
#include "tests/test_support.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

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

}  // namespace

namespace {

// --- picture readers: shared pieces ------------------------------------------------

constexpr rgb red{200, 10, 20};
constexpr rgb green{10, 200, 30};
constexpr rgb blue{5, 6, 250};

// Bytes spelled out as numbers, for pixel data and whole files.
std::string bytes(std::initializer_list<unsigned> values)
{
    std::string out;
    for (const unsigned v : values) out += static_cast<char>(v);
    return out;
}

// The picture's R G B bytes, rows top first.
std::vector<std::uint8_t> rgb_of(const std::vector<std::vector<rgb>>& rows)
{
    std::vector<std::uint8_t> out;
    for (const auto& row : rows) {
        for (const rgb p : row) out.insert(out.end(), {p.r, p.g, p.b});
    }
    return out;
}

std::string shown(const std::vector<std::uint8_t>& rgb_bytes)
{
    std::string text;
    for (std::size_t i = 0; i < rgb_bytes.size(); ++i) {
        text += i % 3 == 0 ? ' ' : ',';
        text += std::to_string(rgb_bytes[i]);
    }
    return text;
}

struct picture_case {
    const char* comment;
    std::string file;
    std::uint8_t background;
    std::vector<std::vector<rgb>> expected;  // top row first
};

void expect_decoded(const decoded_picture& decoded, const picture_case& c)
{
    SCOPED_TRACE(c.comment);
    ASSERT_EQ(decoded.error, picture_error::none);
    EXPECT_EQ(decoded.picture.height, c.expected.size());
    EXPECT_EQ(decoded.picture.width, c.expected.empty() ? 0u : c.expected[0].size());
    EXPECT_EQ(shown(decoded.picture.rgb), shown(rgb_of(c.expected)));
}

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
            EXPECT_EQ(luminance_of(decoded.picture), menu.pixel_array);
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

namespace {

// --- png_reader --------------------------------------------------------------------

// PNG files built here byte by byte: chunks with their CRC, the image data as
// a zlib stream of stored (uncompressed) deflate blocks, so the filtered
// scanlines in a test are exactly the bytes the decoder inflates.
std::string big_endian(std::uint32_t value)
{
    return bytes({value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF});
}

std::uint32_t crc32_of(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string png_chunk(const std::string& type, const std::string& data)
{
    return big_endian(static_cast<std::uint32_t>(data.size())) + type + data +
           big_endian(crc32_of(type + data));
}

std::string zlib_stored(const std::string& raw)
{
    std::string out = bytes({0x78, 0x01});
    std::size_t at = 0;
    do {
        const auto length = static_cast<unsigned>(std::min<std::size_t>(raw.size() - at, 65535));
        const bool last = at + length == raw.size();
        out += bytes({last ? 1u : 0u, length & 0xFF, length >> 8, ~length & 0xFF, ~length >> 8 & 0xFF});
        out += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (const char c : raw) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + big_endian(b << 16 | a);
}

struct png_fields {
    std::uint32_t width, height;
    unsigned depth, colour_type;
    std::string scanlines;      // each row: filter type byte, then the row's bytes
    std::string before_data{};  // chunks between IHDR and IDAT (PLTE, tRNS)
    bool interlaced = false;
};

// Colour types: 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA.
std::string make_png(const png_fields& f)
{
    const std::string header = big_endian(f.width) + big_endian(f.height) +
                               bytes({f.depth, f.colour_type, 0, 0, f.interlaced ? 1u : 0u});
    return bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}) + png_chunk("IHDR", header) + f.before_data +
           png_chunk("IDAT", zlib_stored(f.scanlines)) + png_chunk("IEND", "");
}

std::string plte(std::initializer_list<rgb> colours)
{
    std::string data;
    for (const rgb c : colours) data += bytes({c.r, c.g, c.b});
    return png_chunk("PLTE", data);
}

TEST(png_reader, decodes_every_colour_type_and_depth)
{
    const rgb k = black, w = white;
    const std::string red_green_blue_white = plte({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, w});
    const std::string alpha_128_0 = png_chunk("tRNS", bytes({0x80, 0x00}));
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
    for (const auto& c : cases) expect_decoded(read_png(bytes_of(c.file), c.background), c);
}

TEST(png_reader, refuses_damaged_and_oversized_files)
{
    const std::string good = make_png({2, 1, 8, 0, bytes({0, 1, 2})});
    std::string bad_signature = good;
    bad_signature[3] = 'X';
    std::string bad_filter = good;
    bad_filter[good.find("IDAT") + 4 + 7] = 9;  // the filter byte of the only row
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
        EXPECT_TRUE(decoded.picture.rgb.empty());
    }
}

// --- picture_reader ----------------------------------------------------------------

TEST(decode_picture, tells_the_format_by_its_signature)
{
    const std::string bmp = make_bmp({.rows = {{red, green}}});
    const std::string png = make_png({1, 1, 8, 2, bytes({0, 1, 2, 3})});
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
        {"GIF", "GIF89a\x01\0\x01\0", picture_error::unknown_format, {}},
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
    for (int e = static_cast<int>(picture_error::unknown_format);
         e <= static_cast<int>(picture_error::out_of_memory); ++e) {
        const std::string_view text = picture_error_text(static_cast<picture_error>(e));
        EXPECT_FALSE(text.empty()) << e;
        EXPECT_EQ(text.find('\n'), std::string_view::npos) << e;
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; })) << e;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(picture_error::out_of_memory));
}

// --- layouts -----------------------------------------------------------------------

TEST(layouts, output_values_with_and_without_inversion)
{
    struct {
        unsigned level;
        bool invert;
        unsigned value;
    } const cases[] = {{0, false, 0}, {3, false, 3}, {1, false, 1}, {0, true, 3}, {1, true, 2}, {3, true, 0}};
    for (const auto& c : cases) EXPECT_EQ(output_value(c.level, c.invert), c.value) << c.level << c.invert;
}

TEST(layouts, packs_rows_of_any_width)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        bool invert;
        std::vector<std::uint8_t> packed;
    } const cases[] = {
        {"width 5: last byte filled with level 3",
         5,
         2,
         {0, 1, 2, 3, 0, 3, 3, 3, 3, 1},
         false,
         {0x1B, 0x3F, 0xFF, 0x7F}},
        {"width 5 inverted: the fill becomes 0 bits",
         5,
         2,
         {0, 1, 2, 3, 0, 3, 3, 3, 3, 1},
         true,
         {0xE4, 0xC0, 0x00, 0x80}},
        {"width 1", 1, 2, {2, 0}, false, {0xBF, 0x3F}},
        {"width 3 inverted", 3, 1, {0, 0, 0}, true, {0xFC}},
        {"width 6 as the menu packs it", 6, 1, {3, 3, 0, 0, 1, 3}, false, {240, 127}},
        {"width 0", 0, 3, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(packed_layout(c.levels, c.width, c.height, c.invert), c.packed);
        EXPECT_EQ(std::size_t{packed_row_bytes(c.width)} * c.height, c.packed.size());
    }
}

TEST(layouts, splits_output_values_into_two_planes)
{
    struct {
        const char* comment;
        std::uint32_t width, height;
        std::vector<std::uint16_t> levels;
        bool invert;
        std::vector<std::uint8_t> plane1, plane0;
    } const cases[] = {
        {"width 10: rows padded with 0 bits",
         10,
         2,
         {0, 1, 2, 3, 0, 1, 2, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         false,
         {0x33, 0x80, 0xFF, 0xC0},
         {0x55, 0x80, 0xFF, 0xC0}},
        {"width 10 inverted: padding still 0 bits",
         10,
         2,
         {0, 1, 2, 3, 0, 1, 2, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         true,
         {0xCC, 0x40, 0x00, 0x00},
         {0xAA, 0x40, 0x00, 0x00}},
        {"width 8, one byte a row", 8, 1, {2, 2, 2, 2, 1, 1, 1, 1}, false, {0xF0}, {0x0F}},
        {"width 1", 1, 3, {1, 2, 3}, false, {0x00, 0x80, 0x80}, {0x80, 0x00, 0x80}},
        {"height 0", 7, 0, {}, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const bit_planes planes = planes_layout(c.levels, c.width, c.height, c.invert);
        EXPECT_EQ(planes.plane1, c.plane1);
        EXPECT_EQ(planes.plane0, c.plane0);
        EXPECT_EQ(std::size_t{plane_row_bytes(c.width)} * c.height, c.plane1.size());
    }
}

}  // namespace
