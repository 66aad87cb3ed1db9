#pragma once

// Work on the rows of a large picture spread over the machine's cores. Each
// range or block of rows is done by one thread from start to end, so a step
// that is a pure function of its rows gives the same bytes however the rows
// are split and whichever thread does them.

#include <cstddef>
#include <cstdint>
#include <functional>

/// Calls `work(first, end)` for ranges of rows that together cover 0..rows,
/// each once, in parallel when the picture is large enough to gain by it
/// (`cells_per_row` cells a row); returns when every range is done. `work`
/// must only touch what belongs to its rows.
void for_row_ranges(std::uint32_t rows, std::uint64_t cells_per_row,
                    const std::function<void(std::uint32_t first, std::uint32_t end)>& work);

/// Runs `work(worker)` on `threads` threads at once, the calling thread being
/// worker 0, and returns when all have returned. A thread that cannot be
/// started is left out, so `work` must take its share from what is left
/// (e.g. from a shared counter) rather than from its number alone.
void run_on_threads(std::size_t threads, const std::function<void(std::size_t worker)>& work);

/// How many threads for_each_block and for_blocks_in_order use for `count`
/// blocks of `cells_per_block` cells: the number of workers and of slots to
/// provide.
std::size_t block_workers(std::size_t count, std::uint64_t cells_per_block);

/// Calls `work(index, worker)` once for every index 0..count-1, the blocks
/// taken in turn by whichever of block_workers(...) threads is free (`worker`
/// numbers it, for scratch space of its own); returns when all are done.
/// False when a call returned false; the blocks not yet begun are then
/// skipped.
bool for_each_block(std::size_t count, std::uint64_t cells_per_block,
                    const std::function<bool(std::size_t index, std::size_t worker)>& work);

/// How blocks are made and taken in order: `count` blocks of about
/// `cells_per_block` cells, made by at most `most_makers` threads. Taking is
/// usually writing, which the system does at its own speed; more makers than
/// it takes to keep up with it only compete with it for memory.
struct block_pipeline {
    std::size_t count = 0;
    std::uint64_t cells_per_block = 0;
    std::size_t most_makers = 0;
};

/// Makes blocks on several cores and takes them on the calling thread in
/// order: `make(index, slot)` fills slot `slot` (one of block_slots(...) kept
/// by the caller, each reused once taken) with block `index`; `take(index,
/// slot)` is called for index 0, 1, ... in turn, each after its make. While
/// the caller takes one block the next ones are being made. When a make or
/// a take returns false, every block before it is taken and no other; false
/// then.
bool for_blocks_in_order(const block_pipeline& pipeline,
                         const std::function<bool(std::size_t index, std::size_t slot)>& make,
                         const std::function<bool(std::size_t index, std::size_t slot)>& take);

/// The slots for_blocks_in_order needs for `pipeline`.
std::size_t block_slots(const block_pipeline& pipeline);
