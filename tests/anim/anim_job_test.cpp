#include "anim/anim_job.h"
#include "anim/anim_bus.h"
#include "anim/anim_file.h"
#include "anim/anim_pair_reader.h"
#include "anim/anim_source.h"
#include "image/formats/gif_reader.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

std::string data_path(const std::string& name)
{
    return std::string(S1DCONV_TEST_DATA) + "/" + name;
}

struct anim_case {
    const char* what;
    std::string gif;
    std::uint32_t width, height;
    unsigned bpp, levels;
    dither_mode dither;
    flip_axis flip;
    anim_mode_choice mode;
    std::uint32_t memory;
    compression scheme;
    anim_mode made;  // what the job makes of it
    unsigned pages;
};

anim_job job_of(const anim_case& c)
{
    anim_job job;
    job.inputs = {data_path(c.gif)};
    job.picture_steps.flip = c.flip;
    job.levels.levels = c.levels;
    job.levels.dither = c.dither;
    job.levels.format.bits_per_pixel = c.bpp;
    job.screen.width = c.width;
    job.screen.height = c.height;
    job.screen.bits_per_pixel = c.bpp;
    job.screen.memory_bytes = c.memory;
    job.mode = c.mode;
    job.scheme = c.scheme;
    return job;
}

// What the panel shows of each GIF frame converted alone, as a screen's
// layer: through the picture steps and levels, into page 0 of the memory.
std::vector<screen_levels> frames_alone(const anim_case& c, const anim_job& job, const screen_layout& layout,
                                        std::vector<std::uint32_t>& delays)
{
    const std::string gif = file_bytes(data_path(c.gif));
    const decoded_animation read =
        read_gif({reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size()}, job.background);
    std::vector<screen_levels> shown;
    for (const animation_frame& frame : read.frames) {
        convert_job alone;
        alone.input.decoded = &frame.picture;
        alone.picture_steps = job.picture_steps;
        alone.levels = job.levels;
        const held_rows rows = panel_rows_of(alone, canvas_size{c.width, c.height});
        const std::vector<std::span<const std::uint8_t>> layers = {rows.bytes};
        shown.push_back(screen_of_memory(layout, job.screen, display_memory(layout, layers)));
        delays.push_back(frame.delay_ms);
    }
    return shown;
}

void expect_shows(const anim_data& data, const std::vector<screen_levels>& expected,
                  const std::vector<std::uint32_t>& delays, const std::string& what)
{
    const shown_animation shown = shown_frames(data);
    ASSERT_EQ(shown.failure, "") << what;
    ASSERT_EQ(shown.frames.size(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(shown.frames[k].width, expected[k].width) << what << " frame " << k;
        EXPECT_EQ(shown.frames[k].height, expected[k].height) << what << " frame " << k;
        EXPECT_EQ(shown.frames[k].levels, expected[k].levels) << what << " frame " << k;
    }
    EXPECT_EQ(shown.delays_ms, delays) << what;
}

// The 3-frame GIF (moving.gif: transparency over what the frame before
// left, delays 20, 0 and 150 hundredths) and the 40-frame one
// (anim_stream.gif, 10 hundredths each), played through the bus log in
// the controller in software, show each frame as it is converted alone;
// so do the same data read back from NAME.anim and from the C pair.
TEST(anim_job, plays_every_frame_as_it_converts_alone)
{
    const std::vector<anim_case> cases = {
        {"3 frames, flip", "moving.gif", 32, 16, 1, 2, dither_mode::nearest, flip_axis::none,
         anim_mode_choice::flip, 32768, compression::none, anim_mode::flip, 3},
        {"40 frames, stream, 2 pages", "anim_stream.gif", 48, 32, 2, 4, dither_mode::floyd_steinberg,
         flip_axis::horizontal, anim_mode_choice::stream, 32768, compression::lzb, anim_mode::stream, 2},
        // 40 x 12 x 32 = 15360 bytes do not fit 8192: auto streams.
        {"40 frames, auto streams", "anim_stream.gif", 48, 32, 2, 4, dither_mode::bayer, flip_axis::none,
         anim_mode_choice::automatic, 8192, compression::rle, anim_mode::stream, 2},
        // 2 x 6 x 32 = 384 bytes do not fit 300: one page.
        {"40 frames, stream, 1 page", "anim_stream.gif", 48, 32, 1, 2, dither_mode::atkinson,
         flip_axis::vertical, anim_mode_choice::stream, 300, compression::lz, anim_mode::stream, 1},
        // 40 x 192 = 7680 bytes fit: auto flips.
        {"40 frames, auto flips", "anim_stream.gif", 48, 32, 1, 2, dither_mode::nearest, flip_axis::none,
         anim_mode_choice::automatic, 32768, compression::automatic, anim_mode::flip, 40},
    };
    for (const anim_case& c : cases) {
        const anim_job job = job_of(c);
        const anim_result result = run_anim_job(job);
        ASSERT_EQ(result.fault, anim_fault::none) << c.what;
        EXPECT_EQ(result.data.mode, c.made) << c.what;
        EXPECT_EQ(result.data.pages, c.pages) << c.what;
        std::vector<std::uint32_t> delays;
        const std::vector<screen_levels> expected = frames_alone(c, job, result.layout.layout, delays);
        expect_shows(result.data, expected, delays, c.what);

        const std::optional<anim_data> from_file = read_anim_file(anim_file_bytes(result.data));
        ASSERT_TRUE(from_file) << c.what;
        expect_shows(*from_file, expected, delays, std::string(c.what) + ", NAME.anim");

        const anim_c_info info{"film", "film.h", {c.gif}};
        const std::string header =
            text_written_by([&](text_writer& out) { put_anim_c_header(out, info, result.data); });
        const std::string source =
            text_written_by([&](text_writer& out) { put_anim_c_source(out, info, result.data); });
        ASSERT_TRUE(is_anim_header(header)) << c.what;
        const anim_pair_result pair = read_anim_pair(source, header);
        ASSERT_TRUE(pair.data) << c.what << ": " << pair.failure;
        expect_shows(*pair.data, expected, delays, std::string(c.what) + ", C pair");
    }
}

TEST(anim_job, notes_that_one_page_may_tear)
{
    const anim_case c = {"",
                         "anim_stream.gif",
                         48,
                         32,
                         1,
                         2,
                         dither_mode::nearest,
                         flip_axis::none,
                         anim_mode_choice::stream,
                         300,
                         compression::none,
                         anim_mode::stream,
                         1};
    const anim_result result = run_anim_job(job_of(c));
    ASSERT_EQ(result.fault, anim_fault::none);
    // A page: 6 bytes a row x 32 rows = 192; two are 384 > 300.
    EXPECT_EQ(result.notes, std::vector<std::string>{"zwei Seiten (2 x 192 Bytes) passen nicht in den "
                                                     "Anzeigespeicher (300 Bytes): eine Seite, das Bild kann "
                                                     "reissen, solange ein Bild geschrieben wird"});
}

}  // namespace
