// A screen's C pair read back: what the panel shows after its start-up
// list, and the pairs that show nothing.

#include "decode/decode_output.h"
#include "screen/screen_source.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct pair_text {
    std::string header;
    std::string source;
};

// 6 x 2 pixels: one row of 2 bytes at 2 bits, 4 pixels a byte.
pair_text pair_of(unsigned bits, unsigned layers, composition mix, const std::vector<std::uint8_t>& memory,
                  compression scheme = compression::none)
{
    screen_request request;
    request.width = 6;
    request.height = 2;
    request.bits_per_pixel = bits;
    request.layer_count = layers;
    request.mix = mix;
    const layout_result planned = plan_screen(request);
    EXPECT_EQ(planned.error, layout_error::none);
    EXPECT_EQ(planned.layout.total_bytes, memory.size());
    const screen_data screen = make_screen_data(request, planned.layout, memory, scheme);
    const screen_c_info info{"scr", "scr.h", {"a.png"}};
    return {text_written_by([&](text_writer& out) { put_screen_c_header(out, info, screen); }),
            text_written_by([&](text_writer& out) { put_screen_c_source(out, info, screen); })};
}

decoded_output decoded(const pair_text& pair)
{
    return decode_c_source(pair.source, pair.header, {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(decode_screen, shows_the_layers_as_the_controller_composes_them)
{
    // One bit, 6 pixels a row in one byte. Layer 1 rows 110000.. and
    // 001100..; layer 2 rows 100100.. and 000000..; AND shows only what both
    // set: pixel 0 of row 0. Set bits are dark: level 0, the rest level 3.
    const pair_text pair = pair_of(1, 2, composition::and_mix, {0xC0, 0x30, 0x90, 0x00});
    const decoded_output screen = decoded(pair);
    ASSERT_EQ(screen.error, decode_error::none);
    EXPECT_EQ(screen.width, 6u);
    EXPECT_EQ(screen.height, 2u);
    EXPECT_EQ(screen.levels, (std::vector<std::uint16_t>{0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));

    // Four bits: code c shows as level 15 - c; a row of 6 pixels is 3 bytes.
    const pair_text gray =
        pair_of(4, 1, composition::or_mix, {0x0F, 0x12, 0xE0, 0xF7, 0x00, 0x5A}, compression::lz);
    const decoded_output four = decoded(gray);
    ASSERT_EQ(four.error, decode_error::none);
    EXPECT_EQ(four.levels, (std::vector<std::uint16_t>{15, 0, 14, 13, 1, 15, 0, 8, 15, 15, 10, 5}));
}

TEST(decode_screen, refuses_what_the_controller_would_not_show)
{
    const std::vector<std::uint8_t> memory = {0xC0, 0x30, 0x90, 0x00};
    const pair_text good = pair_of(1, 2, composition::or_mix, memory);
    const pair_text packed = pair_of(1, 2, composition::or_mix, memory, compression::rle);
    const struct {
        const char* name;
        pair_text pair;
        decode_error error;
        bool in_header;
    } cases[] = {
        {"the list without its end",
         {replaced(good.header, "SCR_INIT_BYTES 41u", "SCR_INIT_BYTES 40u"),
          replaced(good.source, "  0x00, /* end of the list */\n", "")},
         decode_error::bad_startup,
         false},
        {"a command with a wrong count",
         {good.header, replaced(good.source, "0x08, /* 8 parameters */", "0x07, /* 8 parameters */")},
         decode_error::bad_startup,
         false},
        {"GRAYSCALE's reserved 3",
         {good.header, replaced(good.source, "0x00, /* 1 bit a pixel */", "0x03, /* 1 bit a pixel */")},
         decode_error::screen_unshown,
         false},
        // SYSTEM SET's P1 0x30 with W/S = 1 (0x08): a two-panel drive.
        {"two panels",
         {good.header, replaced(good.source, "0x30, /* P1:", "0x38, /* P1:")},
         decode_error::screen_unshown,
         false},
        {"the display-on list without its end",
         {replaced(good.header, "SCR_DISPLAY_ON_BYTES 4u", "SCR_DISPLAY_ON_BYTES 3u"),
          replaced(good.source, "  0x14, /* cursor off, layer 1, 2 on */\n  0x00, /* end of the list */\n",
                   "  0x14, /* cursor off, layer 1, 2 on */\n")},
         decode_error::bad_startup,
         false},
        {"a layer a byte short",
         {good.header, replaced(good.source, "  0x90,\n", "")},
         decode_error::wrong_count,
         false},
        {"a layer's size not AP x HEIGHT",
         {replaced(good.header, "SCR_LAYER2_BYTES 2u", "SCR_LAYER2_BYTES 3u"), good.source},
         decode_error::wrong_count,
         true},
        {"no SAD2",
         {replaced(good.header, "#define SCR_SAD2 2u\n", ""), good.source},
         decode_error::missing_size,
         true},
        // rle: layer 2's 0x90 0x00 is a literal run of two (0x01); 0x81 would
        // repeat 0x90 three times, past the layer's two bytes.
        {"a damaged stream",
         {packed.header, replaced(packed.source, "  0x01, 0x90, 0x00,\n", "  0x81, 0x90, 0x00,\n")},
         decode_error::damaged_stream,
         false},
        {"a stream that decodes to too little",
         {replaced(packed.header, "SCR_LAYER2_COMPRESSED_BYTES 3u", "SCR_LAYER2_COMPRESSED_BYTES 2u"),
          replaced(packed.source, "  0x01, 0x90, 0x00,\n", "  0x00, 0x90,\n")},
         decode_error::damaged_stream,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const decoded_output result = decoded(c.pair);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.in_header, c.in_header);
    }
}

// The display stays off until the second list: the pair's NAME_display_on
// is what turns it on, so without it (an empty list, just its 0) the panel
// shows nothing: all level 3.
TEST(decode_screen, shows_the_screen_once_the_display_on_list_ran)
{
    const pair_text good = pair_of(1, 2, composition::or_mix, {0xC0, 0x30, 0x90, 0x00});
    const pair_text dark_list = {
        replaced(good.header, "SCR_DISPLAY_ON_BYTES 4u", "SCR_DISPLAY_ON_BYTES 1u"),
        replaced(
            good.source,
            "  0x59, /* DISP ON */\n  0x01, /* 1 parameter */\n  0x14, /* cursor off, layer 1, 2 on */\n",
            "")};
    const decoded_output off = decoded(dark_list);
    ASSERT_EQ(off.error, decode_error::none);
    EXPECT_EQ(off.levels, std::vector<std::uint16_t>(12, 3));
}

// A plain layer over 32767 bytes comes in parts of 16384: 8 x 164 at AP 200
// is 32800 bytes, parts 16384, 16384 and 32. Row y's first byte is 0xFF on
// odd rows, 0 on even ones, so row 81 (which part 1 cuts at 184 bytes) and
// row 82 (from 16400, in part 2) show dark and light.
TEST(decode_screen, reads_a_layer_in_parts)
{
    screen_request request;
    request.width = 8;
    request.height = 164;
    request.stride = 200;
    request.memory_bytes = 65536;
    const layout_result planned = plan_screen(request);
    ASSERT_EQ(planned.error, layout_error::none);
    std::vector<std::uint8_t> memory(32800, 0);
    for (std::size_t y = 1; y < 164; y += 2) memory[y * 200] = 0xFF;
    const screen_data screen = make_screen_data(request, planned.layout, memory, compression::none);
    const screen_c_info info{"big", "big.h", {"a.png"}};
    const pair_text pair{text_written_by([&](text_writer& out) { put_screen_c_header(out, info, screen); }),
                         text_written_by([&](text_writer& out) { put_screen_c_source(out, info, screen); })};
    ASSERT_NE(pair.source.find("big_layer1_part3"), std::string::npos);
    const decoded_output shown = decoded(pair);
    ASSERT_EQ(shown.error, decode_error::none);
    ASSERT_EQ(shown.levels.size(), 8u * 164);
    for (const std::uint32_t y : {0u, 81u, 82u, 163u})
        EXPECT_EQ(shown.levels[y * 8], y % 2 == 1 ? 0 : 3) << "row " << y;
    // A part missing is a count short.
    const std::size_t part3 = pair.source.find("const uint8_t big_layer1_part3");
    const pair_text cut{pair.header, pair.source.substr(0, part3)};
    EXPECT_NE(decoded(cut).error, decode_error::none);
}

}  // namespace
