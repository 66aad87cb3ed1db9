#include "image/layout/write_image_array.h"
#include "image/layout/layouts.h"
#include "tests/image/image_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- the image array file ---------------------------------------------------------------

using image_file = in_scratch_dir;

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

// --- the array text packed as it is made -----------------------------------------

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
                text_written_by(
                    [&](text_writer& out) { put_image_array_of_levels(out, levels, h, w, invert); }),
                text_written_by([&](text_writer& out) { put_image_array_lines(out, packed, h, w, height); }));
        }
    }
}

TEST(image_array_of_levels, stops_before_rows_that_will_never_be_done)
{
    // 700 rows of 1001 pixels: about 340 lines of text to a block.
    constexpr std::uint16_t width = 1001, height = 700;
    const std::vector<std::uint16_t> levels(std::size_t{width} * height, 2);
    const std::string whole = text_written_by(
        [&](text_writer& out) { put_image_array_of_levels(out, levels, height, width, true); });
    for (const std::uint32_t rows_had : {0u, 400u, 699u}) {
        SCOPED_TRACE(rows_had);
        bool complete = true;
        const std::string text = text_written_by([&](text_writer& out) {
            complete = put_image_array_of_levels(out, levels, height, width, true,
                                                 [&](std::uint32_t end) { return end <= rows_had; });
        });
        EXPECT_FALSE(complete);
        EXPECT_LT(text.size(), whole.size());
        EXPECT_EQ(whole.substr(0, text.size()), text) << "the text up to the missing rows";
    }
}
}  // namespace
