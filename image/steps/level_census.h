#pragma once

// Whether the menu's thresholds (--dither none) put nearly a whole picture
// on one level although the picture is not that flat: at two levels only
// white stays light, so an ordinary photo of mean luminance 170 comes out
// all dark. The rule, in whole pixels:
//   on one level   at least 99 % of the pixels get the same level;
//   not that flat  fewer than 99 % of the luminances lie in any one level's
//                  band, the luminances nearest that level's shade (those
//                  --dither nearest gives the level).
// A plain white layer is flat and says nothing; a picture the thresholds
// flatten is told.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

/// How many pixels of each luminance 0..255 a picture has, added to from
/// any thread.
class luminance_census {
public:
    void add(std::span<const std::uint8_t> luminance);
    /// Cells whose low byte is the luminance.
    void add(std::span<const std::uint16_t> cells);
    std::array<std::uint64_t, 256> counts() const;

private:
    std::array<std::atomic<std::uint64_t>, 256> counts_{};
};

/// A picture the thresholds put on one level: `on_level` of its `pixels`.
struct one_level_collapse {
    std::uint64_t on_level = 0;
    std::uint64_t pixels = 0;
};

/// The collapse of a picture of luminances `counts` under the menu's
/// thresholds of `level_count` levels (2, 3, 4, 16), or nullopt when it
/// keeps its levels or is flat itself.
std::optional<one_level_collapse> collapse_of(const std::array<std::uint64_t, 256>& counts,
                                              unsigned level_count);
