#include "image/convert_job.h"

#include "image/formats/picture_reader.h"
#include "image/layout/png_writer.h"
#include "tests/test_support.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The files a job wrote, by path, each written into a temporary file and
// read back.
struct collected_files {
    std::map<std::string, std::string> bytes;
    std::optional<output_failure> fail_with;

    write_files_fn writer()
    {
        return [this](const std::vector<output_job>& files) -> std::optional<output_failure> {
            if (fail_with) return fail_with;
            for (const output_job& file : files) {
                bool wrote = false;
                bytes[file.path] = bytes_written_by([&](std::FILE* out) {
                    wrote = file.write(out);
                    return true;
                });
                if (!wrote) return output_failure{file.path, "failed"};
            }
            return std::nullopt;
        };
    }
};

picture_codecs stb_codecs()
{
    return {[](std::vector<std::uint8_t>&& file, std::uint8_t background) {
                return decode_picture(std::move(file), background);
            },
            png_of};
}

TEST(way_through, streams_a_plain_bmp_file_to_one_array_text_and_holds_the_picture_otherwise)
{
    using way = convert_way;
    struct {
        const char* comment;
        data_format format;
        bool planes, preview;
        dither_mode dither;
        bool invert, negate, crop, plain_bmp_file;
        way expected;
    } const cases[] = {
        {"the menu's output of a plain BMP", data_format::array_text, false, false, dither_mode::none, true,
         false, false, true, way::stream_thresholds},
        {"dithered", data_format::array_text, false, false, dither_mode::atkinson, true, false, false, true,
         way::stream_dithered},
        {"not inverted", data_format::array_text, false, false, dither_mode::none, false, false, false, true,
         way::stream_dithered},
        {"negated: the read rows are changed", data_format::array_text, false, false, dither_mode::none, true,
         true, false, true, way::stream_dithered},
        {"cropped: every pixel is needed", data_format::array_text, false, false, dither_mode::none, true,
         false, true, true, way::held_thresholds},
        {"no plain BMP", data_format::array_text, false, false, dither_mode::none, true, false, false, false,
         way::held_thresholds},
        {"no plain BMP, negated", data_format::array_text, false, false, dither_mode::none, true, true, false,
         false, way::held_thresholds},
        {"no plain BMP, dithered", data_format::array_text, false, false, dither_mode::bayer, true, false,
         false, false, way::held_dithered},
        {"a preview beside the text", data_format::array_text, false, true, dither_mode::none, true, false,
         false, true, way::held_whole},
        {"planes", data_format::array_text, true, false, dither_mode::none, true, false, false, true,
         way::held_whole},
        {"a C source", data_format::c_source, false, false, dither_mode::none, true, false, false, true,
         way::held_whole},
        {"the bytes", data_format::bin, false, false, dither_mode::none, true, false, false, true,
         way::held_whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        convert_job job;
        job.data.format = c.format;
        job.levels.format.planes = c.planes;
        if (c.preview) job.preview = preview_output{"p.png", 1};
        job.levels.dither = c.dither;
        job.levels.format.invert = c.invert;
        job.luminance.negate = c.negate;
        if (c.crop) job.picture_steps.crop = crop_rect{0, 0, 1, 1};
        EXPECT_EQ(way_through(job, c.plain_bmp_file), c.expected);
    }
}

class convert_job_files : public in_scratch_dir {};

// A picture of several bands of error diffusion, wide enough for its threads.
std::string gradient_bmp()
{
    return make_bmp(1024, 260, [](std::uint32_t x, std::uint32_t y) {
        const auto v = static_cast<std::uint8_t>((x * 3 + y * 7) % 256);
        return rgb{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(x % 256)};
    });
}

// The array text of every way is the same for the same picture and levels:
// streamed from the file, decoded whole, held as the menu holds it, and
// levelled whole beside a preview.
TEST_F(convert_job_files, every_way_writes_the_same_array_text)
{
    write_file("g.bmp", gradient_bmp());
    const bmp_picture loaded = load_bmp_file("g.bmp");
    ASSERT_EQ(loaded.error, bmp_error::none);
    const std::pair<dither_mode, bool> levels_and_negate[] = {{dither_mode::none, false},
                                                              {dither_mode::none, true},
                                                              {dither_mode::floyd_steinberg, false},
                                                              {dither_mode::atkinson, true}};
    for (const auto& choice : levels_and_negate) {
        const dither_mode dither = choice.first;
        const bool negate = choice.second;
        SCOPED_TRACE(std::to_string(static_cast<int>(dither)) + (negate ? ", negated" : ""));
        std::vector<std::pair<convert_way, std::string>> texts;
        std::set<convert_way> ways;
        const auto run = [&](convert_job job, bool preview) {
            job.codecs = stb_codecs();
            job.levels = {3, dither, {}};
            job.luminance.negate = negate;
            job.data.path = "out.c";
            if (preview) job.preview = preview_output{"out.png", 1};
            const convert_way way = way_through(job, job.input.plain_bmp != nullptr);
            collected_files files;
            EXPECT_TRUE(run_convert_job(job, files.writer()).written());
            texts.emplace_back(way, files.bytes["out.c"]);
            ways.insert(way);
        };
        std::FILE* file = std::fopen("g.bmp", "rb");
        ASSERT_NE(file, nullptr);
        const bmp_rows rows = open_bmp_rows(file, std::filesystem::file_size("g.bmp"));
        convert_job streamed;
        streamed.input.path = "g.bmp";
        streamed.input.plain_bmp = &rows;
        run(streamed, false);
        std::fclose(file);
        convert_job decoded;
        decoded.input.path = "g.bmp";
        run(decoded, false);
        run(decoded, true);
        if (dither == dither_mode::none) {
            convert_job held;
            held.input.held = held_luminance{loaded.pixel_array, loaded.width, loaded.height};
            held.input.path = "g.bmp";
            run(held, false);
        }
        EXPECT_EQ(ways.size(), 3u);  // a streamed, a held and the whole way
        EXPECT_NE(texts.front().second, "");
        for (const auto& [way, text] : texts) EXPECT_EQ(text, texts.front().second) << static_cast<int>(way);
    }
}

TEST_F(convert_job_files, writes_the_bytes_worked_out_by_hand)
{
    // Black, white, black, white: at 2 levels 0, 3, 0, 3, packed 0b00110011
    // and inverted 0b11001100. The second row's three pixels, white, black,
    // white, are 3, 0, 3 and a blank 3: 0b11001111, inverted 0b00110000.
    const rgb k{0, 0, 0};
    const rgb w{255, 255, 255};
    bmp_fields fields;
    fields.rows = {{k, w, k, w}, {w, k, w, w}};
    write_file("four.bmp", make_bmp(fields));
    convert_job job;
    job.input.path = "four.bmp";
    job.codecs = stb_codecs();
    job.levels.levels = 2;
    job.data = {data_format::bin, "four.bin", {}, {}, {}};
    collected_files files;
    EXPECT_TRUE(run_convert_job(job, files.writer()).written());
    EXPECT_EQ(files.bytes["four.bin"], std::string("\xCC\x30", 2));
}

// The rows held in memory are the bytes the job writes as bin, whatever the
// depth and dithering; on a canvas the picture keeps its bytes at the top
// left and the rest is the background's.
TEST_F(convert_job_files, holds_the_rows_that_bin_writes)
{
    write_file("g.bmp", gradient_bmp());
    const struct {
        unsigned levels, bits;
        dither_mode dither;
        bool negate;
    } cases[] = {{2, 1, dither_mode::floyd_steinberg, false},
                 {3, 2, dither_mode::bayer, true},
                 {16, 4, dither_mode::atkinson, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        convert_job job;
        job.input.path = "g.bmp";
        job.codecs = stb_codecs();
        job.levels = {c.levels, c.dither, {c.bits, false, true, 0}};
        job.luminance.negate = c.negate;
        job.data = {data_format::bin, "g.bin", {}, {}, {}};
        collected_files files;
        ASSERT_TRUE(run_convert_job(job, files.writer()).written());
        const held_rows rows = panel_rows_of(job);
        EXPECT_EQ(rows.report.fault, input_fault::none);
        EXPECT_EQ(rows.width, 1024u);
        EXPECT_EQ(rows.height, 260u);
        EXPECT_EQ(std::string(rows.bytes.begin(), rows.bytes.end()), files.bytes["g.bin"]);
    }

    // four.bmp of the test above, at 2 levels on a 12 x 3 canvas: its rows
    // 0xcc and 0x30 each followed by two bytes of white (0x00 inverted), then
    // a white row. On black the padding of the second row is black too.
    const rgb k{0, 0, 0};
    const rgb w{255, 255, 255};
    bmp_fields fields;
    fields.rows = {{k, w, k, w}, {w, k, w, w}};
    write_file("four.bmp", make_bmp(fields));
    convert_job job;
    job.input.path = "four.bmp";
    job.codecs = stb_codecs();
    job.levels.levels = 2;
    const held_rows on_white = panel_rows_of(job, canvas_size{12, 3});
    EXPECT_EQ(on_white.bytes, (std::vector<std::uint8_t>{0xCC, 0, 0, 0x30, 0, 0, 0, 0, 0}));
    job.background = 0;
    job.picture_steps.background = {0, 0, 0};
    const held_rows on_black = panel_rows_of(job, canvas_size{12, 3});
    EXPECT_EQ(on_black.bytes,
              (std::vector<std::uint8_t>{0xCC, 0xFF, 0xFF, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    const held_rows too_wide = panel_rows_of(job, canvas_size{3, 3});
    EXPECT_EQ(too_wide.report.fault, input_fault::larger_than_canvas);
    EXPECT_EQ(too_wide.width, 4u);
    EXPECT_EQ(too_wide.height, 2u);
    EXPECT_TRUE(too_wide.bytes.empty());
}

TEST_F(convert_job_files, reports_what_failed_first)
{
    write_file("four.bmp", make_bmp(4, 2, [](std::uint32_t, std::uint32_t) { return rgb{9, 9, 9}; }));
    write_file("noise.bmp", "not a picture at all");
    struct {
        const char* comment;
        std::string input;
        bool encoder;
        bool preview;
        std::optional<output_failure> writer_fails;
        input_fault fault;
        picture_error picture;
    } const cases[] = {
        {"no such file", "missing.bmp", true, false, std::nullopt, input_fault::unreadable,
         picture_error::none},
        {"no picture", "noise.bmp", true, false, std::nullopt, input_fault::picture,
         picture_error::unknown_format},
        {"no encoder for the preview", "four.bmp", false, true, std::nullopt, input_fault::preview_unmade,
         picture_error::none},
        {"the writer failed", "four.bmp", true, true, output_failure{"x.c", "nope"}, input_fault::none,
         picture_error::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        convert_job job;
        job.input.path = c.input;
        job.codecs = stb_codecs();
        if (!c.encoder) job.codecs.encode_png = {};
        job.data.path = "x.c";
        if (c.preview) job.preview = preview_output{"x.png", 1};
        collected_files files;
        files.fail_with = c.writer_fails;
        const job_report report = run_convert_job(job, files.writer());
        EXPECT_FALSE(report.written());
        EXPECT_EQ(report.fault, c.fault);
        EXPECT_EQ(report.picture, c.picture);
        if (c.writer_fails) {
            ASSERT_TRUE(report.output);
            EXPECT_EQ(report.output->path, "x.c");
            EXPECT_EQ(report.output->text, "nope");
        }
        EXPECT_TRUE(files.bytes.empty());
    }
}

}  // namespace
