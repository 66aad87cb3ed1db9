/*
 * Checks the reading of 24-bit BMP pictures along three paths: from bytes in memory, from a file,
 * and by rows read while the text of an array is being written. The fixtures build a file from a
 * few header fields, so a case changes just the fields it is about or cuts the file short. Where
 * possible the paths check each other: the file path against memory, the streamed text against the
 * text of the loaded picture. Other tests hand over an open file together with a separate size,
 * and so imitate a file that grew or shrank in between.
 */
#include "image/formats/load_bmp.h"
#include "c_text/c_source_text.h"
#include "image/layout/write_image_array.h"
#include "image/steps/quantise_levels.h"
#include "tests/image/image_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

// --- loading ----------------------------------------------------------------------

bmp_picture load(const bmp_fields& fields)
{
    const std::string file = make_bmp(fields);
    return load_bmp(bytes_of(file));
}

using load_bmp_file_test = in_scratch_dir;

// The picture as loaded from memory and as read from a file.
std::vector<bmp_picture> load_both_ways(const bmp_fields& fields)
{
    const std::string file = make_bmp(fields);
    write_file("picture.bmp", file);
    // Index 0 is the picture from memory and index 1 the one from the file; the test that compares
    // the two relies on this order.
    std::vector<bmp_picture> loaded;
    loaded.push_back(load_bmp(bytes_of(file)));
    loaded.push_back(load_bmp_file("picture.bmp"));
    return loaded;
}

TEST_F(load_bmp_file_test, reads_rows_of_every_padding_in_both_orders)
{
    // A row of 3 * width bytes is filled up to a multiple of 4: width 1 has 3 bytes and 1 of fill,
    // width 2 has 6 and 2, width 3 has 9 and 3, width 4 has 12 and none. Widths up to 9 go through
    // that cycle twice and begin it again.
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
            // The gray level rises by 1 along a row and by 7 from one row to the next, modulo 256:
            // row 1 starts at 7, row 37 at 259 - 256 = 3. Rows joined wrongly at the edge of a
            // block, or put in the wrong order, therefore change the cells.
            const int v = (7 * r + c) % 256;
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {
                static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)};
            // Three equal channels do not give back their own level in every case: for the levels
            // in one_lower the cell is v - 1.
            expected.push_back(static_cast<std::uint16_t>(v - static_cast<int>(one_lower.count(v))));
        }
    }
    // Both orders must give the same cells, since top_down changes how the rows lie in the file
    // and not the picture.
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
    // The cases are judged by agreement and not by a fixed result, so even pixels that overlap the
    // header can be compared. The pixels end at 54 + 3 * 20 + 18 = 132: a cut to 132 drops only
    // the last fill, a cut to 131 loses a pixel byte.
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
    // On Linux fopen opens a directory for reading without an error, so a successful open does not
    // yet show that there is a file to read.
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
    // The array starts with the top row, which a bottom-up file stores last, hence the black cells
    // come first.
    EXPECT_EQ(cells_of(picture.pixel_array), (std::vector<std::uint16_t>{0, 0, 255, 255}));
    // Two white pixels of 3 bytes follow the 54 header bytes. This confirms that the fixture did
    // put the white row first, without which the check above would say nothing about the order.
    EXPECT_EQ(file.substr(54, 6), std::string(6, '\xFF'));
}

TEST(load_bmp, accepts_empty_pictures)
{
    struct {
        // No rows are given, so these sizes exist only in the header. One side of 0 is enough to
        // make the picture empty, also with a negative height.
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
    // Rows of 9 pixel bytes take 12 with their fill, so this file ends at 54 + 12 + 9 = 75 instead
    // of 78.
    const bmp_picture picture = load({.rows = numbered_rows(3, 2), .last_row_fill = false});
    EXPECT_EQ(picture.error, bmp_error::none);
    EXPECT_EQ(cells_of(picture.pixel_array), numbered_cells(3, 2));
}

TEST(load_bmp, refuses_malformed_and_unsupported_headers)
{
    const auto picture = numbered_rows(3, 2);  // 54 header + 2 x 12 bytes = 78
    // Where a file has two faults, the expected error fixes the order of the checks: the first 34
    // bytes must be there, then come compression, bit depth, the limits of the size, and last
    // whether the pixels fit in the file. A file cut to 40 bytes that announces width 65536 is
    // thus too_large and not damaged.
    struct {
        const char* comment;
        // Two rows need off_bits + 12 + 9 bytes: offset 60 needs 81 of the 78 there are. Offset
        // 0xFFFFFFF0 plus 21 would wrap to 5 in 32 bits and seem to fit. Height -2^31 has no
        // positive counterpart in 32 bits, so it cannot simply be negated.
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
    // The limit holds for the whole process, and the hard limit is lowered with it, so this must
    // run in a child process, which EXPECT_EXIT provides. Status 2 tells a limit that could not be
    // set from a wrong result, which gives 1.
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

// --- a picture file that changes while it is read --------------------------------

TEST_F(load_bmp_file_test, refuses_a_file_that_no_longer_has_the_size_it_had)
{
    // 54 header bytes and 4 rows of 20 (18 pixel bytes, 2 fill): 134 bytes,
    // the pixels the header announces end at 132.
    const auto picture = numbered_rows(6, 4);
    // With size 133 the pixels still fit, and only a byte found beyond that size gives the growth
    // away. With 120 they do not fit in the size taken, which counts as damaged although the file
    // by now holds them.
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
        // The file is closed at the end of each round, before the next one writes picture.bmp
        // anew.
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

// --- rows read from the file where they are needed --------------------------------

using bmp_rows_test = in_scratch_dir;

// The text of the menu's array file written by rows from the file.
struct streamed_text {
    // True only if the rows were all written and the file then ended at the size taken. The text
    // is filled in either case and may be incomplete when this is false.
    bool complete = false;
    std::string text;
};

// Opens the picture with the size the caller states, writes its array to out.txt and reads that
// back. The path must name a file that can be opened. A refused header is only recorded and does
// not stop the function, as ASSERT_EQ cannot be used where a value is returned.
streamed_text stream_from(const char* path, std::uint64_t size_taken, unsigned choice)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    const bmp_rows rows = open_bmp_rows(file.get(), size_taken);
    EXPECT_EQ(rows.layout.error, bmp_error::none);
    streamed_text result;
    {
        // The block closes out.txt before it is read back below; text still held in the stream's
        // buffer could be absent otherwise.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen("out.txt", "w"), std::fclose);
        text_writer writer(out.get());
        // The casts keep the values, as the sizes used here go up to 65535. The && asks
        // ends_at_size only after the rows were written, since a change at the end of the file can
        // be noticed only then.
        result.complete = put_image_array_of_rows(writer, static_cast<std::uint16_t>(rows.layout.height),
                                                  static_cast<std::uint16_t>(rows.layout.width), choice,
                                                  [&](std::uint32_t first, std::uint32_t count,
                                                      std::vector<std::uint8_t>& scratch) {
                                                      return read_luminance_rows(rows, first, count, scratch);
                                                  }) &&
                          ends_at_size(rows);
        // Checked whether or not the rows were complete, so that a failed write is not taken for a
        // failed read.
        EXPECT_TRUE(writer.finish());
    }
    result.text = file_bytes("out.txt");
    return result;
}

TEST_F(bmp_rows_test, give_the_text_the_loaded_picture_gives)
{
    // Widths 4 and 8 give rows without fill (12 and 24 bytes), width 5 gives 15 bytes and 1 of
    // fill, and 701 x 600 is the size used above for reading in several blocks.
    for (const int width : {4, 5, 8, 701}) {
        for (const bool top_down : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (top_down ? " top-down" : " bottom-up"));
            const int height = width == 701 ? 600 : 3;
            std::vector<std::vector<rgb>> rows = plain_rows(width, height, black);
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c) {
                    // The channels follow different formulas, so swapped channels or shifted rows
                    // change the luminance. The casts keep the values modulo 256: r = 2, c = 10
                    // gives 142 + 130 = 272, stored as 16.
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = {
                        static_cast<std::uint8_t>(r * 71 + c * 13), static_cast<std::uint8_t>(c * 37 + r * 5),
                        static_cast<std::uint8_t>(r * 50 + c)};
                }
            }
            // The file ends with its last pixel byte, so a reader that insists on the fill of the
            // last row would fail at widths 5 and 701.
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
    // A row without cells still leaves its line break and the indent of two blanks.
    for (int row = 0; row < 65535; ++row) expected += "\n  ";
    expected += "};\n";
    // out.txt is written in text mode, so on Windows its line ends are not the plain ones used
    // here.
    EXPECT_EQ(streamed.text, with_platform_eol(expected));
}

TEST_F(bmp_rows_test, fail_when_the_file_no_longer_has_the_size_it_had)
{
    // 54 header bytes and 4 rows of 20: 134 bytes.
    write_file("picture.bmp", make_bmp({.rows = numbered_rows(6, 4)}));
    // Both wrong sizes leave room for the pixels, which end at 132, so the file opens and its rows
    // can be read. The difference shows only at the end, after text has been written, so the text
    // counts only once the result is known.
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
