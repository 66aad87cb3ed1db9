#pragma once

// The matches that the "lz" and "lzb" encoders weigh: for a position of the
// input, the earlier bytes within the decoders' window of 256 that the
// bytes from there repeat. Both decoders start with 256 zero bytes before
// the first decoded one, which a match may copy: positions -256..-1 of the
// input read as 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::size_t kWindowBytes = 256;

/// The input with its zero prefix, read by position (-256 and up).
struct windowed_input {
    std::span<const std::uint8_t> data;

    std::uint8_t at(std::ptrdiff_t position) const
    {
        return position < 0 ? std::uint8_t{0} : data[static_cast<std::size_t>(position)];
    }

    /// How many bytes from `position` on (at most `most`) equal those
    /// `distance` places before them.
    std::size_t common_length(std::size_t position, std::size_t distance, std::size_t most) const;
};

/// A match: `length` bytes at `distance` (1..256).
struct window_match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

/// Finds, position after position, the matches of two bytes and more,
/// through chains of the earlier positions that start with the same two
/// bytes. Its memory is fixed, whatever the input's size.
class window_matches {
public:
    explicit window_matches(std::span<const std::uint8_t> data);

    /// Takes every position before `position` into the chains; positions
    /// are taken in order, each once.
    void advance_to(std::size_t position);

    /// For the position the chains have reached: for each length up to
    /// `most`, the nearest distance that gives at least that length, as
    /// the matches of growing length and distance (the longest last).
    void find(std::size_t most, std::vector<window_match>& found) const;

private:
    static constexpr std::size_t kHashBits = 12;
    std::size_t hash_at(std::ptrdiff_t position) const;

    windowed_input input_;
    std::ptrdiff_t next_ = -static_cast<std::ptrdiff_t>(kWindowBytes);  // the next position to take
    std::array<std::ptrdiff_t, std::size_t{1} << kHashBits> head_;      // the latest position of each hash
    std::array<std::ptrdiff_t, kWindowBytes> previous_;                 // by position % 256: the one before
};
