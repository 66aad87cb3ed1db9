#include "system/thread_policy.h"

#include <algorithm>
#include <thread>

unsigned machine_cores()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned threads_for(std::uint64_t parts, std::uint64_t cells, std::uint64_t cells_per_thread)
{
    const std::uint64_t by_size = std::max<std::uint64_t>(1, cells / cells_per_thread);
    // Small work asks nothing of the system, which has to read a file to
    // tell its cores.
    if (by_size == 1 || parts <= 1) return 1;
    return static_cast<unsigned>(std::min<std::uint64_t>({machine_cores(), kMostThreads, by_size, parts}));
}
