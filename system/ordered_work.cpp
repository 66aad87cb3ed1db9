#include "system/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// What the makers and the taker share. An item's slot is free again once
// the item `slots` places before it is taken.
struct item_ring {
    std::mutex lock;
    std::condition_variable made;       // the taker waits here
    std::condition_variable freed;      // the makers wait here
    bool started = false;               // every maker thread there is has been started
    std::size_t taken = 0;              // items taken so far, in order
    std::vector<std::size_t> made_for;  // per slot: 1 + the index of the item in it
    std::size_t failed_at = SIZE_MAX;   // the first item whose make or take failed
    std::atomic<std::size_t> next{0};   // the next item to make
};

void make_items(item_ring& ring, const ordered_work& work, const ordered_item_fn& make)
{
    if (work.on_maker_thread) work.on_maker_thread();
    if (work.start_together) {
        std::unique_lock<std::mutex> hold(ring.lock);
        ring.freed.wait(hold, [&] { return ring.started; });
    }
    const std::size_t slots = ring.made_for.size();
    for (std::size_t index = ring.next++; index < work.count; index = ring.next++) {
        const std::size_t slot = index % slots;
        {
            std::unique_lock<std::mutex> hold(ring.lock);
            ring.freed.wait(hold, [&] { return index > ring.failed_at || index < ring.taken + slots; });
            if (index > ring.failed_at) return;
        }
        const bool made = make(index, slot);
        bool awaited = false;
        {
            const std::lock_guard<std::mutex> hold(ring.lock);
            if (made) {
                ring.made_for[slot] = index + 1;
            } else {
                ring.failed_at = std::min(ring.failed_at, index);
            }
            // The taker waits for no other item; waking it for any other
            // would only cost a core a switch.
            awaited = index == ring.taken || !made;
        }
        if (awaited) ring.made.notify_one();
    }
}

// Takes the items before the first that failed; false if there is one.
bool take_items(item_ring& ring, std::size_t count, const ordered_item_fn& take)
{
    const std::size_t slots = ring.made_for.size();
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t slot = index % slots;
        {
            std::unique_lock<std::mutex> hold(ring.lock);
            ring.made.wait(hold, [&] { return ring.made_for[slot] == index + 1 || ring.failed_at <= index; });
            if (ring.made_for[slot] != index + 1) return false;
        }
        const bool took = take(index, slot);
        {
            const std::lock_guard<std::mutex> hold(ring.lock);
            ring.taken = index + 1;
            if (!took) ring.failed_at = index;
        }
        ring.freed.notify_all();
        if (!took) return false;
    }
    return true;
}

// For a single thread: each item made and then taken.
bool make_and_take_in_turn(std::size_t count, const ordered_item_fn& make, const ordered_item_fn& take)
{
    for (std::size_t index = 0; index < count; ++index) {
        if (!make(index, 0) || !take(index, 0)) return false;
    }
    return true;
}

}  // namespace

bool make_and_take_in_order(const ordered_work& work, const ordered_item_fn& make,
                            const ordered_item_fn& take)
{
    if (work.makers <= 1) return make_and_take_in_turn(work.count, make, take);
    item_ring ring;
    ring.made_for.assign(std::max<std::size_t>(work.slots, 1), 0);
    std::vector<std::thread> helpers;
    helpers.reserve(work.makers);
    for (std::size_t i = 0; i < work.makers; ++i) {
        try {
            helpers.emplace_back([&] { make_items(ring, work, make); });
        } catch (const std::system_error&) {
            break;  // the makers there are make every item
        }
    }
    {
        const std::lock_guard<std::mutex> hold(ring.lock);
        ring.started = true;
    }
    ring.freed.notify_all();
    // Without a single maker the taker makes each item itself.
    const bool all_taken =
        helpers.empty() ? make_and_take_in_turn(work.count, make, take) : take_items(ring, work.count, take);
    if (!all_taken) {
        const std::lock_guard<std::mutex> hold(ring.lock);
        ring.failed_at = 0;  // every maker still waiting may stop
    }
    ring.freed.notify_all();
    for (std::thread& helper : helpers) helper.join();
    return all_taken;
}

void ordered_progress::tell_done(std::uint64_t done)
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        done_ = std::max(done_, done);
    }
    grown_.notify_all();
}

void ordered_progress::tell_lost()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        lost_ = true;
    }
    grown_.notify_all();
}

bool ordered_progress::wait_for(std::uint64_t end)
{
    std::unique_lock<std::mutex> hold(lock_);
    grown_.wait(hold, [&] { return done_ >= end || lost_; });
    return done_ >= end;
}

void run_beside(const std::function<void()>& beside, const std::function<void()>& here)
{
    std::thread helper;
    try {
        helper = std::thread(beside);
    } catch (const std::system_error&) {
        beside();  // no thread to spare: one after the other
    }
    here();
    if (helper.joinable()) helper.join();
}
