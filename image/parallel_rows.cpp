#include "image/parallel_rows.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Below this many cells a thread costs more to start than it saves.
constexpr std::uint64_t kCellsPerThread = std::uint64_t{1} << 18;

// More threads than this stop paying for themselves on memory-bound steps.
constexpr unsigned kMostThreads = 16;

unsigned threads_for(std::uint32_t rows, std::uint64_t cells)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t by_size = std::max<std::uint64_t>(1, cells / kCellsPerThread);
    return static_cast<unsigned>(std::min<std::uint64_t>({cores, kMostThreads, by_size, std::max(rows, 1u)}));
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
