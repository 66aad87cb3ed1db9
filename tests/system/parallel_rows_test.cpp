#include "system/parallel_rows.h"
#include "tests/test_support.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// --- blocks made on every core, taken in order ---------------------------------------

// Enough cells a block that the blocks are spread over several threads.
constexpr std::uint64_t kThreadedBlock = std::uint64_t{1} << 20;

TEST(block_pipeline, takes_every_block_once_in_order_after_it_is_made)
{
    struct {
        const char* comment;
        std::size_t count;
        std::uint64_t cells_per_block;
        std::size_t most_makers;
    } const cases[] = {
        {"one thread", 40, 16, 8},
        {"many makers", 500, kThreadedBlock, 16},
        {"one maker", 100, kThreadedBlock, 1},
        {"no blocks", 0, kThreadedBlock, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const block_pipeline pipeline{c.count, c.cells_per_block, c.most_makers};
        // Each slot holds the index of the block made in it, as the block's
        // content would be; a slot reused too early shows another index.
        std::vector<std::size_t> slots(block_slots(pipeline), SIZE_MAX);
        std::vector<std::size_t> taken;
        const bool all = for_blocks_in_order(
            pipeline,
            [&](std::size_t index, std::size_t slot) {
                slots[slot] = index;
                return true;
            },
            [&](std::size_t index, std::size_t slot) {
                EXPECT_EQ(slots[slot], index);
                taken.push_back(index);
                return true;
            });
        EXPECT_TRUE(all);
        std::vector<std::size_t> expected(c.count);
        for (std::size_t i = 0; i < c.count; ++i) expected[i] = i;
        EXPECT_EQ(taken, expected);
    }
}

TEST(block_pipeline, stops_taking_at_the_first_block_that_fails)
{
    struct {
        const char* comment;
        std::size_t failing_make;  // SIZE_MAX: none
        std::size_t failing_take;
        std::size_t taken;  // blocks taken before it stopped
    } const cases[] = {
        {"a make fails", 37, SIZE_MAX, 37},
        {"the first make fails", 0, SIZE_MAX, 0},
        {"a take fails", SIZE_MAX, 12, 12},
        {"the last make fails", 199, SIZE_MAX, 199},
    };
    for (const std::uint64_t cells : {std::uint64_t{16}, kThreadedBlock}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.comment) + (cells == 16 ? ", one thread" : ", many"));
            const block_pipeline pipeline{200, cells, 8};
            std::atomic<std::size_t> taken{0};
            const bool all = for_blocks_in_order(
                pipeline, [&](std::size_t index, std::size_t) { return index != c.failing_make; },
                [&](std::size_t index, std::size_t) {
                    if (index == c.failing_take) return false;
                    EXPECT_EQ(index, taken.load());
                    ++taken;
                    return true;
                });
            EXPECT_FALSE(all);
            EXPECT_EQ(taken, c.taken);
        }
    }
}

TEST(block_workers, do_every_block_once_and_stop_when_one_fails)
{
    for (const std::uint64_t cells : {std::uint64_t{16}, kThreadedBlock}) {
        SCOPED_TRACE(cells);
        const std::size_t workers = block_workers(300, cells);
        std::vector<std::atomic<int>> done(300);
        // Each worker's number fits the scratch space made for the workers.
        EXPECT_TRUE(for_each_block(300, cells, [&](std::size_t index, std::size_t worker) {
            ++done[index];
            return worker < workers;
        }));
        for (const auto& count : done) EXPECT_EQ(count, 1);

        std::atomic<std::size_t> after_failure{0};
        std::atomic<bool> failed{false};
        EXPECT_FALSE(for_each_block(300, cells, [&](std::size_t index, std::size_t) {
            if (failed) ++after_failure;
            if (index == 10) failed = true;
            return index != 10;
        }));
        // Only the blocks the other threads had already begun may follow.
        EXPECT_LE(after_failure, workers);
    }
}
}  // namespace
