#include "compress/rle.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

constexpr std::size_t kLiteralsMax = 128;  // 0nnnnnnn: n + 1 literals
constexpr std::size_t kRunMin = 2;         // 1nnnnnnn b: b, n + 2 times
constexpr std::size_t kRunMax = 129;

struct choice {
    std::size_t cost = std::numeric_limits<std::size_t>::max();
    std::size_t length = 0;
    bool run = false;
};

}  // namespace

std::vector<std::uint8_t> compress_rle(std::span<const std::uint8_t> data)
{
    const std::size_t n = data.size();
    // The cheapest encoding of every suffix, from the end: exact, since a
    // header's cost depends on nothing before it.
    std::vector<std::size_t> same(n + 1, 0);  // bytes equal to data[i] from i on
    for (std::size_t i = n; i-- > 0;) same[i] = (i + 1 < n && data[i + 1] == data[i]) ? same[i + 1] + 1 : 1;
    std::vector<choice> best(n + 1);
    best[n].cost = 0;
    for (std::size_t i = n; i-- > 0;) {
        // Of equally short streams, the one with the longest run first.
        for (std::size_t length = std::min(kRunMax, same[i]); length >= kRunMin; --length) {
            const std::size_t cost = 2 + best[i + length].cost;
            if (cost < best[i].cost) best[i] = {cost, length, true};
        }
        for (std::size_t length = 1; length <= kLiteralsMax && i + length <= n; ++length) {
            const std::size_t cost = 1 + length + best[i + length].cost;
            if (cost < best[i].cost) best[i] = {cost, length, false};
        }
    }
    std::vector<std::uint8_t> out;
    out.reserve(best[0].cost);
    for (std::size_t i = 0; i < n; i += best[i].length) {
        const choice& c = best[i];
        if (c.run) {
            out.push_back(static_cast<std::uint8_t>(0x80u | (c.length - kRunMin)));
            out.push_back(data[i]);
        } else {
            out.push_back(static_cast<std::uint8_t>(c.length - 1));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                       data.begin() + static_cast<std::ptrdiff_t>(i + c.length));
        }
    }
    return out;
}
