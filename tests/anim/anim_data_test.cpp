#include "anim/anim_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// A page of `size` zero bytes with `changes` (offset, value) set.
bytes page_with(std::size_t size, std::vector<std::pair<std::size_t, std::uint8_t>> changes)
{
    bytes page(size, 0);
    for (const auto& [offset, value] : changes) page[offset] = value;
    return page;
}

TEST(anim_runs, are_the_changed_stretches_joined_over_gaps_shorter_than_a_head)
{
    struct run_case {
        const char* what;
        bytes to;
        bytes runs;  // worked out by hand: offset u16 LE, count u16 LE, the bytes
    };
    bytes all_ones(300, 1);
    bytes whole = {0x00, 0x00, 0x2C, 0x01};  // offset 0, count 300 = 0x012C
    whole.insert(whole.end(), all_ones.begin(), all_ones.end());
    const std::vector<run_case> cases = {
        {"nothing changed", page_with(10, {}), {}},
        {"one byte, the last", page_with(10, {{9, 0x11}}), {0x09, 0x00, 0x01, 0x00, 0x11}},
        // Bytes 2..5 unchanged: a gap of 4 costs as much as a head, two runs.
        {"a gap of 4",
         page_with(10, {{1, 0xAA}, {6, 0xBB}}),
         {0x01, 0x00, 0x01, 0x00, 0xAA, 0x06, 0x00, 0x01, 0x00, 0xBB}},
        // Bytes 2..4 unchanged: sent again, one run of 5 from offset 1.
        {"a gap of 3",
         page_with(10, {{1, 0xAA}, {5, 0xBB}}),
         {0x01, 0x00, 0x05, 0x00, 0xAA, 0x00, 0x00, 0x00, 0xBB}},
        {"a gap of 2",
         page_with(10, {{1, 0xAA}, {4, 0xBB}}),
         {0x01, 0x00, 0x04, 0x00, 0xAA, 0x00, 0x00, 0xBB}},
        {"a count above 255, low byte first", all_ones, whole},
    };
    for (const run_case& c : cases) {
        const bytes from(c.to.size(), 0);
        const bytes runs = delta_runs(from, c.to);
        EXPECT_EQ(runs, c.runs) << c.what;
        // Applied, they make the page they were made for.
        bytes page = from;
        EXPECT_TRUE(apply_runs(page, runs)) << c.what;
        EXPECT_EQ(page, c.to) << c.what;
    }
}

TEST(anim_runs, that_do_not_hold_are_refused)
{
    struct damaged_case {
        const char* what;
        bytes runs;
    };
    const std::vector<damaged_case> cases = {
        {"a head cut short", {0x01, 0x00, 0x01}},
        {"a count of 0", {0x01, 0x00, 0x00, 0x00}},
        {"past the page's end", {0x09, 0x00, 0x02, 0x00, 0x11, 0x22}},
        {"a count larger than the page", {0x00, 0x00, 0x0B, 0x00}},
        {"bytes missing at the end", {0x00, 0x00, 0x05, 0x00, 0x11}},
        {"a good run, then a bad one", {0x00, 0x00, 0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const damaged_case& c : cases) {
        bytes page(10, 0);
        EXPECT_FALSE(apply_runs(page, c.runs)) << c.what;
    }
}

TEST(anim_pages, are_two_where_two_fit_else_one)
{
    EXPECT_EQ(stream_pages(19200, 38400), 2u);
    // 320 x 240 at 2 bits: 19200 bytes a page, two are 38400 > 32768.
    EXPECT_EQ(stream_pages(19200, 32768), 1u);
    EXPECT_EQ(stream_pages(19200, 19199), 0u);
}

}  // namespace
