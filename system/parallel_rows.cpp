#include "system/parallel_rows.h"

#include "system/ordered_work.h"
#include "system/thread_policy.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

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
    ordered_work work;
    work.count = pipeline.count;
    work.makers = makers_for(pipeline);
    work.slots = block_slots(pipeline);
    return make_and_take_in_order(work, make, take);
}
