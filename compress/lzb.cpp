#include "compress/lzb.h"

#include "compress/window_matches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

// The elements and their bits, as include/s1dpack/unpack.h describes them.
namespace {

constexpr std::uint32_t kSelectorBits = 1;
constexpr std::uint32_t kDistanceBits = 8;
constexpr std::size_t kNewMatchMin = 2;

/// The bits of the Elias-gamma code of `value` (>= 1): one for the end,
/// two for each bit after the leading 1.
std::uint32_t gamma_bits(std::size_t value)
{
    return 2 * static_cast<std::uint32_t>(std::bit_width(value) - 1) + 1;
}

// The parse: the cheapest way found to each position, in bits, through two
// kinds of state: after a match (or at the start), where literals or a new
// match may follow, and in a run of literals, which a repeated or a new
// match ends. A run's further cost depends on its length so far (the
// gamma code grows by two bits at each power of two), which the state
// carries. Each state also carries the last distance of its way; a
// position keeps, of each kind, its cheapest ways with up to kSlots
// different last distances, since a dearer way may repeat a distance that
// pays later (a row's pitch).
constexpr std::size_t kSlots = 2;
constexpr std::size_t kMatchKind = 0;
constexpr std::size_t kRunKind = 1;
constexpr std::size_t kGroup = 2 * kSlots;  // index: kind * kSlots + slot
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();

// A match this long is taken without weighing its shorter lengths or the
// ways through the positions it covers: a run of equal bytes then costs
// time in proportion to its length over this, not to its length squared.
// Below 256 the corpus's streams grow (by 0.2 % at 64); above, not a byte.
constexpr std::size_t kTakeWhole = 256;

// The parse goes through its input in parts of this many bytes, so that
// its states (48 bytes an input byte) stay some 400 KB for an input of any
// size. A part starts in the state its predecessor ended in.
constexpr std::size_t kPartBytes = std::size_t{1} << 13;

struct state {
    std::uint32_t cost = kUnreached;
    std::uint32_t length = 0;  // literals so far, or the match's length
    std::uint8_t back = 0;     // the last distance % 256
    std::uint8_t from = 0;     // the index of the state it came from
    bool repeat = false;       // reached by a match at the last distance
};

/// What a state is worth to the ways on from it: its cost, and for a run
/// of literals the gamma bits that its length has paid for already, since
/// a longer run pays the next two bits later (at the next power of two)
/// than a short one. Without them, the many short matches of data that
/// hardly repeat would break a long run, which a dearer way keeps.
std::int64_t worth(const state& s, bool run)
{
    if (s.cost == kUnreached) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(s.cost) - (run ? static_cast<std::int64_t>(gamma_bits(s.length)) : 0);
}

/// Takes the way into `group` (the slots of one kind at one position) if
/// it is worth more than the slot with the same last distance or, without
/// one, than the slot worth least.
void relax(state* group, const state& way, bool run)
{
    std::size_t target = 0;
    for (std::size_t k = 0; k < kSlots; ++k) {
        if (group[k].cost != kUnreached && group[k].back == way.back) {
            target = k;
            break;
        }
        const std::int64_t here = worth(group[k], run);
        const std::int64_t there = worth(group[target], run);
        if (here > there || (here == there && group[k].back > group[target].back)) target = k;
    }
    state& slot = group[target];
    const std::int64_t offered = worth(way, run);
    const std::int64_t held = worth(slot, run);
    if (offered < held || (offered == held && way.back < slot.back)) slot = way;
}

/// Where a part starts: the kind of its first state, its last distance
/// and, in a run, the literals before.
struct start {
    std::size_t kind = kMatchKind;
    std::uint8_t back = 1;
    std::uint32_t literals = 0;
};

struct part_parse {
    std::vector<state> states;  // (bytes + 1) groups
    std::size_t end_index = 0;  // the cheapest state at the end
};

part_parse parse(const windowed_input& input, window_matches& matches, std::size_t begin, std::size_t end,
                 const start& from_before)
{
    const std::size_t n = end - begin;
    part_parse result;
    std::vector<state>& states = result.states;
    states.assign((n + 1) * kGroup, state{});
    auto group = [&](std::size_t position, std::size_t kind) {
        return &states[position * kGroup + kind * kSlots];
    };
    group(0, from_before.kind)[0] = {0, from_before.literals, from_before.back, 0, false};
    std::vector<window_match> found;
    std::size_t covered_until = 0;  // positions before it lie inside a match taken whole
    for (std::size_t j = 0; j < n; ++j) {
        if (j < covered_until) continue;
        state* const here = &states[j * kGroup];
        const std::size_t position = begin + j;
        const std::size_t most = n - j;
        matches.advance_to(position);
        matches.find(most, found);
        // A new match may follow any state, so only the cheapest counts.
        std::uint32_t cheapest = kUnreached;
        std::size_t cheapest_from = 0;
        for (std::size_t i = 0; i < kGroup; ++i) {
            if (here[i].cost < cheapest) {
                cheapest = here[i].cost;
                cheapest_from = i;
            }
        }
        if (cheapest == kUnreached) continue;
        const bool whole = !found.empty() && found.back().length >= kTakeWhole;
        std::size_t shorter = kNewMatchMin - 1;
        for (const window_match& m : found) {
            const auto back = static_cast<std::uint8_t>(m.distance % kWindowBytes);
            for (std::size_t length = whole ? m.length : shorter + 1; length <= m.length; ++length) {
                relax(group(j + length, kMatchKind),
                      {cheapest + kSelectorBits + kDistanceBits + gamma_bits(length - 1),
                       static_cast<std::uint32_t>(length), back, static_cast<std::uint8_t>(cheapest_from),
                       false},
                      false);
            }
            shorter = m.length;
        }
        if (whole) covered_until = j + found.back().length;
        for (std::size_t slot = 0; slot < kSlots; ++slot) {
            const state& s = here[kRunKind * kSlots + slot];
            if (s.cost == kUnreached) continue;
            const std::size_t distance = s.back == 0 ? kWindowBytes : s.back;
            const std::size_t repeat = input.common_length(position, distance, most);
            const bool repeat_whole = repeat >= kTakeWhole;
            for (std::size_t length = repeat_whole ? repeat : 1; length <= repeat; ++length) {
                relax(group(j + length, kMatchKind),
                      {s.cost + kSelectorBits + gamma_bits(length), static_cast<std::uint32_t>(length),
                       s.back, static_cast<std::uint8_t>(kRunKind * kSlots + slot), true},
                      false);
            }
            if (repeat_whole) covered_until = std::max(covered_until, j + repeat);
        }
        // One more literal: the first of a run after a match, or the next.
        for (std::size_t i = 0; i < kGroup; ++i) {
            const state& s = here[i];
            if (s.cost == kUnreached) continue;
            std::uint32_t cost = s.cost + 8;
            std::uint32_t literals = 1;
            if (i < kSlots) {
                cost += kSelectorBits + gamma_bits(1);
            } else {
                literals = s.length + 1;
                cost += gamma_bits(literals) - gamma_bits(s.length);
            }
            relax(group(j + 1, kRunKind), {cost, literals, s.back, static_cast<std::uint8_t>(i), false},
                  true);
        }
    }
    result.end_index = 0;
    for (std::size_t i = 1; i < kGroup; ++i) {
        if (states[n * kGroup + i].cost < states[n * kGroup + result.end_index].cost) result.end_index = i;
    }
    return result;
}

/// Writes bits and bytes in the order the decoder reads them: a bit byte
/// takes its place in the stream when its first bit is written, as the
/// decoder reads it when it needs its first bit.
class bit_writer {
public:
    explicit bit_writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void bit(bool value)
    {
        if (mask_ == 0) {
            at_ = out_.size();
            out_.push_back(0);
            mask_ = 0x80;
        }
        if (value) out_[at_] = static_cast<std::uint8_t>(out_[at_] | mask_);
        mask_ >>= 1;
    }

    void byte(std::uint8_t value) { out_.push_back(value); }

    /// The Elias-gamma code of `value` (>= 1): for each bit after the
    /// leading 1, from the top, a 1 and the bit; then a 0.
    void gamma(std::size_t value)
    {
        for (int b = static_cast<int>(std::bit_width(value)) - 2; b >= 0; --b) {
            bit(true);
            bit((value >> b) & 1u);
        }
        bit(false);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
    unsigned mask_ = 0;
};

/// An element of the stream; literals are written when their run ends.
struct element {
    std::size_t length = 0;
    bool repeat = false;
    std::uint8_t back = 0;
};

/// Writes the elements of a part's cheapest way; a run of literals that
/// is still open at its end stays in `run_start`/`run_length`.
void write_part(const windowed_input& input, std::size_t begin, const part_parse& parsed, std::size_t n,
                bit_writer& out, std::size_t& run_start, std::size_t& run_length)
{
    // The way back from the end, as (position, state index) of each match
    // and of the last literal of each run.
    std::vector<std::pair<std::size_t, std::size_t>> way;
    std::size_t j = n;
    std::size_t index = parsed.end_index;
    while (j > 0) {
        const state& s = parsed.states[j * kGroup + index];
        way.emplace_back(j, index);
        j -= index / kSlots == kRunKind ? 1 : s.length;
        index = s.from;
    }
    std::reverse(way.begin(), way.end());
    std::size_t previous = 0;
    for (const auto& [position, at] : way) {
        const state& s = parsed.states[position * kGroup + at];
        if (at / kSlots == kRunKind) {
            if (run_length == 0) run_start = begin + previous;
            ++run_length;
        } else {
            if (run_length != 0) {
                out.bit(false);
                out.gamma(run_length);
                for (std::size_t k = 0; k < run_length; ++k) out.byte(input.data[run_start + k]);
                run_length = 0;
            }
            if (s.repeat) {
                out.bit(false);
                out.gamma(s.length);
            } else {
                out.bit(true);
                out.byte(s.back);
                out.gamma(s.length - 1);
            }
        }
        previous = position;
    }
}

}  // namespace

std::vector<std::uint8_t> compress_lzb(std::span<const std::uint8_t> data)
{
    const windowed_input input{data};
    window_matches matches(data);
    // At most the literals and, for each part, a run's gamma code and its
    // selector (under 4 bytes), beside the one of the whole input (under
    // 18): reserved at once, so that the stream never grows by copying
    // into twice its size.
    std::vector<std::uint8_t> out;
    out.reserve(data.size() + 4 * (data.size() / kPartBytes + 1) + 18);
    bit_writer writer(out);
    start next;
    std::size_t run_start = 0;
    std::size_t run_length = 0;
    for (std::size_t begin = 0; begin < data.size(); begin += kPartBytes) {
        const std::size_t end = std::min(data.size(), begin + kPartBytes);
        const part_parse parsed = parse(input, matches, begin, end, next);
        write_part(input, begin, parsed, end - begin, writer, run_start, run_length);
        const state& last = parsed.states[(end - begin) * kGroup + parsed.end_index];
        next = {parsed.end_index / kSlots, last.back,
                parsed.end_index / kSlots == kRunKind ? last.length : 0};
    }
    if (run_length != 0) {
        writer.bit(false);
        writer.gamma(run_length);
        for (std::size_t k = 0; k < run_length; ++k) writer.byte(data[run_start + k]);
    }
    return out;
}
