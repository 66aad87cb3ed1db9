#include "compress/lz.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

// The token's fields, as include/s1dpack/unpack.h describes them.
namespace {

constexpr std::size_t kWindow = 256;
constexpr unsigned kLiteralShift = 5;   // the literal field: bits 7..5
constexpr unsigned kLiteralEscape = 7;  // the field that takes an extension byte
constexpr unsigned kRepeatBit = 0x10;
constexpr unsigned kMatchEscape = 15;
constexpr std::size_t kLiteralsInToken = kLiteralEscape - 1;  // 0..6
constexpr std::size_t kLiteralsMax = 255;                     // the extension byte
constexpr std::size_t kNewMatchMin = 2;
constexpr std::size_t kNewMatchInToken = kMatchEscape - 1 + 2;  // lengths 2..16 as 0..14
constexpr std::size_t kNewMatchMax = 255;                       // extension + 2, in 8 bits
constexpr std::size_t kRepeatMatchInToken = kMatchEscape - 1;   // lengths 1..14 as 1..14
constexpr std::size_t kRepeatMatchMax = 255;

// The parse: the cheapest way found to each position, in bytes of output,
// through two kinds of state. "Between" states lie between two tokens; the
// states inside a token's literal run are told apart by the number of its
// literals so far (1..6, or 7 for seven and more), which is all that their
// further cost depends on. Each state also carries the last distance of the
// way that reached it; a state keeps only its cheapest way, so the parse is
// optimal for every choice but the distances it remembers.
constexpr std::size_t kRunStates = kLiteralsInToken + 1;
constexpr std::size_t kStates = 1 + kRunStates;  // 0: between tokens
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

// The parse goes through its input in parts of this many bytes, each
// starting between two tokens, so that its states (some hundred bytes an
// input byte) stay a few megabytes for a picture of any size; a part's
// matches reach into the one before it. Each border costs at most a token
// byte.
constexpr std::size_t kPartBytes = std::size_t{1} << 16;

enum class way : std::uint8_t { none, literal, end_of_run, new_match, repeat_match };

struct state {
    std::uint32_t cost = kUnreached;
    std::uint8_t back = 0;  // the last distance - 1
    way reached_by = way::none;
    std::uint8_t from = 0;     // the state it came from
    std::uint16_t length = 0;  // of the match that reached it
};

struct token {
    std::size_t literals_start = 0;
    std::size_t literals = 0;
    std::size_t match = 0;  // 0: none
    bool repeat = false;
    std::uint8_t back = 0;
};

/// For each position of data[begin, end), the longest match a new distance
/// gives within it (at most kNewMatchMax) and its nearest distance, which
/// may reach back before `begin`; indexed from `begin`.
void longest_matches(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end,
                     std::vector<std::uint16_t>& length, std::vector<std::uint16_t>& distance)
{
    length.assign(end - begin, 0);
    distance.assign(end - begin, 0);
    std::vector<std::uint16_t> run(kWindow + 1, 0);  // match length at distance d from here on
    for (std::size_t i = end; i-- > begin;) {
        for (std::size_t d = 1; d <= kWindow; ++d) {
            if (d <= i && data[i] == data[i - d]) {
                run[d] = static_cast<std::uint16_t>(std::min<std::size_t>(run[d] + 1u, kNewMatchMax));
            } else {
                run[d] = 0;
            }
            if (run[d] > length[i - begin]) {
                length[i - begin] = run[d];
                distance[i - begin] = static_cast<std::uint16_t>(d);
            }
        }
    }
}

std::size_t common_length(std::span<const std::uint8_t> data, std::size_t at, std::size_t distance,
                          std::size_t most)
{
    std::size_t length = 0;
    while (length < most && data[at + length] == data[at + length - distance]) ++length;
    return length;
}

void relax(state& target, std::uint32_t cost, std::uint8_t back, way reached_by, std::size_t from,
           std::size_t length)
{
    if (cost < target.cost || (cost == target.cost && back < target.back)) {
        target = {cost, back, reached_by, static_cast<std::uint8_t>(from),
                  static_cast<std::uint16_t>(length)};
    }
}

/// True when a state before `s` at this position has the same last
/// distance at no higher cost: its repeated matches reach whatever s's do.
bool covered_by_earlier(const std::vector<state>& states, std::size_t j, std::size_t s,
                        const std::array<std::uint32_t, kStates>& base)
{
    for (std::size_t earlier = 0; earlier < s; ++earlier) {
        if (base[earlier] <= base[s] && states[j * kStates + earlier].back == states[j * kStates + s].back) {
            return true;
        }
    }
    return false;
}

/// The states of data[begin, end), indexed from `begin`, starting between
/// tokens with the last distance back + 1; matches may reach before `begin`.
std::vector<state> parse(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end,
                         std::uint8_t first_back)
{
    const std::size_t n = end - begin;
    std::vector<std::uint16_t> longest;
    std::vector<std::uint16_t> nearest;
    longest_matches(data, begin, end, longest, nearest);
    std::vector<state> states((n + 1) * kStates);
    auto at = [&](std::size_t position, std::size_t s) -> state& { return states[position * kStates + s]; };
    at(0, 0).cost = 0;
    at(0, 0).back = first_back;
    for (std::size_t j = 0; j <= n; ++j) {
        for (std::size_t s = 1; s < kStates; ++s) {
            const state& run = at(j, s);
            if (run.cost != kUnreached) relax(at(j, 0), run.cost, run.back, way::end_of_run, s, 0);
        }
        if (j == n) break;
        // A match starts here, after a token byte (state 0) or in the
        // token that holds the literals before it.
        std::uint32_t cheapest = kUnreached;
        std::size_t cheapest_from = 0;
        std::array<std::uint32_t, kStates> base{};
        for (std::size_t s = 0; s < kStates; ++s) {
            const state& from = at(j, s);
            base[s] = from.cost == kUnreached ? kUnreached : from.cost + (s == 0 ? 1u : 0u);
            if (base[s] < cheapest) {
                cheapest = base[s];
                cheapest_from = s;
            }
        }
        for (std::size_t s = 0; s < kStates; ++s) {
            const state& from = at(j, s);
            if (base[s] == kUnreached || covered_by_earlier(states, j, s, base)) continue;
            const std::size_t distance = from.back + 1u;
            if (distance > begin + j) continue;
            const std::size_t repeat =
                common_length(data, begin + j, distance, std::min(kRepeatMatchMax, n - j));
            for (std::size_t m = 1; m <= repeat; ++m) {
                relax(at(j + m, 0), base[s] + (m > kRepeatMatchInToken ? 1u : 0u), from.back,
                      way::repeat_match, s, m);
            }
        }
        if (cheapest != kUnreached) {
            const auto back = static_cast<std::uint8_t>(nearest[j] - 1u);
            for (std::size_t m = kNewMatchMin; m <= longest[j]; ++m) {
                relax(at(j + m, 0), cheapest + 1u + (m > kNewMatchInToken ? 1u : 0u), back, way::new_match,
                      cheapest_from, m);
            }
        }
        // One more literal: the first after a token byte, or the next one
        // of a run (the seventh brings the extension byte).
        const state& between = at(j, 0);
        if (between.cost != kUnreached)
            relax(at(j + 1, 1), between.cost + 2u, between.back, way::literal, 0, 0);
        for (std::size_t s = 1; s < kStates; ++s) {
            const state& run = at(j, s);
            if (run.cost == kUnreached) continue;
            const std::size_t next = std::min(s + 1, kRunStates);
            relax(at(j + 1, next), run.cost + 1u + (s + 1 == kRunStates ? 1u : 0u), run.back, way::literal, s,
                  0);
        }
    }
    return states;
}

/// The tokens of the cheapest way to the end, first to last.
std::vector<token> tokens_of(const std::vector<state>& states, std::size_t n)
{
    std::vector<token> tokens;
    std::size_t j = n;
    while (j > 0) {
        const state& end = states[j * kStates];
        token t;
        std::size_t s = end.from;
        std::size_t run_end = j;
        if (end.reached_by != way::end_of_run) {
            t.match = end.length;
            t.repeat = end.reached_by == way::repeat_match;
            t.back = end.back;
            run_end = j - end.length;
        }
        std::size_t k = run_end;
        while (s != 0) {
            s = states[k * kStates + s].from;
            --k;
        }
        t.literals_start = k;
        t.literals = run_end - k;
        tokens.push_back(t);
        j = k;
    }
    std::reverse(tokens.begin(), tokens.end());
    return tokens;
}

/// Writes `t`, whose positions count from `begin`.
void write_token(std::span<const std::uint8_t> data, std::size_t begin, const token& t,
                 std::vector<std::uint8_t>& out)
{
    std::size_t literals = t.literals;
    std::size_t start = begin + t.literals_start;
    // A run longer than one token holds goes first in tokens of literals alone.
    while (literals > kLiteralsMax) {
        out.push_back(static_cast<std::uint8_t>(kLiteralEscape << kLiteralShift | kRepeatBit));
        out.push_back(static_cast<std::uint8_t>(kLiteralsMax));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + kLiteralsMax));
        start += kLiteralsMax;
        literals -= kLiteralsMax;
    }
    if (literals == 0 && t.match == 0) return;
    const std::size_t in_token = t.repeat ? kRepeatMatchInToken : kNewMatchInToken;
    const std::size_t offset = t.repeat ? 0 : 2;
    const std::size_t literal_field = std::min<std::size_t>(literals, kLiteralEscape);
    const std::size_t match_field = t.match == 0 ? 0 : t.match > in_token ? kMatchEscape : t.match - offset;
    // r set and match 0 is the token without a match; r clear calls for a distance byte.
    const bool repeat_bit = t.match == 0 || t.repeat;
    out.push_back(static_cast<std::uint8_t>(literal_field << kLiteralShift | (repeat_bit ? kRepeatBit : 0u) |
                                            match_field));
    if (literal_field == kLiteralEscape) out.push_back(static_cast<std::uint8_t>(literals));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(start),
               data.begin() + static_cast<std::ptrdiff_t>(start + literals));
    if (match_field == kMatchEscape) out.push_back(static_cast<std::uint8_t>(t.match - offset));
    if (t.match != 0 && !t.repeat) out.push_back(static_cast<std::uint8_t>(t.back + 1u));
}

}  // namespace

std::vector<std::uint8_t> compress_lz(std::span<const std::uint8_t> data)
{
    // The decoder's window starts as 256 zero bytes before the data, which
    // matches may copy, at the last distance 256 before the first match.
    std::vector<std::uint8_t> padded(kWindow, 0);
    padded.insert(padded.end(), data.begin(), data.end());
    std::vector<std::uint8_t> out;
    std::uint8_t back = kWindow - 1;
    for (std::size_t begin = kWindow; begin < padded.size(); begin += kPartBytes) {
        const std::size_t end = std::min(padded.size(), begin + kPartBytes);
        const std::vector<state> states = parse(padded, begin, end, back);
        for (const token& t : tokens_of(states, end - begin)) write_token(padded, begin, t, out);
        back = states[(end - begin) * kStates].back;
    }
    return out;
}
