#include "compress/lz.h"

#include "compress/window_matches.h"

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
// way that reached it; a state keeps only its cheapest ways with two last
// distances (below), so the parse is optimal for every choice but the
// distances it remembers.
constexpr std::size_t kRunStates = kLiteralsInToken + 1;
constexpr std::size_t kStates = 1 + kRunStates;  // 0: between tokens
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

// The parse goes through its input in parts of this many bytes, each
// starting between two tokens, so that its states (192 bytes an input
// byte) stay some 800 KB for an input of any size, less than the input
// itself from 1 MiB on; a part's matches reach into the one before it.
// Each border costs at most a token byte.
constexpr std::size_t kPartBytes = std::size_t{1} << 12;

// A match this long, the longest a token holds, is taken without weighing
// its shorter lengths or the ways through the positions it covers: a run
// of equal bytes then costs time in proportion to its length, not to 255
// times that. (The corpus grows by 0.01 %; at 64, by 0.2 %.)
constexpr std::size_t kTakeWhole = kNewMatchMax;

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

/// The states of one position and run state: the cheapest ways found with
/// up to kSlots different last distances, since a dearer way may repeat a
/// distance that pays later (a row's pitch). Two slots take 0.4 % off the
/// corpus, four 0.07 % more at twice the time and memory.
constexpr std::size_t kSlots = 2;
constexpr std::size_t kGroup = kStates * kSlots;

/// Takes the way into `group` if it is cheaper than the slot with the same
/// last distance or, without one, than the dearest slot.
void relax(state* group, std::uint32_t cost, std::uint8_t back, way reached_by, std::size_t from,
           std::size_t length)
{
    std::size_t target = 0;
    for (std::size_t k = 0; k < kSlots; ++k) {
        if (group[k].cost != kUnreached && group[k].back == back) {
            target = k;
            break;
        }
        if (group[k].cost > group[target].cost ||
            (group[k].cost == group[target].cost && group[k].back > group[target].back)) {
            target = k;
        }
    }
    state& slot = group[target];
    if (cost < slot.cost || (cost == slot.cost && back < slot.back)) {
        slot = {cost, back, reached_by, static_cast<std::uint8_t>(from), static_cast<std::uint16_t>(length)};
    }
}

/// The states of data[begin, end), indexed from `begin`, starting between
/// tokens with the last distance back + 1; matches may reach before `begin`.
/// A state's index at its position is run state * kSlots + slot.
std::vector<state> parse(const windowed_input& input, window_matches& matches, std::size_t begin,
                         std::size_t end, std::uint8_t first_back)
{
    const std::size_t n = end - begin;
    std::vector<state> states((n + 1) * kGroup);
    auto group = [&](std::size_t position, std::size_t s) { return &states[position * kGroup + s * kSlots]; };
    group(0, 0)->cost = 0;
    group(0, 0)->back = first_back;
    std::vector<window_match> found;
    std::size_t covered_until = 0;  // positions before it lie inside a match taken whole
    for (std::size_t j = 0; j <= n; ++j) {
        if (j < covered_until) continue;
        state* const here = &states[j * kGroup];
        for (std::size_t i = kSlots; i < kGroup; ++i) {
            if (here[i].cost != kUnreached)
                relax(group(j, 0), here[i].cost, here[i].back, way::end_of_run, i, 0);
        }
        if (j == n) break;
        const std::size_t position = begin + j;
        matches.advance_to(position);
        matches.find(std::min(kNewMatchMax, n - j), found);
        const std::size_t longest = found.empty() ? 0 : found.back().length;
        // A match starts here, after a token byte (state 0) or in the
        // token that holds the literals before it.
        std::uint32_t cheapest = kUnreached;
        std::size_t cheapest_from = 0;
        std::array<std::uint32_t, kGroup> base{};
        for (std::size_t i = 0; i < kGroup; ++i) {
            base[i] = here[i].cost == kUnreached ? kUnreached : here[i].cost + (i < kSlots ? 1u : 0u);
            if (base[i] < cheapest) {
                cheapest = base[i];
                cheapest_from = i;
            }
        }
        std::size_t whole_until = longest >= kTakeWhole ? j + longest : 0;
        for (std::size_t i = 0; i < kGroup; ++i) {
            if (base[i] == kUnreached) continue;
            // A state before with the same last distance at no higher cost
            // reaches whatever this one's repeated matches do.
            bool covered = false;
            for (std::size_t earlier = 0; earlier < i && !covered; ++earlier) {
                covered = base[earlier] <= base[i] && here[earlier].back == here[i].back;
            }
            if (covered) continue;
            const std::size_t distance = here[i].back + 1u;
            const std::size_t repeat =
                input.common_length(position, distance, std::min(kRepeatMatchMax, n - j));
            const bool whole = repeat >= kTakeWhole;
            for (std::size_t m = whole ? repeat : 1; m <= repeat; ++m) {
                relax(group(j + m, 0), base[i] + (m > kRepeatMatchInToken ? 1u : 0u), here[i].back,
                      way::repeat_match, i, m);
            }
            if (whole) whole_until = std::max(whole_until, j + repeat);
        }
        if (cheapest != kUnreached && longest != 0) {
            const auto back = static_cast<std::uint8_t>(found.back().distance - 1u);
            for (std::size_t m = longest >= kTakeWhole ? longest : kNewMatchMin; m <= longest; ++m) {
                relax(group(j + m, 0), cheapest + 1u + (m > kNewMatchInToken ? 1u : 0u), back, way::new_match,
                      cheapest_from, m);
            }
        }
        covered_until = whole_until;
        // One more literal: the first after a token byte, or the next one
        // of a run (the seventh brings the extension byte).
        for (std::size_t i = 0; i < kGroup; ++i) {
            if (here[i].cost == kUnreached) continue;
            const std::size_t s = i / kSlots;
            const std::size_t next = std::min(s + 1, kRunStates);
            const std::uint32_t cost = here[i].cost + (s == 0 ? 2u : 1u + (s + 1 == kRunStates ? 1u : 0u));
            relax(group(j + 1, next), cost, here[i].back, way::literal, i, 0);
        }
    }
    return states;
}

/// The slot of the cheapest way between tokens at `position`.
std::size_t cheapest_slot(const std::vector<state>& states, std::size_t position)
{
    std::size_t best = 0;
    for (std::size_t k = 1; k < kSlots; ++k) {
        if (states[position * kGroup + k].cost < states[position * kGroup + best].cost) best = k;
    }
    return best;
}

/// The tokens of the cheapest way to the end, first to last.
std::vector<token> tokens_of(const std::vector<state>& states, std::size_t n)
{
    std::vector<token> tokens;
    std::size_t j = n;
    std::size_t index = cheapest_slot(states, n);
    while (j > 0) {
        const state& end = states[j * kGroup + index];
        token t;
        std::size_t from = end.from;
        std::size_t run_end = j;
        if (end.reached_by != way::end_of_run) {
            t.match = end.length;
            t.repeat = end.reached_by == way::repeat_match;
            t.back = end.back;
            run_end = j - end.length;
        }
        std::size_t k = run_end;
        while (from >= kSlots) {
            from = states[k * kGroup + from].from;
            --k;
        }
        t.literals_start = k;
        t.literals = run_end - k;
        tokens.push_back(t);
        index = from;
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
    const windowed_input input{data};
    window_matches matches(data);
    // At most the literals, a token and an extension byte for each 255 of
    // them, and one more token at each border of a part: reserved at once,
    // so that the stream never grows by copying into twice its size.
    std::vector<std::uint8_t> out;
    out.reserve(data.size() + 2 * (data.size() / kLiteralsMax + data.size() / kPartBytes + 2));
    std::uint8_t back = kWindow - 1;
    for (std::size_t begin = 0; begin < data.size(); begin += kPartBytes) {
        const std::size_t end = std::min(data.size(), begin + kPartBytes);
        const std::vector<state> states = parse(input, matches, begin, end, back);
        for (const token& t : tokens_of(states, end - begin)) write_token(data, begin, t, out);
        const std::size_t parsed = end - begin;
        back = states[parsed * kGroup + cheapest_slot(states, parsed)].back;
    }
    return out;
}
