/*
 * Tallies luminances into shared atomic counters from whichever threads call in, then judges the
 * finished histogram without going back to the pixels. The verdict runs the quantiser on the 256
 * possible luminances and weights each resulting level by its count, once with the thresholds and
 * once with nearest shades.
 */
#include "image/steps/level_census.h"

#include "image/steps/dither.h"

#include <algorithm>
#include <vector>

namespace {

template <typename Value>
void add_counts(std::array<std::atomic<std::uint64_t>, 256>& into, std::span<const Value> values)
{
    // Counted here first: one atomic add a luminance, not a pixel.
    std::array<std::uint64_t, 256> local{};
    for (const Value value : values) ++local[value & 0xFFu];
    for (std::size_t y = 0; y < local.size(); ++y) {
        if (local[y] != 0) into[y].fetch_add(local[y], std::memory_order_relaxed);
    }
}

// The most pixels that share one level when each luminance y takes the
// level `mode` gives it: the quantiser itself run on the 256 luminances.
std::uint64_t largest_level_share(const std::array<std::uint64_t, 256>& counts, unsigned level_count,
                                  dither_mode mode)
{
    std::vector<std::uint16_t> levels(256);
    for (std::size_t y = 0; y < levels.size(); ++y) levels[y] = static_cast<std::uint16_t>(y);
    // Overwrites each luminance with its level in place. The 256 x 1 row stands in for a whole
    // picture only because none and nearest ignore position and neighbours.
    dither_levels(levels, 256, 1, level_count, mode);
    std::array<std::uint64_t, kSixteenLevels> on_level{};
    for (std::size_t y = 0; y < counts.size(); ++y) on_level[levels[y]] += counts[y];
    return *std::max_element(on_level.begin(), on_level.end());
}

// At least 99 % of `pixels`.
bool nearly_all(std::uint64_t part, std::uint64_t pixels)
{
    // In integers, so the limit is exact: 99 of 100 passes, 98 of 99 fails (9800 < 9801).
    return 100 * part >= 99 * pixels;
}

}  // namespace

void luminance_census::add(std::span<const std::uint8_t> luminance)
{
    add_counts(counts_, luminance);
}

void luminance_census::add(std::span<const std::uint16_t> cells)
{
    add_counts(counts_, cells);
}

std::array<std::uint64_t, 256> luminance_census::counts() const
{
    std::array<std::uint64_t, 256> out{};
    // Each load is atomic but the array is not one snapshot, so adds still running may be partly
    // counted.
    for (std::size_t y = 0; y < out.size(); ++y) out[y] = counts_[y].load(std::memory_order_relaxed);
    return out;
}

std::optional<one_level_collapse> collapse_of(const std::array<std::uint64_t, 256>& counts,
                                              unsigned level_count)
{
    std::uint64_t pixels = 0;
    for (const std::uint64_t count : counts) pixels += count;
    // Without this, zero pixels would pass nearly_all as 0 >= 0.
    if (pixels == 0) return std::nullopt;
    const std::uint64_t on_level = largest_level_share(counts, level_count, dither_mode::none);
    if (!nearly_all(on_level, pixels)) return std::nullopt;
    // Half at 100 and half at 200, with two levels: the thresholds make all dark, nearest splits
    // them evenly, so the collapse is reported.
    if (nearly_all(largest_level_share(counts, level_count, dither_mode::nearest), pixels))
        return std::nullopt;
    return one_level_collapse{on_level, pixels};
}
