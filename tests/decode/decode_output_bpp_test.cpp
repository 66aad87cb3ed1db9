// Reading back what s1dpack wrote at 1, 2 and 4 bits a pixel: a picture of
// every layout, stride and output kind, and fonts of every pixel mode, give
// exactly the preview of the run that wrote them.

#include "decode/decode_output.h"
#include "font/font_array.h"
#include "font/font_c_source.h"
#include "font/font_cells.h"
#include "font/user_font_writer.h"
#include "image/convert_job.h"
#include "image/formats/picture_reader.h"
#include "image/layout/png_writer.h"
#include "tests/bmp_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The files a job wrote, by path.
std::map<std::string, std::string> run_job(const level_steps& levels, data_format format)
{
    convert_job job;
    job.input.path = "p.bmp";
    job.codecs = {[](std::vector<std::uint8_t>&& file, std::uint8_t background) {
                      return decode_picture(std::move(file), background);
                  },
                  png_of};
    job.levels = levels;
    job.data = {format, "out", "out.h", "pic", "p.bmp"};
    job.preview = preview_output{"out.png", 2};
    std::map<std::string, std::string> files;
    const job_report report = run_convert_job(job, [&](const std::vector<output_job>& outputs) {
        for (const output_job& file : outputs) files[file.path] = bytes_written_by(file.write);
        return std::optional<output_failure>{};
    });
    EXPECT_TRUE(report.written());
    return files;
}

std::string preview_png(const decoded_levels& picture)
{
    const std::vector<std::uint8_t> png = png_of(preview_of_levels(picture, 2));
    return {png.begin(), png.end()};
}

class decode_bpp : public in_scratch_dir {};

TEST_F(decode_bpp, reads_back_the_preview_of_every_pixel_mode_layout_stride_and_kind)
{
    struct mode {
        unsigned bits, levels;
    } const modes[] = {{1, 2}, {2, 3}, {2, 4}, {4, 16}};
    for (const std::uint32_t width : {1u, 3u, 7u, 9u, 13u}) {
        // Every shade across the rows, dithered into all the levels.
        write_file("p.bmp", make_bmp(width, 5, [width](std::uint32_t x, std::uint32_t y) {
                       const auto v = static_cast<std::uint8_t>((x * 255 / width + y * 53) % 256);
                       return rgb{v, static_cast<std::uint8_t>(255 - v), v};
                   }));
        for (const mode& m : modes) {
            for (const bool planes : {false, true}) {
                for (const bool invert : {true, false}) {
                    for (const std::uint32_t stride : {0u, 11u}) {
                        for (const data_format format :
                             {data_format::array_text, data_format::c_source, data_format::bin}) {
                            SCOPED_TRACE("width " + std::to_string(width) + ", " + std::to_string(m.bits) +
                                         " bits, " + std::to_string(m.levels) + " levels" +
                                         (planes ? ", planes" : "") + (invert ? ", inverted" : "") +
                                         ", stride " + std::to_string(stride) + ", format " +
                                         std::to_string(static_cast<int>(format)));
                            const level_steps levels{
                                m.levels, dither_mode::floyd_steinberg, {m.bits, planes, invert, stride}};
                            std::map<std::string, std::string> files = run_job(levels, format);
                            const panel_format layout{m.bits, planes, invert, stride};
                            decoded_levels read;
                            if (format == data_format::array_text) {
                                read = read_image_text(reader_of(files["out"]), layout);
                            } else if (format == data_format::bin) {
                                read = read_bin(reader_of(files["out"]), width, 5, layout);
                            } else {
                                // The C pair says its pixel mode and stride itself.
                                read = read_c_source(reader_of(files["out"]), reader_of(files["out.h"]),
                                                     {2, planes, invert, 0});
                                EXPECT_EQ(read.level_count, m.levels);
                            }
                            ASSERT_EQ(read.error, decode_error::none) << read.line;
                            EXPECT_EQ(preview_png(read), files["out.png"]);
                        }
                    }
                }
            }
        }
    }
}

TEST(decode_bpp_bytes, refuses_a_stride_below_the_row_and_a_bin_of_another_size)
{
    // Nine pixels: 2 bytes at 1 bit, 5 at 4.
    const std::string two_rows_of_two(4, '\0');
    EXPECT_EQ(read_bin(reader_of(two_rows_of_two), 9, 2, {1, false, true, 0}).error, decode_error::none);
    EXPECT_EQ(read_bin(reader_of(two_rows_of_two), 9, 2, {4, false, true, 0}).error,
              decode_error::wrong_size);
    EXPECT_EQ(read_bin(reader_of(two_rows_of_two), 9, 2, {4, false, true, 2}).error,
              decode_error::wrong_size);
    // A stride of 2 at 1 bit is the row itself.
    EXPECT_EQ(read_bin(reader_of(two_rows_of_two), 9, 2, {1, false, true, 2}).error, decode_error::none);
}

TEST(decode_bpp_bytes, shows_sixteen_levels_in_their_shades)
{
    // 0x0F 0x7F inverted: levels 15, 0, 8, 0 (the last pixel the row's fill);
    // shades 255, 0, 136.
    const std::string bin("\x0F\x7F", 2);
    const decoded_levels read = read_bin(reader_of(bin), 3, 1, {4, false, true, 0});
    ASSERT_EQ(read.error, decode_error::none);
    EXPECT_EQ(preview_of_levels(read, 1).gray, (std::vector<std::uint8_t>{255, 0, 136}));
    // At 1 bit: 0b01100000 inverted is bright, dark, dark: 255, 0, 0.
    const decoded_levels one = read_bin(reader_of(std::string("\x60", 1)), 3, 1, {1, false, true, 0});
    ASSERT_EQ(one.error, decode_error::none);
    EXPECT_EQ(preview_of_levels(one, 1).gray, (std::vector<std::uint8_t>{255, 0, 0}));
}

// The built-in font's array text and C pair at each pixel mode draw the same
// sheet as at 2 bits, and a font in cells at 4 bits its sixteen levels.
TEST(decode_bpp_fonts, draws_the_built_in_font_of_every_pixel_mode_as_its_two_bit_sheet)
{
    std::vector<std::string> sheets;
    for (const unsigned bits : {1u, 2u, 4u}) {
        SCOPED_TRACE(bits);
        const std::vector<std::uint8_t> glyphs = builtin_glyph_bytes(bits);
        const std::string array =
            text_written_by([&](text_writer& out) { put_font_array_bytes(out, glyphs, 48 * bits); });
        const decoded_levels from_text = read_font_text(reader_of(array), {16, 24, bits});
        ASSERT_EQ(from_text.error, decode_error::none);
        const std::string header = text_written_by(
            [&](text_writer& out) { put_font_c_header_bytes(out, "f", glyphs, bits, compression::none); });
        const std::string source = text_written_by([&](text_writer& out) {
            put_font_c_source_bytes(out, "f", "f.h", glyphs, bits, compression::none);
        });
        const decoded_levels from_c = read_c_source(reader_of(source), reader_of(header), {});
        ASSERT_EQ(from_c.error, decode_error::none);
        EXPECT_EQ(preview_png(from_c), preview_png(from_text));
        sheets.push_back(preview_png(from_text));
    }
    EXPECT_EQ(sheets[0], sheets[1]);
    EXPECT_EQ(sheets[2], sheets[1]);
}

TEST(decode_bpp_fonts, draws_a_four_bit_font_in_cells_in_its_shades)
{
    // One glyph of 2 x 1 pixels, levels 15 (ink) and 7; its cell 2 x 1.
    font_bitmaps font;
    font.box = {2, 1, 0, 0};
    glyph_bitmap glyph;
    glyph.code_point = 'A';
    glyph.present = true;
    glyph.width = 2;
    glyph.height = 1;
    glyph.advance = 2;
    glyph.levels = {15, 7};
    font.glyphs.push_back(glyph);
    cell_options options;
    options.bits_per_pixel = 4;
    const font_cells cells = place_in_cells(font, options);
    ASSERT_EQ(cells.error, cell_error::none);
    // A strip row of four bytes: 0xF7, then the strip's six blank columns.
    EXPECT_EQ(cells.bytes, (std::vector<std::uint8_t>{0xF7, 0x00, 0x00, 0x00}));
    std::string header, source;
    {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> h(std::tmpfile(), std::fclose);
        text_writer out(h.get());
        put_cells_c_header(out, cells, "f");
        ASSERT_TRUE(out.finish());
        std::rewind(h.get());
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, h.get())) > 0;)
            header.append(block, got);
    }
    {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> c(std::tmpfile(), std::fclose);
        text_writer out(c.get());
        put_cells_c_source(out, cells, "f", "f.h");
        ASSERT_TRUE(out.finish());
        std::rewind(c.get());
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, c.get())) > 0;)
            source.append(block, got);
    }
    EXPECT_NE(header.find("#define F_BPP 4\n"), std::string::npos);
    const decoded_levels sheet = read_c_source(reader_of(source), reader_of(header), {});
    ASSERT_EQ(sheet.error, decode_error::none);
    // The sheet's first row begins with the glyph: ink 0, level 7 as
    // 17 x (15 - 7) = 136.
    const gray_picture shown = preview_of_levels(sheet, 1);
    EXPECT_EQ(shown.gray[0], 0);
    EXPECT_EQ(shown.gray[1], 136);
    // The gap after the cell in its light gray.
    EXPECT_EQ(shown.gray[2], 170);
}

}  // namespace
