#pragma once

#include <cstddef>

/// Asks the system to back the memory at [start, start + bytes) with large
/// pages before it is first touched. Faulting in a picture's array 4 KiB at a
/// time costs more than computing what goes in it; 2 MiB pages cut the faults
/// 512-fold. Only advice: where the system declines, nothing changes.
void prefer_large_pages(void* start, std::size_t bytes);
