#include "system/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Whatever the threads do, the order, the slots and the look-ahead hold:
// checked at each take against what has been begun, under one lock.
TEST(ordered_work, takes_every_item_in_order_and_never_runs_further_ahead_than_its_slots)
{
    struct {
        const char* comment;
        std::size_t count, makers, slots;
    } const cases[] = {
        {"the caller alone", 50, 1, 1},
        {"one slot a maker", 300, 4, 4},
        {"as many slots as makers and two", 300, 6, 8},
        {"a single slot for several makers", 60, 3, 1},
        {"every item ahead", 100, 8, 100},
        {"no items", 0, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        ordered_work work;
        work.count = c.count;
        work.makers = c.makers;
        work.slots = c.slots;
        std::mutex lock;
        std::vector<std::size_t> in_slot(c.slots, SIZE_MAX);
        std::vector<int> made(c.count, 0);
        std::size_t furthest_begun = 0;
        std::vector<std::size_t> taken;
        const bool all = make_and_take_in_order(
            work,
            [&](std::size_t index, std::size_t slot) {
                const std::lock_guard<std::mutex> hold(lock);
                EXPECT_EQ(slot, index % c.slots);
                ++made[index];
                furthest_begun = std::max(furthest_begun, index);
                in_slot[slot] = index;
                return true;
            },
            [&](std::size_t index, std::size_t slot) {
                const std::lock_guard<std::mutex> hold(lock);
                EXPECT_EQ(in_slot[slot], index);  // not yet reused by a later item
                EXPECT_LT(furthest_begun, index + c.slots);
                taken.push_back(index);
                return true;
            });
        EXPECT_TRUE(all);
        std::vector<std::size_t> expected(c.count);
        for (std::size_t i = 0; i < c.count; ++i) expected[i] = i;
        EXPECT_EQ(taken, expected);
        EXPECT_EQ(made, std::vector<int>(c.count, 1));
    }
}

TEST(ordered_work, stops_at_the_first_item_that_fails)
{
    struct {
        const char* comment;
        std::size_t failing_make;  // SIZE_MAX: none
        std::size_t failing_take;
        std::size_t taken;  // items taken before it stopped
    } const cases[] = {
        {"a make fails", 37, SIZE_MAX, 37},
        {"the first make fails", 0, SIZE_MAX, 0},
        {"a take fails", SIZE_MAX, 12, 12},
        {"the last make fails", 199, SIZE_MAX, 199},
    };
    for (const std::size_t makers : {std::size_t{1}, std::size_t{5}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.comment) + (makers == 1 ? ", the caller alone" : ", five makers"));
            ordered_work work;
            work.count = 200;
            work.makers = makers;
            work.slots = makers + 2;
            std::atomic<std::size_t> taken{0};
            std::atomic<std::size_t> furthest_made{0};
            const bool all = make_and_take_in_order(
                work,
                [&](std::size_t index, std::size_t) {
                    std::size_t seen = furthest_made.load();
                    while (seen < index && !furthest_made.compare_exchange_weak(seen, index)) {
                    }
                    return index != c.failing_make;
                },
                [&](std::size_t index, std::size_t) {
                    if (index == c.failing_take) return false;
                    EXPECT_EQ(index, taken.load());
                    ++taken;
                    return true;
                });
            EXPECT_FALSE(all);
            EXPECT_EQ(taken, c.taken);
            // Nothing is begun beyond the look-ahead of the item that failed.
            EXPECT_LT(furthest_made, std::min(c.failing_make, c.failing_take) + work.slots);
        }
    }
}

TEST(ordered_work, sets_up_each_maker_thread_and_never_the_callers)
{
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "started together" : "started as they come");
        ordered_work work;
        work.count = 40;
        work.makers = 4;
        work.slots = 40;
        work.start_together = together;
        std::mutex lock;
        std::vector<std::thread::id> set_up;
        work.on_maker_thread = [&] {
            const std::lock_guard<std::mutex> hold(lock);
            set_up.push_back(std::this_thread::get_id());
        };
        std::atomic<bool> made_on_a_set_up_thread{true};
        EXPECT_TRUE(make_and_take_in_order(
            work,
            [&](std::size_t, std::size_t) {
                const std::lock_guard<std::mutex> hold(lock);
                if (std::find(set_up.begin(), set_up.end(), std::this_thread::get_id()) == set_up.end())
                    made_on_a_set_up_thread = false;
                return true;
            },
            [](std::size_t, std::size_t) { return true; }));
        EXPECT_TRUE(made_on_a_set_up_thread);
        EXPECT_LE(set_up.size(), 4u);
        EXPECT_EQ(std::count(set_up.begin(), set_up.end(), caller), 0);
    }
}

TEST(ordered_progress, waits_for_the_items_told_done_and_gives_up_when_they_are_lost)
{
    ordered_progress progress;
    bool reached = false;
    bool beyond = true;
    run_beside(
        [&] {
            for (std::uint64_t done = 1; done <= 100; ++done) progress.tell_done(done);
            progress.tell_done(10);  // an older count changes nothing
            progress.tell_lost();
        },
        [&] {
            reached = progress.wait_for(100);
            beyond = progress.wait_for(101);
        });
    EXPECT_TRUE(reached);
    EXPECT_FALSE(beyond);
    EXPECT_TRUE(progress.wait_for(100));
}

}  // namespace
