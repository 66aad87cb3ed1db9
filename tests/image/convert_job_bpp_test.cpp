// Every pixel mode of the panel, 1, 2 and 4 bits, through one job per output
// kind: the bytes of a 10 x 2 picture, worked out by hand below, in every
// layout, inverted and not, with and without a stride.

#include "image/convert_job.h"

#include "image/formats/load_bmp.h"
#include "image/formats/picture_reader.h"
#include "image/layout/png_writer.h"
#include "tests/bmp_builder.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// The picture: row 0 the grays 0, 17, ..., 153; row 1 170, 187, 204, 221,
// 238, 255, 0, 255, 136, 255. Its levels, made without dithering:
//   1 bit  (-l 2: only 255 is bright)  0000000000 / 0000030303
//   2 bits (-l 4: Y / 64)              0000111122 / 2233330323
//   4 bits (Y / 16)                    0123456789 / 10 11 12 13 14 15 0 15 8 15
constexpr std::uint8_t kGrays[2][10] = {{0, 17, 34, 51, 68, 85, 102, 119, 136, 153},
                                        {170, 187, 204, 221, 238, 255, 0, 255, 136, 255}};

std::string ten_by_two_bmp()
{
    return make_bmp(10, 2, [](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t v = kGrays[y][x];
        return rgb{v, v, v};
    });
}

// One layout of one pixel mode: the rows of bytes, a row a line (planes:
// the highest bit's plane first), without stride.
struct worked_layout {
    bool planes;
    bool invert;
    std::vector<bytes> lines;
};

struct worked_mode {
    unsigned bits;
    unsigned levels;
    std::uint32_t stride;  // wider than every layout's row
    std::vector<worked_layout> layouts;
    std::vector<std::uint8_t> preview;  // row 0, then row 1
    std::string picture;                // the C comment's drawing, its lines in the comment
};

// Packed, the values are filled after the last pixel with the brightest
// level's code (all ones before inverting); the 2-bit planes with 0 bits,
// the 4-bit planes with the brightest level's bit.
const std::vector<worked_mode>& worked_modes()
{
    static const std::vector<worked_mode> modes = {
        {1,
         2,
         4,
         {
             {false, false, {{0x00, 0x3F}, {0x05, 0x7F}}},
             {false, true, {{0xFF, 0xC0}, {0xFA, 0x80}}},
             // One plane: the packed rows.
             {true, false, {{0x00, 0x3F}, {0x05, 0x7F}}},
             {true, true, {{0xFF, 0xC0}, {0xFA, 0x80}}},
         },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255},
         "|##########\n * |##### # # \n"},
        {2,
         4,
         4,
         {
             {false, false, {{0x00, 0x55, 0xAF}, {0xAF, 0xF3, 0xBF}}},
             {false, true, {{0xFF, 0xAA, 0x50}, {0x50, 0x0C, 0x40}}},
             // Plane 1 (high bits) 0000000011 / 1111110111, plane 0
             // 0000111100 / 0011110101.
             {true, false, {{0x00, 0xC0}, {0xFD, 0xC0}, {0x0F, 0x00}, {0x3D, 0x40}}},
             {true, true, {{0xFF, 0x00}, {0x02, 0x00}, {0xF0, 0xC0}, {0xC2, 0x80}}},
         },
         {0, 0, 0, 0, 85, 85, 85, 85, 170, 170, 170, 170, 255, 255, 255, 255, 0, 255, 170, 255},
         "|####++++..\n * |..    # . \n"},
        {4,
         16,
         6,
         {
             {false, false, {{0x01, 0x23, 0x45, 0x67, 0x89}, {0xAB, 0xCD, 0xEF, 0x0F, 0x8F}}},
             {false, true, {{0xFE, 0xDC, 0xBA, 0x98, 0x76}, {0x54, 0x32, 0x10, 0xF0, 0x70}}},
             // Bit 3: 0000000011 / 1111110111; bit 2: 0000111100 /
             // 0011110101; bit 1: 0011001100 / 1100110101; bit 0:
             // 0101010101 / 0101010101.
             {true,
              false,
              {{0x00, 0xFF},
               {0xFD, 0xFF},
               {0x0F, 0x3F},
               {0x3D, 0x7F},
               {0x33, 0x3F},
               {0xCD, 0x7F},
               {0x55, 0x7F},
               {0x55, 0x7F}}},
             {true,
              true,
              {{0xFF, 0x00},
               {0x02, 0x00},
               {0xF0, 0xC0},
               {0xC2, 0x80},
               {0xCC, 0xC0},
               {0x32, 0x80},
               {0xAA, 0x80},
               {0xAA, 0x80}}},
         },
         {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255, 0, 255, 136, 255},
         "|@#%Oxo*+=~\n * |-;:,. @ = \n"},
    };
    return modes;
}

// The lines padded to `stride` bytes with the brightest level's code:
// 0x00 inverted, 0xFF not.
std::vector<bytes> padded(std::vector<bytes> lines, std::uint32_t stride, bool invert)
{
    for (bytes& line : lines) line.resize(stride, invert ? 0x00 : 0xFF);
    return lines;
}

// The menu's array text of lines: printf's "%#x, " for each byte.
std::string array_body(const std::vector<bytes>& lines)
{
    std::string text;
    for (const bytes& line : lines) {
        text += "  ";
        for (const std::uint8_t b : line) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%#x, ", b);
            text += hex;
        }
        text += "\n";
    }
    return text;
}

// A C initialiser's lines: "  0x0f, 0x3c,".
std::string c_body(const std::vector<bytes>& lines)
{
    std::string text;
    for (const bytes& line : lines) {
        text += " ";
        for (const std::uint8_t b : line) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02x,", b);
            text += hex;
        }
        text += "\n";
    }
    return text;
}

std::string joined(const std::vector<bytes>& lines)
{
    std::string all;
    for (const bytes& line : lines) all.append(line.begin(), line.end());
    return all;
}

// The files a job wrote, by path.
std::map<std::string, std::string> run_job(const level_steps& levels, data_format format, bool preview,
                                           const bmp_rows* streamed = nullptr)
{
    convert_job job;
    job.input.path = "p.bmp";
    job.input.plain_bmp = streamed;
    job.codecs = {[](std::vector<std::uint8_t>&& file, std::uint8_t background) {
                      return decode_picture(std::move(file), background);
                  },
                  png_of};
    job.levels = levels;
    job.data = {format, "out", "out.h", "pic", "p.bmp"};
    if (preview) job.preview = preview_output{"out.png", 1};
    std::map<std::string, std::string> files;
    const job_report report = run_convert_job(job, [&](const std::vector<output_job>& outputs) {
        for (const output_job& file : outputs) files[file.path] = bytes_written_by(file.write);
        return std::optional<output_failure>{};
    });
    EXPECT_TRUE(report.written());
    return files;
}

class convert_job_bpp : public in_scratch_dir {};

TEST_F(convert_job_bpp, writes_every_layout_of_every_pixel_mode_as_worked_out_by_hand)
{
    write_file("p.bmp", ten_by_two_bmp());
    for (const worked_mode& mode : worked_modes()) {
        for (const worked_layout& layout : mode.layouts) {
            for (const std::uint32_t stride : {std::uint32_t{0}, mode.stride}) {
                SCOPED_TRACE(std::to_string(mode.bits) + " bits, " + (layout.planes ? "planes" : "packed") +
                             (layout.invert ? ", inverted" : "") + ", stride " + std::to_string(stride));
                const level_steps levels{
                    mode.levels, dither_mode::none, {mode.bits, layout.planes, layout.invert, stride}};
                const std::vector<bytes> lines =
                    stride == 0 ? layout.lines : padded(layout.lines, stride, layout.invert);

                EXPECT_EQ(run_job(levels, data_format::bin, false)["out"], joined(lines));

                const std::string text = run_job(levels, data_format::array_text, false)["out"];
                // The same text streamed from the file, row by row.
                std::FILE* file = std::fopen("p.bmp", "rb");
                ASSERT_NE(file, nullptr);
                const bmp_rows rows = open_bmp_rows(file, std::filesystem::file_size("p.bmp"));
                EXPECT_EQ(run_job(levels, data_format::array_text, false, &rows)["out"], text);
                std::fclose(file);
                EXPECT_NE(text.find("  2, /* height BMP file */\n  10, /* width BMP file */\n"),
                          std::string::npos);
                EXPECT_NE(text.find("/* eigentliche Image-Daten */\n\n" + array_body(lines) + "  };"),
                          std::string::npos)
                    << text;

                std::map<std::string, std::string> c = run_job(levels, data_format::c_source, false);
                EXPECT_NE(c["out"].find(" S1DPACK_STORAGE = {\n" + c_body({lines[0], lines[1]})),
                          std::string::npos)
                    << c["out"];
                EXPECT_NE(c["out"].find(mode.picture), std::string::npos);
                const std::string row_macro = layout.planes ? "PIC_PLANE_BYTES " : "PIC_ROW_BYTES ";
                EXPECT_NE(c["out.h"].find("#define " + row_macro + std::to_string(lines[0].size()) + "\n"),
                          std::string::npos);
                EXPECT_NE(c["out.h"].find("#define PIC_LEVELS " + std::to_string(mode.levels) + "\n"),
                          std::string::npos);
                // The 2-bit header is the one it always was, without a BPP.
                EXPECT_EQ(c["out.h"].find("#define PIC_BPP " + std::to_string(mode.bits) + "\n") ==
                              std::string::npos,
                          mode.bits == 2)
                    << c["out.h"];
                if (layout.planes) {
                    for (unsigned plane = mode.bits; plane-- > 0;) {
                        const std::size_t first = (mode.bits - 1 - plane) * 2;
                        EXPECT_NE(c["out"].find("pic_plane" + std::to_string(plane) +
                                                "[PIC_HEIGHT * PIC_PLANE_BYTES] S1DPACK_STORAGE = {\n" +
                                                c_body({lines[first], lines[first + 1]})),
                                  std::string::npos)
                            << plane;
                    }
                }
            }
        }
        // The preview shows the levels' shades, whatever the layout.
        const std::string png = run_job({mode.levels, dither_mode::none, {mode.bits, false, true, 0}},
                                        data_format::bin, true)["out.png"];
        const decoded_picture shown = decode_picture(std::vector<std::uint8_t>(png.begin(), png.end()), 255);
        ASSERT_EQ(shown.error, picture_error::none);
        // A gray PNG reads back as R = G = B.
        std::vector<std::uint8_t> gray;
        for (std::size_t i = 0; i < shown.picture.rgb.size(); i += 3) gray.push_back(shown.picture.rgb[i]);
        EXPECT_EQ(gray, mode.preview) << mode.bits;
    }
}

TEST_F(convert_job_bpp, refuses_a_stride_that_does_not_hold_the_row)
{
    write_file("p.bmp", ten_by_two_bmp());
    // Ten pixels: 2 bytes at 1 bit, 3 at 2, 5 at 4; a plane row 2.
    struct {
        unsigned bits, levels;
        bool planes;
        std::uint32_t stride;
        std::uint32_t row_bytes;
    } const cases[] = {{1, 2, false, 1, 2}, {2, 4, false, 2, 3}, {4, 16, false, 4, 5}, {4, 16, true, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        convert_job job;
        job.input.path = "p.bmp";
        job.codecs.decode = [](std::vector<std::uint8_t>&& file, std::uint8_t background) {
            return decode_picture(std::move(file), background);
        };
        job.levels = {c.levels, dither_mode::none, {c.bits, c.planes, true, c.stride}};
        job.data = {data_format::bin, "out", {}, {}, {}};
        const job_report report = run_convert_job(
            job, [](const std::vector<output_job>&) { return std::optional<output_failure>{}; });
        EXPECT_EQ(report.fault, input_fault::stride_too_small);
        EXPECT_EQ(report.row_bytes, c.row_bytes);
        // Exactly the row's bytes is no padding at all.
        job.levels.format.stride = c.row_bytes;
        EXPECT_TRUE(run_convert_job(job, [](const std::vector<output_job>&) {
                        return std::optional<output_failure>{};
                    }).written());
    }
}

// A stride places rows in the display memory, so what it adds is bounded
// by that memory's 64 KiB: (stride - a row's bytes) x lines <= 65536.
TEST_F(convert_job_bpp, refuses_a_stride_that_pads_a_picture_by_more_than_64_kib)
{
    struct {
        const char* name;
        std::uint32_t width, height;
        unsigned bits, levels;
        bool planes;
        data_format format;
        std::uint32_t stride;
        std::uint64_t padding;  // 0: taken
    } const cases[] = {
        // 1 pixel at 2 bits is 1 byte a row: (32769 - 1) x 2 = 65536.
        {"2 bits, exactly 64 KiB", 1, 2, 2, 4, false, data_format::bin, 32769, 0},
        {"2 bits, 2 bytes more", 1, 2, 2, 4, false, data_format::bin, 32770, 65538},
        // The menu's array text is written row by row as the BMP is read.
        {"array text, read row by row", 1, 2, 2, 4, false, data_format::array_text, 32770, 65538},
        // 8 pixels at 4 bits in planes: 4 plane rows of 1 byte, each padded;
        // (16385 - 1) x 4 = 65536, (16386 - 1) x 4 = 65540.
        {"4 planes, exactly 64 KiB", 8, 1, 4, 16, true, data_format::bin, 16385, 0},
        {"4 planes, 4 bytes more", 8, 1, 4, 16, true, data_format::bin, 16386, 65540},
        // 10 pixels at 1 bit are 2 bytes: (65535 - 2) x 3 = 196599.
        {"1 bit, the widest stride", 10, 3, 1, 2, false, data_format::c_source, 65535, 196599},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("p.bmp", make_bmp(c.width, c.height, [](std::uint32_t, std::uint32_t) { return rgb{}; }));
        convert_job job;
        job.input.path = "p.bmp";
        job.codecs.decode = [](std::vector<std::uint8_t>&& file, std::uint8_t background) {
            return decode_picture(std::move(file), background);
        };
        // Opened as the plain BMP it is, as s1dpack opens it.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen("p.bmp", "rb"), std::fclose);
        const bmp_rows rows = open_bmp_rows(file.get(), std::filesystem::file_size("p.bmp"));
        job.input.plain_bmp = &rows;
        job.levels = {c.levels, dither_mode::none, {c.bits, c.planes, true, c.stride}};
        job.data = {c.format, "out", "out.h", "out", {}};
        bool written = false;
        const job_report report = run_convert_job(job, [&](const std::vector<output_job>&) {
            written = true;
            return std::optional<output_failure>{};
        });
        EXPECT_EQ(report.fault, c.padding == 0 ? input_fault::none : input_fault::stride_padding_too_large);
        EXPECT_EQ(report.padding, c.padding);
        EXPECT_EQ(written, c.padding == 0);
    }
}

}  // namespace

namespace {

// Error diffusion at sixteen levels runs on integers only, so every build
// gives these bytes, taken from the Linux build; the 32-bit Windows build
// under Wine runs this test too. A 16 x 4 gradient, 4 bits a pixel, inverted.
TEST_F(convert_job_bpp, dithers_sixteen_levels_to_the_same_bytes_everywhere)
{
    write_file("g.bmp", make_bmp(16, 4, [](std::uint32_t x, std::uint32_t y) {
                   const auto v = static_cast<std::uint8_t>(x * 16 + y * 5);
                   return rgb{v, static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(255 - v)};
               }));
    struct {
        dither_mode dither;
        std::string bytes;
    } const cases[] = {
        {dither_mode::floyd_steinberg, "ddcccbbaa9988876ddccbbaaa9988777ddccbbaa99888776dcccbbaa99987776"},
        {dither_mode::atkinson, "ddcccbbaa9988877ddccbbaaa9988776ddccbbaa99988776dcccbbaa99887776"},
        {dither_mode::bayer, "ddccbbaa99897877dddccbbaa9988776ddccbbaa99887766dccbcbbaa9988776"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dither));
        convert_job job;
        job.input.path = "g.bmp";
        job.codecs.decode = [](std::vector<std::uint8_t>&& file, std::uint8_t background) {
            return decode_picture(std::move(file), background);
        };
        job.levels = {16, c.dither, {4, false, true, 0}};
        job.data = {data_format::bin, "out", {}, {}, {}};
        std::string written;
        const job_report report = run_convert_job(job, [&](const std::vector<output_job>& files) {
            written = bytes_written_by(files.at(0).write);
            return std::optional<output_failure>{};
        });
        ASSERT_TRUE(report.written());
        std::string hex;
        for (const char b : written) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(b));
            hex += two;
        }
        EXPECT_EQ(hex, c.bytes);
    }
}

}  // namespace
