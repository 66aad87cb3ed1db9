#pragma once

// How many threads the steps use and how large the pieces they share out
// are: the one place where the machine's cores are asked for and where the
// limits are named, with the reason for each.

#include <cstddef>
#include <cstdint>

/// Below this many cells a thread costs more to start than it saves.
inline constexpr std::uint64_t kCellsPerThread = std::uint64_t{1} << 18;

/// The same for error diffusion, kept at half as many cells: its threads
/// begin at once, band by band, rather than after a split of the picture,
/// and each cell costs it several times the work of a per-cell step. A
/// picture of 640x480 or 800x600, which kCellsPerThread would leave on one
/// thread, is dithered 5 to 20 % faster on two (measured on 15 cores).
inline constexpr std::uint64_t kCellsPerDiffusionThread = std::uint64_t{1} << 17;

/// The steps that look at each cell alone split the cells over the cores in
/// blocks of this many: large enough that taking a block costs nothing
/// beside its work, small enough that a large picture gives every thread
/// several, and a thread slowed by the machine holds up none of the others.
inline constexpr std::size_t kCellsPerBlock = std::size_t{1} << 20;

/// More threads than this stop paying for themselves on memory-bound steps.
inline constexpr unsigned kMostThreads = 16;

/// Threads that each read a file or make files: beyond about eight they
/// spend more time waiting for the file system than they save (a directory
/// takes one new file or rename at a time; measured on 15 cores).
inline constexpr unsigned kMostFileThreads = 8;

/// Threads that format text held in memory while the calling thread writes
/// it: a few keep up with what the system takes; more only compete with the
/// writing for memory.
inline constexpr std::size_t kTextMakers = 3;

/// Text is formatted and written in blocks of about this many bytes: large
/// writes for the system, few enough blocks under way to stay in the caches.
inline constexpr std::size_t kBlockText = std::size_t{512} << 10;

/// The machine's cores, at least 1.
unsigned machine_cores();

/// Threads for work of `cells` cells in all, in `parts` parts that can be
/// done apart: one per `cells_per_thread` cells, no more than the parts,
/// the cores or kMostThreads; 1 for small work, without asking the system
/// for its cores.
unsigned threads_for(std::uint64_t parts, std::uint64_t cells,
                     std::uint64_t cells_per_thread = kCellsPerThread);
