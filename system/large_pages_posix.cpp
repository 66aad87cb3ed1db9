#include "system/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Smaller arrays fault in quickly enough and may not fill one large page.
constexpr std::size_t kWorthIt = std::size_t{4} << 20;

}  // namespace

void prefer_large_pages(void* start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE  // Linux; other systems have no such advice
    const long page = sysconf(_SC_PAGESIZE);
    if (bytes < kWorthIt || page <= 0) return;
    // madvise takes whole pages: advise only those inside the array.
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + mask) & ~mask;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~mask;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
    (void)kWorthIt;
#endif
}
