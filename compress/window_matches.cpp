#include "compress/window_matches.h"

#include <algorithm>

namespace {

constexpr std::ptrdiff_t kNone = std::ptrdiff_t{-1} - static_cast<std::ptrdiff_t>(kWindowBytes);

std::size_t ring_slot(std::ptrdiff_t position)
{
    return static_cast<std::size_t>(position + static_cast<std::ptrdiff_t>(kWindowBytes)) % kWindowBytes;
}

}  // namespace

std::size_t windowed_input::common_length(std::size_t position, std::size_t distance, std::size_t most) const
{
    most = std::min(most, data.size() - position);
    std::size_t length = 0;
    // The part of the match that lies in the zero prefix, then the rest.
    while (length < most && position + length < distance && data[position + length] == 0) ++length;
    if (length < most && position + length < distance) return length;
    while (length < most && data[position + length] == data[position + length - distance]) ++length;
    return length;
}

window_matches::window_matches(std::span<const std::uint8_t> data) : input_{data}
{
    head_.fill(kNone);
    previous_.fill(kNone);
}

std::size_t window_matches::hash_at(std::ptrdiff_t position) const
{
    const unsigned pair = static_cast<unsigned>(input_.at(position)) << 8 | input_.at(position + 1);
    return (pair * 0x9E37u >> 4) & ((1u << kHashBits) - 1);
}

void window_matches::advance_to(std::size_t position)
{
    const auto end = static_cast<std::ptrdiff_t>(position);
    const auto last = static_cast<std::ptrdiff_t>(input_.data.size()) - 1;  // a pair starts before it
    for (; next_ < end; ++next_) {
        if (next_ >= last) continue;
        const std::size_t h = hash_at(next_);
        previous_[ring_slot(next_)] = head_[h];
        head_[h] = next_;
    }
}

void window_matches::find(std::size_t most, std::vector<window_match>& found) const
{
    found.clear();
    const std::ptrdiff_t position = next_;
    const auto size = static_cast<std::ptrdiff_t>(input_.data.size());
    if (position + 1 >= size || most < 2) return;
    const std::uint8_t first = input_.at(position);
    const std::uint8_t second = input_.at(position + 1);
    const std::ptrdiff_t oldest = position - static_cast<std::ptrdiff_t>(kWindowBytes);
    std::size_t best = 1;
    std::ptrdiff_t before = position;
    for (std::ptrdiff_t candidate = head_[hash_at(position)]; candidate >= oldest && candidate < before;
         candidate = previous_[ring_slot(candidate)]) {
        before = candidate;
        if (input_.at(candidate) != first || input_.at(candidate + 1) != second) continue;
        // Longer than the best so far only if the byte after it matches too:
        // in a run of equal bytes, most candidates end where it does.
        const auto next = static_cast<std::ptrdiff_t>(best);
        if (input_.at(candidate + next) != input_.at(position + next)) continue;
        const auto distance = static_cast<std::size_t>(position - candidate);
        const std::size_t length = input_.common_length(static_cast<std::size_t>(position), distance, most);
        if (length > best) {
            best = length;
            found.push_back({length, distance});
            if (best == most) break;
        }
    }
}
