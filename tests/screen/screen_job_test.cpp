#include "screen/screen_job.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A graphics layer at one bit a pixel (set bits dark), from luminance
// already loaded, or from a file when `cells` is empty.
convert_job one_bit_layer(std::span<const std::uint8_t> cells, std::uint32_t width, std::uint32_t height,
                          const std::string& path = {})
{
    convert_job job;
    // The path decides, not the cells: with no path given, even an empty span is taken as held
    // luminance. The span only refers to the caller's pixels, so their vector has to outlive this
    // call.
    if (path.empty())
        job.input.held = held_luminance{cells, width, height};
    else
        job.input.path = path;
    job.levels = {2, dither_mode::none, panel_format{1, false, true, 0}};
    return job;
}

screen_request one_bit_screen(std::uint32_t width, std::uint32_t height, unsigned layers)
{
    screen_request request;
    request.width = width;
    request.height = height;
    request.layer_count = layers;
    return request;
}

// The paths and bytes of the files a job hands over, in the order given.
struct recorded_files {
    std::vector<std::string> paths;
    std::map<std::string, std::string> bytes;
};

// Returns a writer that fills `files` through a reference, so `files` must outlive it. A path
// handed over twice would appear twice in `paths` but keep only its last bytes.
write_files_fn recording(recorded_files& files)
{
    return [&files](const std::vector<output_job>& jobs) -> std::optional<output_failure> {
        for (const output_job& job : jobs) {
            files.paths.push_back(job.path);
            files.bytes[job.path] = bytes_written_by(job.write);
        }
        // No failure is reported, so the job can count its files as written.
        return std::nullopt;
    };
}

write_files_fn unwritten()
{
    // ADD_FAILURE does not end the test, so the expectations on the report still run and show
    // which fault, if any, was set.
    return [](const std::vector<output_job>&) -> std::optional<output_failure> {
        ADD_FAILURE() << "a refused screen wrote files";
        return std::nullopt;
    };
}

using screen_job_files = in_scratch_dir;
using screen_job_faults = in_scratch_dir;

TEST_F(screen_job_files, a_bin_screen_is_one_set_its_manifest_first_and_the_layer_in_its_memory)
{
    // 16 x 8 pixels, the left half black: at one bit a pixel with set bits
    // dark each row is 2 bytes, FFh 00h, 8 rows from SAD1 = 0.
    std::vector<std::uint8_t> cells(16 * 8, 255);
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 8; ++x) cells[y * 16 + x] = 0;
    screen_job job;
    job.request = one_bit_screen(16, 8, 1);
    job.pictures.push_back(one_bit_layer(cells, 16, 8));
    job.outputs.format = data_format::bin;
    job.outputs.path = "scr.vram";
    job.outputs.init_path = "scr.init";
    job.outputs.display_on_path = "scr.on";
    job.outputs.manifest_path = "scr.vram.sum";
    job.outputs.preview = preview_output{"scr.png", 1};
    // A one-byte encoder is enough to show that its result reaches the preview file unchanged.
    job.outputs.encode_png = [](const gray_picture&) { return std::vector<std::uint8_t>{0x89}; };

    recorded_files files;
    const screen_report report = run_screen_job(job, recording(files));
    EXPECT_TRUE(report.written());
    // The manifest comes first although it is set after the other paths above.
    EXPECT_EQ(files.paths,
              (std::vector<std::string>{"scr.vram.sum", "scr.vram", "scr.init", "scr.on", "scr.png"}));
    std::string memory;
    // The length 2 is needed: without it the string would end at the 00h byte and each row would
    // be one byte short.
    for (int row = 0; row < 8; ++row) memory += std::string("\xFF\x00", 2);
    EXPECT_EQ(files.bytes["scr.vram"], memory);
    EXPECT_EQ(files.bytes["scr.png"], "\x89");
    EXPECT_TRUE(report.no_gain.empty());
    EXPECT_TRUE(report.collapses.empty());
}

// Each picture exceeds the 16 x 8 canvas by one pixel in one direction only: 17 x 8 in width, 16 x
// 9 in height.
TEST_F(screen_job_faults, a_layer_larger_than_the_canvas_is_named_by_its_place_on_the_screen)
{
    const std::vector<std::uint8_t> fits(16 * 8, 255);
    const std::vector<std::uint8_t> taller(16 * 9, 255);
    write_file("wide.bmp", make_bmp({.rows = plain_rows(17, 8, {255, 255, 255})}));
    struct case_ {
        const char* what;
        bool text1;
        std::vector<convert_job> pictures;
        std::uint32_t width, height;
    };
    const case_ cases[] = {
        // Refused from its header before the text, which does not exist, is read.
        {"stated by a BMP header, after a text layer 1", true, {one_bit_layer({}, 0, 0, "wide.bmp")}, 17, 8},
        {"decoded, the second of two graphics layers",
         false,
         {one_bit_layer(fits, 16, 8), one_bit_layer(taller, 16, 9)},
         16,
         9},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        screen_job job;
        job.request = one_bit_screen(16, 8, 2);
        if (c.text1) {
            job.request.text1 = text_request{8, 0, true};
            job.text1 = text_layer_input{};
            job.text1->text.path = "absent.txt";
        }
        job.pictures = c.pictures;
        job.outputs.path = "scr.c";
        const screen_report report = run_screen_job(job, unwritten());
        EXPECT_EQ(report.fault, screen_fault::layer_larger_than_canvas);
        // The index counts from 0 over all layers of the screen, not over `pictures`: in the first
        // case the picture is pictures[0], but the text takes layer 1.
        EXPECT_EQ(report.layer, 1u);  // layer 2
        EXPECT_EQ(report.width, c.width);
        EXPECT_EQ(report.height, c.height);
        EXPECT_EQ(report.canvas.width, 16u);
        EXPECT_EQ(report.canvas.height, 8u);
    }
}

TEST_F(screen_job_faults, a_character_the_font_lacks_is_placed_at_its_first_line_and_column)
{
    // The built-in font has space to 'z'; '~' (7Eh) it lacks. A panel of
    // 64 x 16 holds 8 columns and 2 rows of 8 x 8 cells.
    struct case_ {
        const char* text;
        std::uint32_t line, column;
    };
    const case_ cases[] = {
        {"~", 1, 1},
        {"ab\ncd~", 2, 3},
        {"a b~ ~\r\n~", 1, 4},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file, so it must be written before the job runs.
        write_file("text.txt", c.text);
        screen_job job;
        job.request = one_bit_screen(64, 16, 1);
        job.request.text1 = text_request{8, 0, true};
        job.text1 = text_layer_input{};
        job.text1->text.path = "text.txt";
        job.outputs.path = "scr.c";
        const screen_report report = run_screen_job(job, unwritten());
        EXPECT_EQ(report.fault, screen_fault::glyph_missing);
        EXPECT_EQ(report.cells, cell_error::missing);
        EXPECT_EQ(report.code_point, 0x7Eu);
        EXPECT_EQ(report.line, c.line);
        EXPECT_EQ(report.column, c.column);
    }
}

}  // namespace
