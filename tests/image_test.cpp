#include "decode/decode_output.h"
#include "font/font_array.h"
#include "font/glyph_table.h"
#include "image/bmp_reader.h"
#include "image/convert_bmp.h"
#include "image/dither.h"
#include "image/gamma.h"
#include "image/layouts.h"
#include "image/load_bmp.h"
#include "image/luminance.h"
#include "image/pack.h"
#include "image/picture_reader.h"
#include "image/picture_text.h"
#include "image/png_reader.h"
#include "image/png_writer.h"
#include "image/preview.h"
#include "image/quantise_levels.h"
#include "image/transform.h"
#include "image/write_image_array.h"
#include "system/parallel_rows.h"
#include "tests/test_support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <stb/stb_image.h>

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
        pack_rows_in_place(cells, c.width, c.height, kLevelBits, kFillLevel);
        cells.resize(c.packed.size());
        EXPECT_EQ(cells, c.packed);
        EXPECT_EQ(packed_row_bytes(c.width, kLevelBits) * c.height, c.packed.size());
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

// The menu's luminance bytes as cells, to compare with cells worked out here.
std::vector<std::uint16_t> cells_of(const luminance_bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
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
                    EXPECT_EQ(cells_of(picture.pixel_array), numbered_cells(width, 3));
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
            EXPECT_TRUE(cells_of(picture.pixel_array) == expected) << (top_down ? "top-down" : "bottom-up");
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
    EXPECT_EQ(cells_of(picture.pixel_array), (std::vector<std::uint16_t>{0, 0, 255, 255}));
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
    EXPECT_EQ(cells_of(picture.pixel_array), numbered_cells(3, 2));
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
            EXPECT_EQ(cells_of(loaded.pixel_array), numbered_cells(6, 4));
        }
    }
}

// --- dithering --------------------------------------------------------------------

// Levels written as digits, one string per row.
std::vector<std::string> rows_of(std::span<const std::uint16_t> levels, std::uint32_t width)
{
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < levels.size(); start += width) {
        std::string row;
        for (std::size_t x = 0; x < width; ++x) row += static_cast<char>('0' + levels[start + x]);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::uint16_t> dithered(std::vector<std::uint16_t> cells, std::uint32_t width,
                                    unsigned level_count, dither_mode mode)
{
    dither_levels(cells, width, static_cast<std::uint32_t>(cells.size() / width), level_count, mode);
    return cells;
}

// Position of a level in its set, so that 1 and 3 of {0, 1, 3} are neighbours.
int step_of(std::uint16_t level, unsigned level_count)
{
    if (level_count == 2) return level == 3 ? 1 : 0;
    if (level_count == 3) return level == 3 ? 2 : level;
    return level;
}

const std::set<std::uint16_t> level_sets[5] = {{}, {}, {0, 3}, {0, 1, 3}, {0, 1, 2, 3}};

constexpr dither_mode all_modes[] = {dither_mode::none, dither_mode::nearest, dither_mode::bayer,
                                     dither_mode::floyd_steinberg, dither_mode::atkinson};

TEST(dither_levels, none_gives_the_menus_levels)
{
    std::vector<std::uint16_t> ramp(256);
    for (unsigned y = 0; y < 256; ++y) ramp[y] = static_cast<std::uint16_t>(y);
    for (unsigned level_count = 2; level_count <= 4; ++level_count) {
        const auto levels = dithered(ramp, 256, level_count, dither_mode::none);
        for (unsigned y = 0; y < 256; ++y)
            EXPECT_EQ(levels[y], level_of(y, level_count - 2)) << level_count << ": " << y;
    }
}

TEST(dither_levels, nearest_takes_the_nearest_shade_and_ties_go_to_the_brighter)
{
    // Midpoints between shades: 42.5, 127.5, 212.5; with 3 levels 170 lies
    // exactly between 85 and 255.
    struct {
        unsigned level_count, y, level;
    } const cases[] = {
        {2, 0, 0},  {2, 127, 0}, {2, 128, 3}, {2, 255, 3},                            // shades 0, 255
        {3, 42, 0}, {3, 43, 1},  {3, 169, 1}, {3, 170, 3}, {3, 255, 3},               // 0, 85, 255
        {4, 42, 0}, {4, 43, 1},  {4, 127, 1}, {4, 128, 2}, {4, 212, 2}, {4, 213, 3},  // 0, 85, 170, 255
    };
    for (const auto& c : cases) {
        const auto levels =
            dithered({static_cast<std::uint16_t>(c.y)}, 1, c.level_count, dither_mode::nearest);
        EXPECT_EQ(levels[0], c.level) << c.level_count << " levels, Y " << c.y;
    }
}

TEST(dither_levels, small_pictures_worked_by_hand)
{
    // Bayer: a pixel at matrix value m takes the upper shade when
    // 32 (Y - lower) > (2m + 1) gap; the fifth column and row repeat the first.
    // Floyd-Steinberg 3 x 2 of Y 100 at 2 levels, in sixteenths: 1600 -> 0
    // (error 1600; 700 right, 300/500/100 below); 2300 -> 3 (error -1780;
    // -779 right, -334/-556/-111 below); 821 -> 0; below: 1766 -> 0,
    // 1600 - 302 + 773 = 2071 -> 3 (error -2009, -879 right), 1600 + 146 - 879
    // = 867 -> 0.
    // The 8 x 4 picture's levels come from a plain model of the same
    // arithmetic written apart from the code (Python).
    const std::vector<std::uint16_t> mixed = {0,   37,  74,  111, 148, 185, 222, 3,   71,  117, 163,
                                              209, 255, 45,  91,  137, 142, 197, 252, 51,  106, 161,
                                              216, 154, 213, 21,  85,  149, 213, 160, 224, 32};
    const auto flat = [](std::size_t count, std::uint16_t y) { return std::vector<std::uint16_t>(count, y); };
    constexpr dither_mode bayer = dither_mode::bayer;
    constexpr dither_mode floyd = dither_mode::floyd_steinberg;
    constexpr dither_mode atkinson = dither_mode::atkinson;
    struct {
        const char* comment;
        std::vector<std::uint16_t> cells;
        std::uint32_t width;
        unsigned level_count;
        dither_mode mode;
        const char* rows;  // separated by '/'
    } const cases[] = {
        {"Bayer, Y 128 between 85 and 170: m <= 7 up", flat(25, 128), 5, 4, bayer,
         "21212/12121/21212/12121/21212"},
        {"Bayer, Y 64 between 0 and 255: m <= 3 up", flat(25, 64), 5, 2, bayer,
         "30303/00000/30303/00000/30303"},
        {"Bayer, Y 200 between 85 and 255: m <= 10 up", flat(25, 200), 5, 3, bayer,
         "33333/13131/31333/13131/33333"},
        {"Bayer, the shades themselves", {0, 85, 170, 255}, 4, 4, bayer, "0123"},
        {"Floyd-Steinberg by hand", flat(6, 100), 3, 2, floyd, "030/030"},
        {"Floyd-Steinberg, 2 levels", mixed, 8, 2, floyd, "00030330/03333003/30300330/30033330"},
        {"Floyd-Steinberg, 3 levels", mixed, 8, 3, floyd, "00111330/11333011/13301331/30113130"},
        {"Floyd-Steinberg, 4 levels", mixed, 8, 4, floyd, "00112230/11233012/22311232/21122220"},
        {"Atkinson, 2 levels", mixed, 8, 2, atkinson, "00003330/03333003/33300333/30033330"},
        {"Atkinson, 3 levels", mixed, 8, 3, atkinson, "00111330/11333011/13301131/30113330"},
        {"Atkinson, 4 levels", mixed, 8, 4, atkinson, "00112230/11233012/22311232/30122230"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::string rows;
        for (const std::string& row : rows_of(dithered(c.cells, c.width, c.level_count, c.mode), c.width)) {
            rows += (rows.empty() ? "" : "/") + row;
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(dither_levels, flat_fields_keep_their_brightness)
{
    // The 4 x 4 Bayer matrix has 16 thresholds, so between two shades a gap
    // apart a flat field's mean can be off by up to gap / 32: within 3 only
    // for the gaps of 85 (4 levels); 170 / 32 and 255 / 32 for the wider
    // gaps of 3 and 2 levels. Floyd-Steinberg carries all of its error on.
    for (unsigned level_count = 2; level_count <= 4; ++level_count) {
        const double bayer_limit = level_count == 4 ? 3.0 : (level_count == 3 ? 170.0 : 255.0) / 32;
        for (int y = 0; y < 256; ++y) {
            for (const dither_mode mode : all_modes) {
                const auto levels =
                    dithered(std::vector<std::uint16_t>(64 * 64, static_cast<std::uint16_t>(y)), 64,
                             level_count, mode);
                long sum = 0;
                for (const std::uint16_t level : levels) {
                    ASSERT_EQ(level_sets[level_count].count(level), 1u) << level_count << " levels, Y " << y;
                    sum += 85 * level;
                }
                const double mean = static_cast<double>(sum) / (64 * 64);
                if (mode == dither_mode::floyd_steinberg) {
                    EXPECT_NEAR(mean, y, 3.0) << level_count << " levels";
                }
                if (mode == dither_mode::bayer) {
                    EXPECT_NEAR(mean, y, bayer_limit) << level_count << " levels";
                }
            }
        }
    }
}

TEST(dither_levels, a_ramp_never_jumps_more_than_one_level_between_neighbours)
{
    // Y rising by one a column, 0 to 255, 16 rows.
    constexpr std::uint32_t width = 256, height = 16;
    std::vector<std::uint16_t> ramp(width * height);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint16_t>(i % width);
    for (const dither_mode mode : {dither_mode::bayer, dither_mode::floyd_steinberg}) {
        for (unsigned level_count = 2; level_count <= 4; ++level_count) {
            const auto levels = dithered(ramp, width, level_count, mode);
            for (std::uint32_t row = 0; row < height; ++row) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    const int here = step_of(levels[row * width + x], level_count);
                    if (x + 1 < width) {
                        ASSERT_LE(std::abs(here - step_of(levels[row * width + x + 1], level_count)), 1)
                            << static_cast<int>(mode) << ", " << level_count << " levels at " << x << ","
                            << row;
                    }
                    if (row + 1 < height) {
                        ASSERT_LE(std::abs(here - step_of(levels[(row + 1) * width + x], level_count)), 1)
                            << static_cast<int>(mode) << ", " << level_count << " levels at " << x << ","
                            << row;
                    }
                }
            }
        }
    }
}

// --- gamma ------------------------------------------------------------------------

TEST(gamma, reads_g_in_hundredths)
{
    struct {
        const char* text;
        std::optional<std::uint32_t> hundredths;
    } const cases[] = {
        {"1", 100},   {"2.2", 220},  {"0.45", 45},        {"10", 1000},  {"10.00", 1000}, {"0.1", 10},
        {"0.10", 10}, {"", {}},      {"0.09", {}},        {"10.01", {}}, {"0", {}},       {"2.", {}},
        {".5", {}},   {"2.345", {}}, {"-1", {}},          {"+1", {}},    {"1e1", {}},     {" 2", {}},
        {"2x", {}},   {"2.2.2", {}}, {"99999999999", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(gamma_hundredths_of(c.text), c.hundredths) << '"' << c.text << '"';
}

TEST(gamma, tables_match_values_worked_out_with_exact_decimals)
{
    // From Python's decimal module at 60 digits: round(255 (Y/255)^(1/G)).
    const gamma_table g_2_2 = {
        0,   21,  28,  34,  39,  43,  46,  50,  53,  56,  59,  61,  64,  66,  68,  70,  72,  74,  76,  78,
        80,  82,  84,  85,  87,  89,  90,  92,  93,  95,  96,  98,  99,  101, 102, 103, 105, 106, 107, 109,
        110, 111, 112, 114, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
        132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 144, 145, 146, 147, 148, 149, 150,
        151, 151, 152, 153, 154, 155, 156, 156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 164, 165, 166,
        167, 167, 168, 169, 170, 170, 171, 172, 173, 173, 174, 175, 175, 176, 177, 178, 178, 179, 180, 180,
        181, 182, 182, 183, 184, 184, 185, 186, 186, 187, 188, 188, 189, 190, 190, 191, 192, 192, 193, 194,
        194, 195, 195, 196, 197, 197, 198, 199, 199, 200, 200, 201, 202, 202, 203, 203, 204, 205, 205, 206,
        206, 207, 207, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 215, 216, 217, 217,
        218, 218, 219, 219, 220, 220, 221, 221, 222, 223, 223, 224, 224, 225, 225, 226, 226, 227, 227, 228,
        228, 229, 229, 230, 230, 231, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238,
        238, 239, 239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 247, 248,
        248, 249, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255,
    };
    const gamma_table g_0_45 = {
        0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   1,
        1,   1,   1,   1,   1,   1,   2,   2,   2,   2,   2,   2,   3,   3,   3,   3,   3,   3,   4,   4,
        4,   4,   5,   5,   5,   5,   6,   6,   6,   7,   7,   7,   7,   8,   8,   8,   9,   9,   9,   10,
        10,  11,  11,  11,  12,  12,  13,  13,  14,  14,  14,  15,  15,  16,  16,  17,  17,  18,  18,  19,
        19,  20,  20,  21,  22,  22,  23,  23,  24,  25,  25,  26,  26,  27,  28,  28,  29,  30,  30,  31,
        32,  33,  33,  34,  35,  35,  36,  37,  38,  39,  39,  40,  41,  42,  43,  43,  44,  45,  46,  47,
        48,  49,  50,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,
        67,  68,  69,  71,  72,  73,  74,  75,  76,  77,  78,  80,  81,  82,  83,  84,  86,  87,  88,  89,
        91,  92,  93,  94,  96,  97,  98,  100, 101, 102, 104, 105, 106, 108, 109, 110, 112, 113, 115, 116,
        118, 119, 121, 122, 123, 125, 126, 128, 130, 131, 133, 134, 136, 137, 139, 140, 142, 144, 145, 147,
        149, 150, 152, 154, 155, 157, 159, 160, 162, 164, 166, 167, 169, 171, 173, 175, 176, 178, 180, 182,
        184, 186, 187, 189, 191, 193, 195, 197, 199, 201, 203, 205, 207, 209, 211, 213, 215, 217, 219, 221,
        223, 225, 227, 229, 231, 233, 235, 238, 240, 242, 244, 246, 248, 251, 253, 255,
    };
    EXPECT_EQ(make_gamma_table(220), g_2_2);
    EXPECT_EQ(make_gamma_table(45), g_0_45);

    struct {
        std::uint32_t hundredths;
        std::vector<std::pair<unsigned, unsigned>> entries;  // Y, Y'
    } const cases[] = {
        {10, {{1, 0}, {2, 0}, {50, 0}, {128, 0}, {200, 22}, {254, 245}, {255, 255}}},
        {1000, {{1, 147}, {2, 157}, {50, 217}, {128, 238}, {200, 249}, {254, 255}, {255, 255}}},
        {999, {{1, 146}, {2, 157}, {50, 217}, {128, 238}, {200, 249}, {254, 255}, {255, 255}}},
        {101, {{1, 1}, {2, 2}, {50, 51}, {128, 129}, {200, 200}, {254, 254}, {255, 255}}},
        {99, {{1, 1}, {2, 2}, {50, 49}, {128, 127}, {200, 200}, {254, 254}, {255, 255}}},
    };
    for (const auto& c : cases) {
        const gamma_table table = make_gamma_table(c.hundredths);
        for (const auto& [y, expected] : c.entries)
            EXPECT_EQ(table[y], expected) << c.hundredths << ": " << y;
    }
    const gamma_table one = make_gamma_table(kGammaNeutralHundredths);
    for (unsigned y = 0; y < 256; ++y) EXPECT_EQ(one[y], y);
}

TEST(gamma, applies_its_table_to_the_low_byte)
{
    std::vector<std::uint16_t> cells = {0, 1, 0x180, 255};
    apply_gamma(cells, make_gamma_table(220));
    EXPECT_EQ(cells, (std::vector<std::uint16_t>{0, 21, 186, 255}));
}

// --- preview ----------------------------------------------------------------------

TEST(preview_of, shows_each_level_in_its_shade_enlarged_by_whole_pixels)
{
    const std::vector<std::uint16_t> levels = {0, 3, 1, 2, 2, 0};  // 3 x 2
    const gray_picture one = preview_of(levels, 3, 2, 1);
    EXPECT_EQ(one.width, 3u);
    EXPECT_EQ(one.height, 2u);
    EXPECT_EQ(one.gray, (std::vector<std::uint8_t>{0, 255, 85, 170, 170, 0}));
    const gray_picture two = preview_of(levels, 3, 2, 2);
    EXPECT_EQ(two.width, 6u);
    EXPECT_EQ(two.height, 4u);
    EXPECT_EQ(two.gray, (std::vector<std::uint8_t>{0,   0,   255, 255, 85, 85, 0,   0,   255, 255, 85, 85,
                                                   170, 170, 170, 170, 0,  0,  170, 170, 170, 170, 0,  0}));
    const gray_picture sixteen = preview_of(levels, 3, 2, 16);
    EXPECT_EQ(sixteen.width, 48u);
    EXPECT_EQ(sixteen.height, 32u);
    EXPECT_EQ(sixteen.gray[15 * 48 + 31], 255);  // last pixel of the second square
    EXPECT_EQ(sixteen.gray[16 * 48 + 32], 0);    // first of the last
}

TEST(preview_of, refuses_scales_and_sizes_beyond_the_limit)
{
    EXPECT_TRUE(preview_fits(4095, 1, 16));
    EXPECT_FALSE(preview_fits(4096, 1, 16));  // 65536 wide
    EXPECT_FALSE(preview_fits(1, 1, 0));
    EXPECT_FALSE(preview_fits(1, 1, 17));
    EXPECT_TRUE(preview_fits(11585, 11585, 1));
    EXPECT_FALSE(preview_fits(11585, 11585, 2));
}

TEST(png_of, decodes_to_the_same_gray_pixels)
{
    // 7 x 5 at scale 3: odd sizes, every level.
    std::vector<std::uint16_t> levels(7 * 5);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint16_t>(i * 7 % 4);
    const gray_picture preview = preview_of(levels, 7, 5, 3);
    const std::vector<std::uint8_t> png = png_of(preview);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 0);  // colour type: gray
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 1);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 21);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 21 * 15), preview.gray);
    stbi_image_free(pixels);
    EXPECT_TRUE(png_of(gray_picture{}).empty());
}

// --- picture text -----------------------------------------------------------------

TEST(picture_text, draws_one_line_per_row_dark_as_hash)
{
    const std::vector<std::uint16_t> levels = {3, 2, 1, 0, 3, 0, 0, 3, 3, 1};
    EXPECT_EQ(picture_text(levels, 5, 2, " * "), " *  .+# \n * ##  +\n");
    EXPECT_EQ(picture_text(levels, 5, 0, " * "), "");
    EXPECT_EQ(picture_text(std::vector<std::uint16_t>(128, 0), 128, 1, ""), std::string(128, '#') + "\n");
}

// --- decoding outputs -------------------------------------------------------------

// The packed rows of `levels` as bytes: ceil(width / 4) a row, first pixel in
// bits 7..6, the last byte filled with level 3; output value 3 - level when
// inverted.
std::vector<std::uint8_t> packed_bytes(std::span<const std::uint16_t> levels, std::uint32_t width,
                                       std::uint32_t height, bool invert)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t x = 0; x < width; x += 4) {
            unsigned byte = 0;
            for (std::uint32_t k = 0; k < 4; ++k) {
                const unsigned level = x + k < width ? levels[row * width + x + k] : 3;
                byte = byte << 2 | (invert ? 3 - level : level);
            }
            bytes.push_back(static_cast<std::uint8_t>(byte));
        }
    }
    return bytes;
}

// Plane 1 (high bit of each value) for all rows, then plane 0, rows of
// ceil(width / 8) bytes padded with 0 bits, first pixel in bit 7.
std::vector<std::uint8_t> plane_bytes(std::span<const std::uint16_t> levels, std::uint32_t width,
                                      std::uint32_t height, bool invert)
{
    std::vector<std::uint8_t> bytes;
    for (const unsigned bit : {1u, 0u}) {
        for (std::uint32_t row = 0; row < height; ++row) {
            for (std::uint32_t x = 0; x < width; x += 8) {
                unsigned byte = 0;
                for (std::uint32_t k = 0; k < 8; ++k) {
                    unsigned value = 0;
                    if (x + k < width) {
                        const unsigned level = levels[row * width + x + k];
                        value = (invert ? 3 - level : level) >> bit & 1u;
                    }
                    byte = byte << 1 | value;
                }
                bytes.push_back(static_cast<std::uint8_t>(byte));
            }
        }
    }
    return bytes;
}

std::string hex_list(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t b : bytes) {
        char number[16];
        std::snprintf(number, sizeof number, "%#x, ", b);
        text += number;
    }
    return text;
}

// The image array text with `per_row` bytes a line.
std::string image_text_of(std::span<const std::uint8_t> bytes, std::size_t per_row, std::uint32_t height,
                          std::uint32_t width)
{
    std::string rows;
    for (std::size_t start = 0; start < bytes.size(); start += per_row) {
        rows += hex_list(bytes.subspan(start, per_row)) + "\n  ";
    }
    if (per_row == 0) {
        for (std::uint32_t row = 0; row < height; ++row) rows += "\n  ";
    }
    return "\n\n  Bild-Array [] = {\n  " + std::to_string(height) + ", /* height BMP file */\n  " +
           std::to_string(width) + ", /* width BMP file */\n\n  /* eigentliche Image-Daten */\n\n  " + rows +
           "};\n";
}

// A C pair as --format c writes it, comments and all.
struct c_pair {
    std::string source, header;
};

c_pair c_pair_of(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                 unsigned levels, bool planes)
{
    const std::size_t row_bytes = planes ? (width + 7) / 8 : (width + 3) / 4;
    const std::string n = std::to_string(row_bytes);
    c_pair pair;
    pair.header = "#ifndef PIC_H\n#define PIC_H\n#include <stdint.h>\n/* sizes */\n#define PIC_WIDTH " +
                  std::to_string(width) + "\n#define PIC_HEIGHT " + std::to_string(height) + "  // rows\n" +
                  (planes ? "#define PIC_PLANE_BYTES " : "#define PIC_ROW_BYTES ") + n +
                  "\n#define PIC_LEVELS " + std::to_string(levels) +
                  "\n#ifndef S1DPACK_STORAGE\n#define S1DPACK_STORAGE\n#endif\n#endif\n";
    pair.source = "/* made from pic.bmp,\n   2 bits per pixel */\n#include \"pic.h\"\n\n";
    const std::size_t plane_size = row_bytes * height;
    const char* names[] = {planes ? "pic_plane1" : "pic", "pic_plane0"};
    for (std::size_t plane = 0; plane < (planes ? 2u : 1u); ++plane) {
        pair.source += std::string("const uint8_t ") + names[plane] + "[PIC_HEIGHT * " +
                       (planes ? "PIC_PLANE_BYTES" : "PIC_ROW_BYTES") + "] S1DPACK_STORAGE = {\n";
        for (std::uint32_t row = 0; row < height; ++row) {
            pair.source +=
                "    " + hex_list(std::span(bytes).subspan(plane * plane_size + row * row_bytes, row_bytes)) +
                "// row\n";
        }
        pair.source += "};\n";
    }
    return pair;
}

// Levels of the level set `level_count`, in a pattern that puts every level
// next to every other.
std::vector<std::uint16_t> test_levels(std::uint32_t width, std::uint32_t height, unsigned level_count)
{
    const std::vector<std::uint16_t> set(level_sets[level_count].begin(), level_sets[level_count].end());
    std::vector<std::uint16_t> levels(std::size_t{width} * height);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = set[(i * 5 + i / 3) % set.size()];
    return levels;
}

const std::vector<std::uint16_t> worked_levels = {3, 3, 0, 0, 1, 3, 1, 2, 0, 0, 3, 0};  // 6 x 2, choice 2

TEST(decode_image_text, reads_the_menus_file_with_either_line_end)
{
    const std::string text =
        "\n\n  Bild-Array [] = {\n  2, /* height BMP file */\n  6, /* width BMP file */\n\n"
        "  /* eigentliche Image-Daten */\n\n  0xf, 0x80, \n  0x9f, 0x30, \n  };\n";
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& t : {text, crlf}) {
        const decoded_output picture = decode_image_text(t, {});
        EXPECT_EQ(picture.error, decode_error::none);
        EXPECT_EQ(picture.width, 6u);
        EXPECT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.levels, worked_levels);
    }
    const decoded_output plain = decode_image_text(text, {.invert = false});
    EXPECT_EQ(rows_of(plain.levels, 6), (std::vector<std::string>{"003320", "213303"}));
    EXPECT_EQ(output_kind_of(text), output_kind::image_text);
}

TEST(decode_image_text, names_the_line_of_what_is_wrong)
{
    const std::string head =
        "\n\n  Bild-Array [] = {\n  2, /* height BMP file */\n  6, /* width BMP file */\n\n"
        "  /* eigentliche Image-Daten */\n\n";
    struct {
        const char* comment;
        std::string text;
        decode_error error;
        std::size_t line;
    } const cases[] = {
        {"empty", "", decode_error::truncated, 1},
        {"not an image text", "This is a line.\n", decode_error::unexpected_text, 1},
        {"cut after the height", head.substr(0, head.find("  6,")), decode_error::truncated, 5},
        {"cut inside a line", head.substr(0, 40), decode_error::unexpected_text, 4},
        {"height note wrong", "\n\n  Bild-Array [] = {\n  2, /* width BMP file */\n",
         decode_error::unexpected_text, 4},
        {"height not a number", "\n\n  Bild-Array [] = {\n  x, /* height BMP file */\n",
         decode_error::unexpected_text, 4},
        {"too high", "\n\n  Bild-Array [] = {\n  70000, /* height BMP file */\n",
         decode_error::size_unsupported, 4},
        {"cut after a row", head + "  0xf, 0x80, \n", decode_error::truncated, 10},
        {"closed early", head + "  0xf, 0x80, \n  };\n", decode_error::truncated, 10},
        {"no closing line", head + "  0xf, 0x80, \n  0x9f, 0x30, \n", decode_error::truncated, 11},
        {"bad hex digit", head + "  0xf, 0x80, \n  0x9g, 0x30, \n  };\n", decode_error::bad_number, 10},
        {"beyond a byte", head + "  0x100, 0x80, \n  0x9f, 0x30, \n  };\n", decode_error::bad_number, 9},
        {"decimal", head + "  0xf, 128, \n  0x9f, 0x30, \n  };\n", decode_error::bad_number, 9},
        {"two commas", head + "  0xf,, 0x80, \n  0x9f, 0x30, \n  };\n", decode_error::bad_number, 9},
        {"one value short", head + "  0xf, 0x80, \n  0x9f, \n  };\n", decode_error::wrong_count, 10},
        {"one row more", head + "  0xf, 0x80, \n  0x9f, 0x30, \n  0, 0, \n  };\n", decode_error::wrong_count,
         11},
        {"text after the end", head + "  0xf, 0x80, \n  0x9f, 0x30, \n  };\n\nx\n",
         decode_error::unexpected_text, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_output picture = decode_image_text(c.text, {});
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        EXPECT_TRUE(picture.levels.empty());
    }
}

using decode_file = in_scratch_dir;

// The first `count` lines of `text`, line ends and all.
std::string first_lines(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t line = 0; line < count; ++line) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

TEST_F(decode_file, reads_back_what_the_menus_writer_wrote)
{
    for (const std::uint16_t width :
         {std::uint16_t{0}, std::uint16_t{2}, std::uint16_t{6}, std::uint16_t{10}}) {
        for (unsigned level_count = 2; level_count <= 4; ++level_count) {
            SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(level_count) + " levels");
            const std::vector<std::uint16_t> levels = test_levels(width, 3, level_count);
            std::vector<std::uint16_t> cells = levels;
            pack_rows_in_place(cells, width, 3, kLevelBits, kFillLevel);
            std::ostringstream console;
            write_image_array(console, cells, 3, width, "out.c");
            const decoded_output picture = decode_image_text(file_bytes("out.c"), {});
            EXPECT_EQ(picture.error, decode_error::none);
            EXPECT_EQ(picture.width, width);
            EXPECT_EQ(picture.height, 3u);
            EXPECT_EQ(picture.levels, levels);
        }
    }
}

TEST_F(decode_file, draws_the_font_in_a_grid_of_16_columns)
{
    std::vector<std::uint16_t> words;
    for (const std::uint8_t byte : glyph_table) words.push_back(expand_to_2bpp(byte));
    std::ostringstream console;
    write_font_array(console, words, "example.txt");
    const std::string text = file_bytes("example.txt");
    EXPECT_EQ(output_kind_of(text), output_kind::font_text);
    const decoded_output picture = decode_font_text(text);
    ASSERT_EQ(picture.error, decode_error::none);
    ASSERT_EQ(picture.width, 16u * 17 - 1);
    ASSERT_EQ(picture.height, 6u * 25 - 1);
    const auto at = [&](std::size_t x, std::size_t y) { return picture.levels[y * picture.width + x]; };
    // '!' (glyph 1, cell from x = 17): ink in columns 6..8 of rows 7..14 and 16..18.
    for (std::size_t y = 0; y < 24; ++y) {
        for (std::size_t x = 0; x < 16; ++x) {
            const bool ink = x >= 6 && x <= 8 && ((y >= 7 && y <= 14) || (y >= 16 && y <= 18));
            EXPECT_EQ(at(17 + x, y), ink ? 0 : 3) << x << "," << y;
            EXPECT_EQ(at(x, y), 3) << "space " << x << "," << y;
        }
    }
    for (std::size_t y = 0; y < picture.height; ++y) EXPECT_EQ(at(16, y), 2) << "gap column, row " << y;
    for (std::size_t x = 0; x < picture.width; ++x) EXPECT_EQ(at(x, 24), 2) << "gap row, column " << x;
    EXPECT_EQ(at(11 * 17, 5 * 25), 2);  // glyph 91: none
    EXPECT_EQ(at(picture.width - 1, picture.height - 1), 2);

    const std::string one_line = "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ";
    const std::string head = "This is a line.\nThis is another line.\n\n\nArray [] = {\n";
    struct {
        const char* comment;
        std::string text;
        decode_error error;
        std::size_t line;
    } const cases[] = {
        {"cut after a glyph", first_lines(text, 6), decode_error::truncated, 7},
        {"a glyph short", head + one_line + "\n", decode_error::wrong_count, 6},
        {"hex", head + "0x1, \n", decode_error::bad_number, 6},
        {"beyond a byte", head + "256, \n", decode_error::bad_number, 6},
        {"leading zero", head + "07, \n", decode_error::bad_number, 6},
        {"header changed", "This is a line.\nThis is one more line.\n", decode_error::unexpected_text, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_output broken = decode_font_text(c.text);
        EXPECT_EQ(broken.error, c.error);
        EXPECT_EQ(broken.line, c.line);
    }
}

TEST(decode_c_source, reads_the_pair_with_comments_and_either_layout)
{
    const std::vector<std::uint8_t> packed = {0xf, 0x80, 0x9f, 0x30};
    const c_pair pair = c_pair_of(packed, 6, 2, 4, false);
    EXPECT_EQ(output_kind_of(pair.source), output_kind::c_source);
    const auto crlf = [](const std::string& text) {
        std::string out;
        for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    for (const c_pair& p : {pair, c_pair{crlf(pair.source), crlf(pair.header)}}) {
        const decoded_output picture = decode_c_source(p.source, p.header, {});
        EXPECT_EQ(picture.error, decode_error::none);
        EXPECT_EQ(picture.width, 6u);
        EXPECT_EQ(picture.height, 2u);
        EXPECT_EQ(picture.level_count, 4u);
        EXPECT_EQ(picture.levels, worked_levels);
    }

    // Inverted values 0 0 3 3 2 0 / 2 1 3 3 0 3: plane 1 bits 001110 / 101101,
    // plane 0 bits 001100 / 011101, padded to a byte with 0 bits.
    const std::vector<std::uint8_t> planes = {0x38, 0xb4, 0x30, 0x74};
    const c_pair plane_pair = c_pair_of(planes, 6, 2, 4, true);
    const decoded_output from_planes =
        decode_c_source(plane_pair.source, plane_pair.header, {.planes = true});
    EXPECT_EQ(from_planes.error, decode_error::none);
    EXPECT_EQ(from_planes.levels, worked_levels);
}

TEST(decode_c_source, names_the_line_and_file_of_what_is_wrong)
{
    const c_pair good = c_pair_of(std::vector<std::uint8_t>{0xf, 0x80, 0x9f, 0x30}, 6, 2, 4, false);
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The source's lines: 1-2 comment, 3 include, 4 empty, 5 definition,
    // 6 and 7 rows, 8 "};".
    struct {
        const char* comment;
        std::string source, header;
        decode_error error;
        std::size_t line;
        bool in_header;
    } const cases[] = {
        {"no width", good.source, replaced(good.header, "PIC_WIDTH", "PIC_BREADTH"),
         decode_error::missing_size, 0, true},
        {"width not decimal", good.source, replaced(good.header, "PIC_WIDTH 6", "PIC_WIDTH 6u"),
         decode_error::bad_number, 5, true},
        {"row bytes disagree", good.source, replaced(good.header, "PIC_ROW_BYTES 2", "PIC_ROW_BYTES 3"),
         decode_error::wrong_count, 7, true},
        {"header comment open", good.source, good.header + "/* ", decode_error::truncated, 13, true},
        {"bad value", replaced(good.source, "0x9f", "0x9z"), good.header, decode_error::bad_number, 7, false},
        {"decimal value", replaced(good.source, "0x9f", "159"), good.header, decode_error::bad_number, 7,
         false},
        {"word in the data", replaced(good.source, "0x9f,", "x,"), good.header, decode_error::unexpected_text,
         7, false},
        {"missing comma", replaced(good.source, "0x9f,", "0x9f"), good.header, decode_error::unexpected_text,
         7, false},
        {"one value more", replaced(good.source, "0x30, ", "0x30, 0x1, "), good.header,
         decode_error::wrong_count, 7, false},
        {"a row less", replaced(good.source, "    0x9f, 0x30, // row\n", ""), good.header,
         decode_error::wrong_count, 7, false},
        {"cut in the data", good.source.substr(0, good.source.find("0x30")), good.header,
         decode_error::truncated, 7, false},
        {"other name", replaced(good.source, "uint8_t pic[", "uint8_t pict["), good.header,
         decode_error::missing_data, 0, false},
        {"source comment open", replaced(good.source, "// row\n};", "/* row\n};"), good.header,
         decode_error::truncated, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const decoded_output picture = decode_c_source(c.source, c.header, {});
        EXPECT_EQ(picture.error, c.error);
        EXPECT_EQ(picture.line, c.line);
        EXPECT_EQ(picture.in_header, c.in_header);
    }
}

TEST(decode_bin, reads_packed_bytes_and_planes_of_the_given_size)
{
    const std::vector<std::uint8_t> packed = {0xf, 0x80, 0x9f, 0x30};
    EXPECT_EQ(decode_bin(packed, 6, 2, {}).levels, worked_levels);
    // 3 x 1, levels 0 1 3: inverted values 3 2 0, plain values 0 1 3.
    EXPECT_EQ(decode_bin(std::vector<std::uint8_t>{0xC0, 0x80}, 3, 1, {.planes = true}).levels,
              (std::vector<std::uint16_t>{0, 1, 3}));
    EXPECT_EQ(
        decode_bin(std::vector<std::uint8_t>{0x20, 0x60}, 3, 1, {.invert = false, .planes = true}).levels,
        (std::vector<std::uint16_t>{0, 1, 3}));
    EXPECT_EQ(decode_bin(packed, 6, 1, {}).error, decode_error::wrong_size);
    EXPECT_EQ(decode_bin(packed, 6, 3, {}).error, decode_error::wrong_size);
    EXPECT_EQ(decode_bin(packed, 70000, 1, {}).error, decode_error::size_unsupported);
    EXPECT_EQ(decode_bin({}, 0, 0, {}).error, decode_error::none);
}

TEST(decode_output, round_trips_odd_widths_every_level_count_and_layout)
{
    for (const std::uint32_t width : {1u, 3u, 5u, 7u, 9u, 13u}) {
        for (const std::uint32_t height : {1u, 4u}) {
            for (unsigned level_count = 2; level_count <= 4; ++level_count) {
                for (const bool invert : {true, false}) {
                    for (const bool planes : {false, true}) {
                        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                                     std::to_string(level_count) + " levels, invert " +
                                     std::to_string(invert) + ", planes " + std::to_string(planes));
                        const std::vector<std::uint16_t> levels = test_levels(width, height, level_count);
                        const decode_layout layout{invert, planes};
                        const std::vector<std::uint8_t> bytes =
                            planes ? plane_bytes(levels, width, height, invert)
                                   : packed_bytes(levels, width, height, invert);
                        const std::size_t per_row = planes ? (width + 7) / 8 : (width + 3) / 4;
                        const c_pair pair = c_pair_of(bytes, width, height, level_count, planes);
                        const decoded_output decoded[] = {
                            decode_bin(bytes, width, height, layout),
                            decode_image_text(image_text_of(bytes, per_row, height, width), layout),
                            decode_c_source(pair.source, pair.header, layout),
                        };
                        for (const decoded_output& picture : decoded) {
                            EXPECT_EQ(picture.error, decode_error::none) << picture.line;
                            EXPECT_EQ(picture.width, width);
                            EXPECT_EQ(picture.height, height);
                            EXPECT_EQ(picture.levels, levels);
                        }
                    }
                }
            }
        }
    }
}

TEST(decode_error_text, every_error_has_a_german_text)
{
    EXPECT_EQ(decode_error_text(decode_error::truncated), "Datei endet vorzeitig");
    EXPECT_EQ(decode_error_text(decode_error::wrong_size), "Dateigroesse passt nicht zu Breite und Hoehe");
    for (int e = 1; e <= static_cast<int>(decode_error::wrong_size); ++e) {
        EXPECT_FALSE(decode_error_text(static_cast<decode_error>(e)).empty()) << e;
    }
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
        EXPECT_EQ(std::size_t{packed_row_bytes(c.width, kLevelBits)} * c.height, c.packed.size());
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

// --- blocks made on every core, taken in order ---------------------------------------

namespace {

// Enough cells a block that the blocks are spread over several threads.
constexpr std::uint64_t kThreadedBlock = std::uint64_t{1} << 20;

TEST(block_pipeline, takes_every_block_once_in_order_after_it_is_made)
{
    struct {
        const char* comment;
        std::size_t count;
        std::uint64_t cells_per_block;
        std::size_t most_makers;
    } const cases[] = {
        {"one thread", 40, 16, 8},
        {"many makers", 500, kThreadedBlock, 16},
        {"one maker", 100, kThreadedBlock, 1},
        {"no blocks", 0, kThreadedBlock, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const block_pipeline pipeline{c.count, c.cells_per_block, c.most_makers};
        // Each slot holds the index of the block made in it, as the block's
        // content would be; a slot reused too early shows another index.
        std::vector<std::size_t> slots(block_slots(pipeline), SIZE_MAX);
        std::vector<std::size_t> taken;
        const bool all = for_blocks_in_order(
            pipeline,
            [&](std::size_t index, std::size_t slot) {
                slots[slot] = index;
                return true;
            },
            [&](std::size_t index, std::size_t slot) {
                EXPECT_EQ(slots[slot], index);
                taken.push_back(index);
                return true;
            });
        EXPECT_TRUE(all);
        std::vector<std::size_t> expected(c.count);
        for (std::size_t i = 0; i < c.count; ++i) expected[i] = i;
        EXPECT_EQ(taken, expected);
    }
}

TEST(block_pipeline, stops_taking_at_the_first_block_that_fails)
{
    struct {
        const char* comment;
        std::size_t failing_make;  // SIZE_MAX: none
        std::size_t failing_take;
        std::size_t taken;  // blocks taken before it stopped
    } const cases[] = {
        {"a make fails", 37, SIZE_MAX, 37},
        {"the first make fails", 0, SIZE_MAX, 0},
        {"a take fails", SIZE_MAX, 12, 12},
        {"the last make fails", 199, SIZE_MAX, 199},
    };
    for (const std::uint64_t cells : {std::uint64_t{16}, kThreadedBlock}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.comment) + (cells == 16 ? ", one thread" : ", many"));
            const block_pipeline pipeline{200, cells, 8};
            std::atomic<std::size_t> taken{0};
            const bool all = for_blocks_in_order(
                pipeline, [&](std::size_t index, std::size_t) { return index != c.failing_make; },
                [&](std::size_t index, std::size_t) {
                    if (index == c.failing_take) return false;
                    EXPECT_EQ(index, taken.load());
                    ++taken;
                    return true;
                });
            EXPECT_FALSE(all);
            EXPECT_EQ(taken, c.taken);
        }
    }
}

TEST(block_workers, do_every_block_once_and_stop_when_one_fails)
{
    for (const std::uint64_t cells : {std::uint64_t{16}, kThreadedBlock}) {
        SCOPED_TRACE(cells);
        const std::size_t workers = block_workers(300, cells);
        std::vector<std::atomic<int>> done(300);
        // Each worker's number fits the scratch space made for the workers.
        EXPECT_TRUE(for_each_block(300, cells, [&](std::size_t index, std::size_t worker) {
            ++done[index];
            return worker < workers;
        }));
        for (const auto& count : done) EXPECT_EQ(count, 1);

        std::atomic<std::size_t> after_failure{0};
        std::atomic<bool> failed{false};
        EXPECT_FALSE(for_each_block(300, cells, [&](std::size_t index, std::size_t) {
            if (failed) ++after_failure;
            if (index == 10) failed = true;
            return index != 10;
        }));
        // Only the blocks the other threads had already begun may follow.
        EXPECT_LE(after_failure, workers);
    }
}

// --- rows read from the file where they are needed --------------------------------

using bmp_rows_test = in_scratch_dir;

// The text of the menu's array file written by rows from the file.
struct streamed_text {
    bool complete = false;
    std::string text;
};

streamed_text stream_from(const char* path, std::uint64_t size_taken, unsigned choice)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    const bmp_rows rows = open_bmp_rows(file.get(), size_taken);
    EXPECT_EQ(rows.layout.error, bmp_error::none);
    streamed_text result;
    {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen("out.txt", "w"), std::fclose);
        text_writer writer(out.get());
        result.complete = put_image_array_of_rows(writer, static_cast<std::uint16_t>(rows.layout.height),
                                                  static_cast<std::uint16_t>(rows.layout.width), choice,
                                                  [&](std::uint32_t first, std::uint32_t count,
                                                      std::vector<std::uint8_t>& scratch) {
                                                      return read_luminance_rows(rows, first, count, scratch);
                                                  }) &&
                          ends_at_size(rows);
        EXPECT_TRUE(writer.finish());
    }
    result.text = file_bytes("out.txt");
    return result;
}

TEST_F(bmp_rows_test, give_the_text_the_loaded_picture_gives)
{
    for (const int width : {4, 5, 8, 701}) {
        for (const bool top_down : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (top_down ? " top-down" : " bottom-up"));
            const int height = width == 701 ? 600 : 3;
            std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c) {
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {
                        static_cast<std::uint8_t>(r * 71 + c * 13), static_cast<std::uint8_t>(c * 37 + r * 5),
                        static_cast<std::uint8_t>(r * 50 + c)};
                }
            }
            const std::string file = make_bmp({.rows = rows, .top_down = top_down, .last_row_fill = false});
            write_file("picture.bmp", file);
            const bmp_picture loaded = load_bmp_file("picture.bmp");
            ASSERT_EQ(loaded.error, bmp_error::none);
            for (unsigned choice = 0; choice <= kMaxGrayChoice; ++choice) {
                std::ostringstream expected_console;
                write_image_array_of_luminance(expected_console, loaded.pixel_array,
                                               static_cast<std::uint16_t>(height),
                                               static_cast<std::uint16_t>(width), choice, "expected.txt");
                const streamed_text streamed = stream_from("picture.bmp", file.size(), choice);
                EXPECT_TRUE(streamed.complete);
                EXPECT_EQ(streamed.text, file_bytes("expected.txt")) << "choice " << choice;
            }
        }
    }
}

TEST_F(bmp_rows_test, give_a_picture_without_columns_its_empty_lines_at_once)
{
    // 65535 rows of no pixels: nothing to read, and the rows are not asked
    // for one by one, each for thousands more.
    write_file("picture.bmp", make_bmp({.width = 0, .height = 65535}));
    const streamed_text streamed = stream_from("picture.bmp", 54, 1);
    EXPECT_TRUE(streamed.complete);
    std::string expected =
        "\n\n  Bild-Array [] = {\n  65535, /* height BMP file */\n  0, /* width BMP file */\n\n"
        "  /* eigentliche Image-Daten */\n\n  ";
    for (int row = 0; row < 65535; ++row) expected += "\n  ";
    expected += "};\n";
    EXPECT_EQ(streamed.text, with_platform_eol(expected));
}

TEST_F(bmp_rows_test, fail_when_the_file_no_longer_has_the_size_it_had)
{
    // 54 header bytes and 4 rows of 20: 134 bytes.
    write_file("picture.bmp", make_bmp({.rows = numbered_rows(6, 4)}));
    struct {
        const char* comment;
        std::uint64_t size_taken;
        bool complete;
    } const cases[] = {
        {"unchanged", 134, true},
        {"shrank after its size was taken", 200, false},
        {"grew after its size was taken", 133, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(stream_from("picture.bmp", c.size_taken, 2).complete, c.complete);
    }
}

}  // namespace

namespace {

// --- png_reader: a file given up ---------------------------------------------------

// The file of `f` with its image data cut into `pieces` IDAT chunks.
std::string png_in_pieces(const png_fields& f, std::size_t pieces)
{
    const std::string whole = make_png(f);
    const std::string data = zlib_stored(f.scanlines);
    std::string file = whole.substr(0, whole.find("IDAT") - 4);
    const std::size_t step = data.size() / pieces + 1;
    for (std::size_t at = 0; at < data.size(); at += step) file += png_chunk("IDAT", data.substr(at, step));
    return file + png_chunk("IEND", "");
}

// A width x 3 picture, pixel (x, y) = (x, 2 y, x + y), RGB or with alpha 0 in
// every odd column. 50 pixels make rows longer than the 128 bytes stb reads
// at a time, so it asks for the file in many pieces.
constexpr std::uint32_t kRampWidth = 50;

png_fields ramp_png(bool alpha)
{
    std::string scanlines;
    for (unsigned y = 0; y < 3; ++y) {
        scanlines += bytes({0});
        for (unsigned x = 0; x < kRampWidth; ++x) {
            scanlines += bytes({x, 2 * y, x + y});
            if (alpha) scanlines += bytes({x % 2 == 1 ? 0u : 255u});
        }
    }
    return {kRampWidth, 3, 8, alpha ? 6u : 2u, scanlines};
}

std::vector<std::vector<rgb>> ramp_rows(bool odd_black)
{
    std::vector<std::vector<rgb>> rows(3);
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < kRampWidth; ++x) {
            const rgb pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(2 * y),
                            static_cast<std::uint8_t>(x + y)};
            rows[y].push_back(odd_black && x % 2 == 1 ? black : pixel);
        }
    }
    return rows;
}

std::vector<std::uint8_t> vector_of(const std::string& file)
{
    return {file.begin(), file.end()};
}

TEST(png_reader, decodes_a_file_given_up_and_leaves_it_empty)
{
    const std::string small = make_png({2, 1, 8, 0, bytes({0, 1, 2})});
    const std::vector<std::vector<rgb>> small_rows = {{{1, 1, 1}, {2, 2, 2}}};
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
        std::vector<std::uint8_t> file = vector_of(c.file);
        expect_decoded(read_png(std::move(file), c.background), c);
        EXPECT_TRUE(file.empty()) << c.comment;  // given up: the reader took it
        // A file kept by the caller is read the same way.
        expect_decoded(read_png(bytes_of(c.file), c.background), c);
    }
}

TEST(png_reader, refuses_a_file_given_up_and_still_takes_it)
{
    const std::string ramp = png_in_pieces(ramp_png(false), 3);
    std::string bad_filter = ramp;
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
        {"neither", "GIF89a\x01\0\x01\0", picture_error::unknown_format, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<std::uint8_t> file = vector_of(c.file);
        const decoded_picture decoded = decode_picture(std::move(file), kWhiteBackground);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_EQ(decoded.picture.rgb, c.rgb);
        EXPECT_TRUE(file.empty());
    }
}

}  // namespace

namespace {

// --- dithering on every core ---------------------------------------------------------

// Luminance of a picture made to keep error diffusion busy: blocks of noise
// from a fixed LCG between blocks of a left-to-right ramp, so that carried
// error both swings widely and builds up slowly.
std::vector<std::uint16_t> noise_and_ramps(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint16_t> cells;
    cells.reserve(std::size_t{width} * height);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool noisy = (x / 37 + y / 23) % 2 == 0;
            cells.push_back(
                static_cast<std::uint16_t>(noisy ? seed >> 16 & 0xFFu : x * 255 / std::max(width - 1, 1u)));
        }
    }
    return cells;
}

// The levels of `cells` dithered on one thread, in row order.
std::vector<std::uint16_t> levels_on_one_thread(std::vector<std::uint16_t> cells, std::uint32_t width,
                                                std::uint32_t height, unsigned level_count, dither_mode mode)
{
    dither_levels_on_threads(cells, width, height, level_count, mode, 1);
    return cells;
}

// Error diffusion as plainly as it can be written: the whole picture's error
// in one array of sixteenths of a gray step, each pixel taking the nearest
// shade 85 L of its set (at a midpoint, the brighter one) and handing on its
// error e as its method says: Floyd-Steinberg 7, 3 and 5 sixteenths right,
// below left and below (each w e / 16 rounded to nearest, halves up), and
// what is left of e below right; Atkinson e / 8, rounded so, to the two
// pixels right, the three below and the one two rows down.
std::vector<std::uint16_t> diffused_plainly(const std::vector<std::uint16_t>& luminance, std::uint32_t width,
                                            std::uint32_t height, unsigned level_count, dither_mode mode)
{
    const std::vector<int> levels(level_sets[level_count].begin(), level_sets[level_count].end());
    std::vector<long> error(std::size_t{width} * height, 0);
    const auto give = [&](std::uint32_t x, std::uint32_t y, int dx, int dy, long share) {
        const long to_x = static_cast<long>(x) + dx;
        const std::uint32_t to_y = y + static_cast<std::uint32_t>(dy);
        if (to_x < 0 || to_x >= static_cast<long>(width) || to_y >= height) return;
        error[std::size_t{to_y} * width + static_cast<std::size_t>(to_x)] += share;
    };
    const auto rounded = [](long numerator, long denominator) {
        // floor(n / d + 1/2) for d > 0
        const long twice = 2 * numerator + denominator;
        return twice >= 0 ? twice / (2 * denominator) : -((-twice + 2 * denominator - 1) / (2 * denominator));
    };
    std::vector<std::uint16_t> out(luminance.size());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = std::size_t{y} * width + x;
            const long v16 = 16L * (luminance[i] & 0xFF) + error[i];
            int level = levels.front();
            for (std::size_t k = 1; k < levels.size(); ++k) {
                if (2 * v16 >= 16L * 85 * (levels[k - 1] + levels[k])) level = levels[k];
            }
            out[i] = static_cast<std::uint16_t>(level);
            const long e = v16 - 16L * 85 * level;
            if (mode == dither_mode::floyd_steinberg) {
                const long right = rounded(7 * e, 16), below_left = rounded(3 * e, 16),
                           below = rounded(5 * e, 16);
                give(x, y, 1, 0, right);
                give(x, y, -1, 1, below_left);
                give(x, y, 0, 1, below);
                give(x, y, 1, 1, e - right - below_left - below);
            } else {
                const long share = rounded(e, 8);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}) {
                    give(x, y, dx, dy, share);
                }
            }
        }
    }
    return out;
}

TEST(dither_levels_on_threads, a_large_picture_gives_the_plain_models_levels_on_any_number_of_threads)
{
    // 1000 x 700: many bands of rows, and rows several pieces long, so that
    // every thread waits on another again and again. 0 stands for the count
    // that dither_levels chooses itself.
    constexpr std::uint32_t width = 1000, height = 700;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson}) {
        for (unsigned level_count = 2; level_count <= 4; ++level_count) {
            const std::vector<std::uint16_t> expected =
                diffused_plainly(luminance, width, height, level_count, mode);
            for (const unsigned threads : {0u, 1u, 3u, 8u}) {
                SCOPED_TRACE(testing::Message()
                             << (mode == dither_mode::atkinson ? "Atkinson" : "Floyd-Steinberg") << ", "
                             << level_count << " levels, " << threads << " threads");
                std::vector<std::uint16_t> cells = luminance;
                if (threads == 0) {
                    dither_levels(cells, width, height, level_count, mode);
                } else {
                    dither_levels_on_threads(cells, width, height, level_count, mode, threads);
                }
                ASSERT_TRUE(cells == expected);
            }
        }
    }
}

TEST(dither_levels_on_threads, odd_shapes_give_the_levels_of_one_thread)
{
    // Rows are done in bands of 16 and in pieces of up to 128 columns.
    struct {
        const char* comment;
        std::uint32_t width, height;
        unsigned threads;
    } const cases[] = {
        {"one column, more threads than bands", 1, 40, 8},
        {"two columns: each row waits for the whole row above", 2, 50, 4},
        {"one row", 300, 1, 4},
        {"a band and one row more", 200, 17, 2},
        {"exactly two bands", 130, 32, 3},
        {"a piece and one column", 129, 64, 3},
        {"two pieces and one column, many threads", 257, 300, 16},
        {"nothing to do", 0, 5, 4},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint16_t> luminance = noise_and_ramps(c.width, c.height);
        for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson}) {
            for (const unsigned level_count : {2u, 4u}) {
                SCOPED_TRACE(testing::Message() << c.comment << ", mode " << static_cast<int>(mode) << ", "
                                                << level_count << " levels");
                const std::vector<std::uint16_t> one_thread =
                    levels_on_one_thread(luminance, c.width, c.height, level_count, mode);
                std::vector<std::uint16_t> threaded = luminance;
                dither_levels_on_threads(threaded, c.width, c.height, level_count, mode, c.threads);
                EXPECT_EQ(threaded, one_thread);
                EXPECT_EQ(one_thread, diffused_plainly(luminance, c.width, c.height, level_count, mode));
            }
        }
    }
}

}  // namespace

// --- the array text packed as it is made -----------------------------------------

namespace {

std::string text_of(const std::function<void(text_writer&)>& put)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    {
        text_writer out(file.get());
        put(out);
        EXPECT_TRUE(out.finish());
    }
    std::rewind(file.get());
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) text.append(block, got);
    return text;
}

TEST(image_array_of_levels, is_the_text_of_the_packed_layout)
{
    for (const std::uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 1001u}) {
        for (const bool invert : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + (invert ? " inverted" : " as is"));
            const std::uint32_t height = width == 1001 ? 700 : 3;
            std::vector<std::uint16_t> levels(std::size_t{width} * height);
            for (std::size_t i = 0; i < levels.size(); ++i)
                levels[i] = static_cast<std::uint16_t>((i * 7 + i / 5) % 4);
            const std::vector<std::uint8_t> packed = packed_layout(levels, width, height, invert);
            const auto h = static_cast<std::uint16_t>(height);
            const auto w = static_cast<std::uint16_t>(width);
            EXPECT_EQ(
                text_of([&](text_writer& out) { put_image_array_of_levels(out, levels, h, w, invert); }),
                text_of([&](text_writer& out) { put_image_array_lines(out, packed, h, w, height); }));
        }
    }
}

TEST(image_array_of_levels, stops_before_rows_that_will_never_be_done)
{
    // 700 rows of 1001 pixels: about 340 lines of text to a block.
    constexpr std::uint16_t width = 1001, height = 700;
    const std::vector<std::uint16_t> levels(std::size_t{width} * height, 2);
    const std::string whole =
        text_of([&](text_writer& out) { put_image_array_of_levels(out, levels, height, width, true); });
    for (const std::uint32_t rows_had : {0u, 400u, 699u}) {
        SCOPED_TRACE(rows_had);
        bool complete = true;
        const std::string text = text_of([&](text_writer& out) {
            complete = put_image_array_of_levels(out, levels, height, width, true,
                                                 [&](std::uint32_t end) { return end <= rows_had; });
        });
        EXPECT_FALSE(complete);
        EXPECT_LT(text.size(), whole.size());
        EXPECT_EQ(whole.substr(0, text.size()), text) << "the text up to the missing rows";
    }
}

}  // namespace

// --- dithered rows told as they are done ---------------------------------------------

namespace {

TEST(dither_levels, tells_only_rows_that_hold_their_final_levels)
{
    constexpr std::uint32_t width = 1000, height = 700;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson, dither_mode::bayer}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::vector<std::uint16_t> expected = levels_on_one_thread(luminance, width, height, 4, mode);
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE(threads);
            std::vector<std::uint16_t> cells = luminance;
            std::mutex lock;
            std::uint32_t told = 0;
            bool rows_were_final = true;
            dither_levels_on_threads(cells, width, height, 4, mode, threads, [&](std::uint32_t rows) {
                const std::lock_guard<std::mutex> hold(lock);
                told = std::max(told, rows);
                // No thread writes these rows any more, so they may be read here.
                const std::size_t final_cells = std::size_t{told} * width;
                rows_were_final =
                    rows_were_final && std::equal(cells.data(), cells.data() + final_cells, expected.data());
            });
            EXPECT_TRUE(rows_were_final);
            EXPECT_EQ(told, height);
            EXPECT_EQ(cells, expected);
        }
    }
}

// --- rows filled as the dithering comes to them ------------------------------------

// The cells filled from `luminance` by dither_levels_on_threads' fill, with
// how often each row was filled.
struct filled_run {
    bool complete = false;
    std::vector<std::uint16_t> cells;
    std::vector<unsigned> fills_of_row;
    std::uint32_t told = 0;
};

// Fills rows from `luminance`, failing from the band holding `failing_row` on.
filled_run dither_as_filled(const std::vector<std::uint16_t>& luminance, std::uint32_t width,
                            std::uint32_t height, dither_mode mode, unsigned threads,
                            std::uint32_t failing_row = UINT32_MAX)
{
    filled_run run;
    // Garbage where nothing was filled, so that reading it shows.
    run.cells.assign(luminance.size(), 0xABCD);
    run.fills_of_row.assign(height, 0);
    std::mutex lock;
    run.complete = dither_levels_on_threads(
        run.cells, width, height, 4, mode, threads,
        [&](std::uint32_t rows) {
            const std::lock_guard<std::mutex> hold(lock);
            run.told = std::max(run.told, rows);
        },
        [&](std::uint32_t first, std::uint32_t count, std::vector<std::uint8_t>& scratch) {
            scratch.resize(1);  // each thread's own: no other thread touches it
            if (failing_row >= first && failing_row < first + count) return false;
            {
                const std::lock_guard<std::mutex> hold(lock);
                for (std::uint32_t row = first; row < first + count; ++row) ++run.fills_of_row[row];
            }
            std::copy_n(luminance.data() + std::size_t{first} * width, std::size_t{count} * width,
                        run.cells.data() + std::size_t{first} * width);
            return true;
        });
    return run;
}

TEST(dither_levels_on_threads, filling_each_row_before_it_is_needed_gives_the_same_levels)
{
    constexpr std::uint32_t width = 1000, height = 701;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const auto& [name, mode] : dither_mode_names) {
        SCOPED_TRACE(name);
        const std::vector<std::uint16_t> expected = levels_on_one_thread(luminance, width, height, 4, mode);
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE(threads);
            const filled_run run = dither_as_filled(luminance, width, height, mode, threads);
            EXPECT_TRUE(run.complete);
            EXPECT_EQ(run.told, height);
            EXPECT_EQ(run.cells, expected);
            EXPECT_EQ(std::count(run.fills_of_row.begin(), run.fills_of_row.end(), 1u), height)
                << "each row once";
        }
    }
}

TEST(dither_levels_on_threads, stops_at_rows_that_cannot_be_filled)
{
    constexpr std::uint32_t width = 1000, height = 700;
    const std::vector<std::uint16_t> luminance = noise_and_ramps(width, height);
    for (const dither_mode mode : {dither_mode::floyd_steinberg, dither_mode::atkinson, dither_mode::bayer}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::vector<std::uint16_t> expected = levels_on_one_thread(luminance, width, height, 4, mode);
        for (const std::uint32_t failing_row : {0u, 300u, 699u}) {
            for (const unsigned threads : {1u, 3u, 8u}) {
                SCOPED_TRACE(std::to_string(failing_row) + ", " + std::to_string(threads) + " threads");
                const filled_run run = dither_as_filled(luminance, width, height, mode, threads, failing_row);
                EXPECT_FALSE(run.complete);
                // Only rows above the failed ones may be told, and those hold
                // their final levels.
                EXPECT_LE(run.told, failing_row);
                EXPECT_TRUE(std::equal(run.cells.data(), run.cells.data() + std::size_t{run.told} * width,
                                       expected.data()));
            }
        }
    }
}

TEST(dither_levels_on_threads, fills_nothing_of_a_picture_without_pixels)
{
    for (const auto& [width, height] : {std::pair{0u, 70u}, std::pair{70u, 0u}}) {
        const filled_run run = dither_as_filled({}, width, height, dither_mode::floyd_steinberg, 3, 0);
        EXPECT_TRUE(run.complete) << width << " x " << height;
        EXPECT_EQ(run.told, height);
    }
}

}  // namespace
