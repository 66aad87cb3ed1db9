#include "system/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Below this many cells a thread costs more to start than it saves.
constexpr std::uint64_t kCellsPerThread = std::uint64_t{1} << 18;

// More threads than this stop paying for themselves on memory-bound steps.
constexpr unsigned kMostThreads = 16;

unsigned threads_for(std::uint64_t parts, std::uint64_t cells)
{
    const std::uint64_t by_size = std::max<std::uint64_t>(1, cells / kCellsPerThread);
    // Small work asks nothing of the system, which has to read a file to
    // tell its cores.
    if (by_size == 1 || parts <= 1) return 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::uint64_t>({cores, kMostThreads, by_size, parts}));
}

// What the makers and the taker of for_blocks_in_order share. A block's
// slot is free again once the block `slots` places before it is taken.
struct block_ring {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t taken = 0;              // blocks taken so far, in order
    std::vector<std::size_t> made_for;  // per slot: 1 + the index of the block in it
    std::size_t failed_at = SIZE_MAX;   // the first block whose make or take failed
    std::atomic<std::size_t> next{0};   // the next block to make
};

void make_blocks(block_ring& ring, std::size_t count,
                 const std::function<bool(std::size_t index, std::size_t slot)>& make)
{
    const std::size_t slots = ring.made_for.size();
    for (std::size_t index = ring.next++; index < count; index = ring.next++) {
        const std::size_t slot = index % slots;
        {
            std::unique_lock<std::mutex> hold(ring.lock);
            ring.changed.wait(hold, [&] { return index > ring.failed_at || index < ring.taken + slots; });
            if (index > ring.failed_at) return;
        }
        const bool made = make(index, slot);
        {
            const std::lock_guard<std::mutex> hold(ring.lock);
            if (made) {
                ring.made_for[slot] = index + 1;
            } else {
                ring.failed_at = std::min(ring.failed_at, index);
            }
        }
        ring.changed.notify_all();
    }
}

// Takes the blocks before the first that failed; false if there is one.
bool take_blocks(block_ring& ring, std::size_t count,
                 const std::function<bool(std::size_t index, std::size_t slot)>& take)
{
    const std::size_t slots = ring.made_for.size();
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t slot = index % slots;
        {
            std::unique_lock<std::mutex> hold(ring.lock);
            ring.changed.wait(hold,
                              [&] { return ring.made_for[slot] == index + 1 || ring.failed_at <= index; });
            if (ring.made_for[slot] != index + 1) return false;
        }
        const bool took = take(index, slot);
        {
            const std::lock_guard<std::mutex> hold(ring.lock);
            ring.taken = index + 1;
            if (!took) ring.failed_at = index;
        }
        ring.changed.notify_all();
        if (!took) return false;
    }
    return true;
}

// For a single thread: each block made and then taken, in one slot.
bool make_and_take_in_turn(std::size_t count,
                           const std::function<bool(std::size_t index, std::size_t slot)>& make,
                           const std::function<bool(std::size_t index, std::size_t slot)>& take)
{
    for (std::size_t index = 0; index < count; ++index) {
        if (!make(index, 0) || !take(index, 0)) return false;
    }
    return true;
}

}  // namespace

void for_row_ranges(std::uint32_t rows, std::uint64_t cells_per_row,
                    const std::function<void(std::uint32_t first, std::uint32_t end)>& work)
{
    const unsigned threads = threads_for(rows, cells_per_row * rows);
    if (threads <= 1) {
        work(0, rows);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    const auto range_start = [&](unsigned i) {
        return static_cast<std::uint32_t>(std::uint64_t{rows} * i / threads);
    };
    for (unsigned i = 1; i < threads; ++i) {
        // A thread that cannot be started leaves its rows to this one.
        try {
            helpers.emplace_back(work, range_start(i), range_start(i + 1));
        } catch (const std::system_error&) {
            work(range_start(i), range_start(i + 1));
        }
    }
    work(range_start(0), range_start(1));
    for (std::thread& helper : helpers) helper.join();
}

void run_on_threads(std::size_t threads, const std::function<void(std::size_t worker)>& work)
{
    std::vector<std::thread> helpers;
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work, i);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

std::size_t block_workers(std::size_t count, std::uint64_t cells_per_block)
{
    return threads_for(count, cells_per_block * count);
}

bool for_each_block(std::size_t count, std::uint64_t cells_per_block,
                    const std::function<bool(std::size_t index, std::size_t worker)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    run_on_threads(block_workers(count, cells_per_block), [&](std::size_t worker) {
        for (std::size_t index = next++; index < count && !failed; index = next++) {
            if (!work(index, worker)) failed = true;
        }
    });
    return !failed;
}

namespace {

std::size_t makers_for(const block_pipeline& pipeline)
{
    return std::min(block_workers(pipeline.count, pipeline.cells_per_block),
                    std::max<std::size_t>(pipeline.most_makers, 1));
}

}  // namespace

std::size_t block_slots(const block_pipeline& pipeline)
{
    const std::size_t makers = makers_for(pipeline);
    // One block in the taker's hands, one in each maker's and one ready.
    return makers <= 1 ? 1 : std::min(pipeline.count, makers + 2);
}

bool for_blocks_in_order(const block_pipeline& pipeline,
                         const std::function<bool(std::size_t index, std::size_t slot)>& make,
                         const std::function<bool(std::size_t index, std::size_t slot)>& take)
{
    const std::size_t count = pipeline.count;
    const std::size_t makers = makers_for(pipeline);
    if (makers <= 1) return make_and_take_in_turn(count, make, take);
    block_ring ring;
    ring.made_for.assign(block_slots(pipeline), 0);
    std::vector<std::thread> helpers;
    helpers.reserve(makers);
    for (std::size_t i = 0; i < makers; ++i) {
        try {
            helpers.emplace_back([&] { make_blocks(ring, count, make); });
        } catch (const std::system_error&) {
            break;
        }
    }
    // Without a single maker the taker makes each block itself.
    const bool all_taken =
        helpers.empty() ? make_and_take_in_turn(count, make, take) : take_blocks(ring, count, take);
    if (!all_taken) {
        const std::lock_guard<std::mutex> hold(ring.lock);
        ring.failed_at = 0;  // every maker still waiting may stop
    }
    ring.changed.notify_all();
    for (std::thread& helper : helpers) helper.join();
    return all_taken;
}
