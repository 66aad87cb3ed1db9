#pragma once

// Work on the rows of a large picture spread over the machine's cores. Each
// range of rows is done by one thread from start to end, so a step that is a
// pure function of its rows gives the same bytes however the rows are split.

#include <cstdint>
#include <functional>

/// Calls `work(first, end)` for ranges of rows that together cover 0..rows,
/// each once, in parallel when the picture is large enough to gain by it
/// (`cells_per_row` cells a row); returns when every range is done. `work`
/// must only touch what belongs to its rows.
void for_row_ranges(std::uint32_t rows, std::uint64_t cells_per_row,
                    const std::function<void(std::uint32_t first, std::uint32_t end)>& work);
