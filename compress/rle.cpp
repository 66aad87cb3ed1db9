#include "compress/rle.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace {

constexpr std::size_t kLiteralsMax = 128;  // 0nnnnnnn: n + 1 literals
constexpr std::size_t kRunMin = 2;         // 1nnnnnnn b: b, n + 2 times
constexpr std::size_t kRunMax = 129;
constexpr std::uint8_t kRunBit = 0x80;

// The parse goes through its input in parts of this many bytes, keeping a
// byte for each (the header chosen there), so that it holds less than the
// input itself from this size on; up to it, the stream is the shortest
// there is, and each border of a longer input costs at most a header byte.
constexpr std::size_t kPartBytes = std::size_t{1} << 16;

// The costs of the suffixes from i to i + kRunMax, by position % kRing:
// all that the choice at i looks at (a power of two, for a cheap modulo).
constexpr std::size_t kRing = 256;
static_assert(kRing > kRunMax);

/// The header chosen at each position of data[begin, end), from the end:
/// exact, since a header's cost depends on nothing before it.
void choose(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end,
            std::vector<std::uint8_t>& chosen)
{
    chosen.assign(end - begin, 0);
    std::array<std::size_t, kRing> cost{};
    cost[end % kRing] = 0;
    std::size_t same = 0;  // bytes equal to data[i] from i on, within the part
    for (std::size_t i = end; i-- > begin;) {
        same = (i + 1 < end && data[i + 1] == data[i]) ? same + 1 : 1;
        std::size_t best = std::numeric_limits<std::size_t>::max();
        std::uint8_t header = 0;
        // Of equally short streams, the one with the longest run first.
        for (std::size_t length = std::min(kRunMax, same); length >= kRunMin; --length) {
            const std::size_t c = 2 + cost[(i + length) % kRing];
            if (c < best) {
                best = c;
                header = static_cast<std::uint8_t>(kRunBit | (length - kRunMin));
            }
        }
        for (std::size_t length = 1; length <= kLiteralsMax && i + length <= end; ++length) {
            const std::size_t c = 1 + length + cost[(i + length) % kRing];
            if (c < best) {
                best = c;
                header = static_cast<std::uint8_t>(length - 1);
            }
        }
        cost[i % kRing] = best;
        chosen[i - begin] = header;
    }
}

}  // namespace

std::vector<std::uint8_t> compress_rle(std::span<const std::uint8_t> data)
{
    // At most a header for each 128 literals: reserved at once, so that
    // the stream never grows by copying into twice its size.
    std::vector<std::uint8_t> out;
    out.reserve(data.size() + (data.size() + kLiteralsMax - 1) / kLiteralsMax);
    std::vector<std::uint8_t> chosen;
    for (std::size_t begin = 0; begin < data.size(); begin += kPartBytes) {
        const std::size_t end = std::min(data.size(), begin + kPartBytes);
        choose(data, begin, end, chosen);
        for (std::size_t i = begin; i < end;) {
            const std::uint8_t header = chosen[i - begin];
            out.push_back(header);
            if (header & kRunBit) {
                out.push_back(data[i]);
                i += (header & 0x7Fu) + kRunMin;
            } else {
                const std::size_t length = header + 1u;
                out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                           data.begin() + static_cast<std::ptrdiff_t>(i + length));
                i += length;
            }
        }
    }
    return out;
}
