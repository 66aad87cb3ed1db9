#include "anim/anim_file.h"

#include "anim/anim_bus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// 16 x 2 pixels at one bit: pages of 4 bytes; two frames, flipped.
anim_data two_frames()
{
    screen_request request;
    request.width = 16;
    request.height = 2;
    const layout_result planned = plan_screen(request);
    const std::vector<bytes> frames = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<std::uint32_t> delays = {10, 70000};
    return make_anim_data(request, planned.layout, frames, delays, anim_mode::flip, 2, compression::none);
}

TEST(anim_file, lays_out_an_animation_as_documented)
{
    const anim_data data = two_frames();
    const bytes file = anim_file_bytes(data);
    const bytes head = {
        'S',  '1',  'D',  'A',  'N',  'I',  'M',  0x01,  // signature, version 1
        0x10, 0x00, 0x02, 0x00,                          // 16 x 2
        0x01, 0x00, 0x00, 0x02,                          // 1 bit, flip, no compression, 2 pages
        0x02, 0x00, 0x04, 0x00,                          // 2 frames, pages of 2 x 2 = 4 bytes
        0x02, 0x02,                                      // SL1 = SL2 = 2
        0x29, 0x00, 0x04, 0x00, 0x00, 0x00,              // the lists: 41 and 4 bytes; 0
        0x00, 0x80, 0x00, 0x00,                          // 32768 bytes of display memory
        0x00, 0x00, 0x00, 0x00,                          // no key
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no prime, of no raw bytes
    };
    ASSERT_EQ(file.size(), 44u + 41 + 4 + 2 * 4 + 2 * 8 + 2 * 4);
    EXPECT_EQ(bytes(file.begin(), file.begin() + 44), head);
    EXPECT_EQ(file[44], 0x40);       // the start-up list begins with SYSTEM SET
    EXPECT_EQ(file[44 + 40], 0x00);  // and ends with its 0
    EXPECT_EQ(file[44 + 41], 0x59);  // DISP ON
    const bytes tail = {
        0x0A, 0x00, 0x00, 0x00, 0x70, 0x11, 0x01, 0x00,  // 10 ms, 70000 = 0x011170 ms
        0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  // frame 0: 4 bytes, 4 decoded
        0x04, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  // frame 1
        1,    2,    3,    4,    5,    6,    7,    8,     // their pages
    };
    EXPECT_EQ(bytes(file.end() - static_cast<std::ptrdiff_t>(tail.size()), file.end()), tail);
    const std::optional<anim_data> read = read_anim_file(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(bus_log_text(*anim_bus_log(*read)), bus_log_text(*anim_bus_log(data)));
}

TEST(anim_file, refuses_a_damaged_file)
{
    const bytes good = anim_file_bytes(two_frames());
    struct damaged_case {
        const char* what;
        std::size_t at;  // the byte changed; past the end: none
        std::uint8_t value;
        int length_change;  // bytes cut off (-) or added (+) at the end
    };
    const std::vector<damaged_case> cases = {
        {"cut short", good.size(), 0, -1},
        {"a byte more", good.size(), 0, +1},
        {"another version", 7, 0x02, 0},
        {"no height", 10, 0x00, 0},
        {"3 bits a pixel", 12, 0x03, 0},
        {"mode 2", 13, 0x02, 0},
        {"scheme 4", 14, 0x04, 0},
        {"3 pages for 2 flipped frames", 15, 0x03, 0},
        {"no frame", 16, 0x00, 0},
        {"770 frames (0x0302): the tables reach past the end", 17, 0x03, 0},
        {"pages of 5 bytes", 18, 0x05, 0},
        {"a list without its end", 22, 0x28, 0},
        {"a delay over 655350 ms", 44 + 45 + 6, 0x0A, 0},  // 0x0A1170 ms
    };
    bytes too_many = good;
    too_many[16] = 0xE9;  // 0x03E9 = 1001 frames
    too_many[17] = 0x03;
    EXPECT_FALSE(read_anim_file(too_many));
    for (const damaged_case& c : cases) {
        bytes file = good;
        if (c.at < file.size()) file[c.at] = c.value;
        if (c.length_change < 0) file.pop_back();
        if (c.length_change > 0) file.push_back(0);
        EXPECT_FALSE(read_anim_file(file)) << c.what;
    }
}

}  // namespace
