/*
 * Reads the channels and the samples of a sigrok session out of its zip archive. Both public
 * functions start with open_session, which reads the directory, then the metadata, then collects
 * the sample chunks; the first error ends that sequence. read_sr_header keeps just the names and
 * the sample period, while replay_sr inflates the chunks one after another and translates each
 * sample to pin levels through a lookup table. Nothing is kept between the two calls, so the pins
 * given to replay_sr must be in the channel order of the same archive's header.
 */
#include "capture/sr_reader.h"

#include "capture/zip_reader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct sr_session {
    capture_failure failure;
    zip_directory zip;
    std::vector<std::string> names;
    std::uint64_t rate_hz = 0;
    unsigned unit_bytes = 0;
    // Found by lookup in zip above, in sample order; zip has to stay with them for as long as they
    // are used.
    std::vector<const zip_entry*> chunks;
};

capture_failure fails(capture_error error)
{
    return {error, 0};
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<unsigned> small_number(std::string_view text, unsigned largest)
{
    unsigned value = 0;
    // Four digits at most keep the sum below far from overflowing. Leading zeros count as digits:
    // "0008" is 8, "00008" is refused.
    if (text.empty() || text.size() > 4) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > largest) return std::nullopt;
    return value;
}

// The keys of [device 1] that a logic capture needs.
capture_error read_metadata(std::string_view text, sr_session& session, std::string& capture_file)
{
    bool in_device = false, have_device = false;
    std::optional<unsigned> channels, unit;
    std::vector<std::pair<unsigned, std::string_view>> probes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its line end; then the whole rest is taken, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.front() == '[') {
            in_device = line == "[device 1]";
            have_device = have_device || in_device;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_device || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals)),
                               value = trimmed(line.substr(equals + 1));
        if (key == "capturefile") capture_file = value;
        if (key == "total probes") channels = small_number(value, kMaxSrChannels);
        if (key == "unitsize") unit = small_number(value, 8);
        if (key == "samplerate") {
            const std::optional<std::uint64_t> rate = parse_sample_rate(value);
            if (!rate) return capture_error::sr_bad_samplerate;
            session.rate_hz = *rate;
        }
        // The prefix alone decides, so a key such as "probes" is refused because no number follows
        // it. "total probes" does not start with the prefix and is not caught here.
        if (key.substr(0, 5) == "probe") {
            const std::optional<unsigned> number = small_number(key.substr(5), kMaxSrChannels);
            if (!number || *number == 0) return capture_error::sr_bad_metadata;
            // The names wait in a list because "total probes" may come after them; their numbers
            // are checked against it once the text is read.
            probes.emplace_back(*number, value);
        }
    }
    if (!have_device || capture_file.empty()) return capture_error::sr_no_metadata;
    if (session.rate_hz == 0) return capture_error::sr_bad_samplerate;
    // Each channel needs its own bit in the unit: 13 channels fit unitsize 2 with its 16 bits, but
    // not unitsize 1. A value that small_number refused is empty and ends here as well.
    if (!channels || *channels == 0 || !unit || *unit == 0 || *channels > *unit * 8)
        return capture_error::sr_bad_metadata;
    session.unit_bytes = *unit;
    session.names.assign(*channels, std::string());
    for (const auto& [number, name] : probes) {
        if (number > *channels) return capture_error::sr_bad_metadata;
        session.names[number - 1] = name;
    }
    return capture_error::none;
}

// logic-1-1, logic-1-2, ... in order, or a version 1 file's one logic-1.
capture_error find_chunks(const std::string& capture_file, sr_session& session)
{
    std::uint64_t total = 0;
    for (std::size_t k = 1;; ++k) {
        const zip_entry* chunk = find_zip_entry(session.zip, capture_file + "-" + std::to_string(k));
        if (chunk == nullptr) break;
        session.chunks.push_back(chunk);
    }
    if (session.chunks.empty()) {
        // Tried only when no numbered chunk exists, so a numbered set takes precedence over a
        // plain entry.
        if (const zip_entry* whole = find_zip_entry(session.zip, capture_file))
            session.chunks.push_back(whole);
    }
    // A chunk numbered past a gap is a file cut short or put together wrongly.
    const std::string next = capture_file + "-" + std::to_string(session.chunks.size() + 2);
    // With chunks 1, 2 and 4 the loop stops at 3 with two chunks found, and the number tried here
    // is 2 + 2 = 4, which exists: chunk 3 is missing.
    if (session.chunks.empty() || find_zip_entry(session.zip, next) != nullptr)
        return capture_error::sr_missing_chunk;
    for (const zip_entry* chunk : session.chunks) {
        // replay_sr takes a whole unit at each step, so a chunk ending inside a sample would make
        // it index past the end.
        if (chunk->bytes % session.unit_bytes != 0) return capture_error::sr_bad_metadata;
        total += chunk->bytes;
    }
    // The sum comes from the sizes in the directory, so the limit applies before any chunk is
    // inflated. Exactly kMaxSampleBytes still passes.
    return total > kMaxSampleBytes ? capture_error::zip_too_large : capture_error::none;
}

sr_session open_session(std::span<const std::uint8_t> archive)
{
    sr_session session;
    session.zip = read_zip_directory(archive);
    if (session.zip.error != capture_error::none) {
        session.failure = fails(session.zip.error);
        return session;
    }
    const zip_entry* metadata = find_zip_entry(session.zip, "metadata");
    if (metadata == nullptr) {
        session.failure = fails(capture_error::sr_no_metadata);
        return session;
    }
    std::vector<std::uint8_t> text;
    // The metadata is a few hundred bytes; a megabyte is no sigrok file's.
    constexpr std::uint64_t kMaxMetadataBytes = 1 << 20;
    // The size is tested first, so an oversized entry is never unpacked.
    capture_error error = metadata->bytes > kMaxMetadataBytes ? capture_error::zip_too_large
                                                              : zip_entry_bytes(archive, *metadata, text);
    std::string capture_file;
    if (error == capture_error::none) {
        error = read_metadata(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                              session, capture_file);
    }
    if (error == capture_error::none) error = find_chunks(capture_file, session);
    session.failure = fails(error);
    return session;
}

// Sample i's time, i / rate seconds, in picoseconds: whole seconds, then
// the rest of a second exactly but for the last picosecond.
std::optional<std::uint64_t> sample_time_ps(std::uint64_t sample, std::uint64_t rate_hz)
{
    constexpr std::uint64_t kPsPerSecond = 1'000'000'000'000;
    const std::uint64_t seconds = sample / rate_hz, rest = sample % rate_hz;
    // 2^64 - 1 ps hold 18,446,744 whole seconds. Stopping one second earlier leaves room for the
    // part of a second added below.
    if (seconds > ~std::uint64_t{0} / kPsPerSecond - 1) return std::nullopt;
    const std::uint64_t whole = kPsPerSecond / rate_hz, part = kPsPerSecond % rate_hz;
    // At 24 MHz whole is 41,666 ps and part 16,000,000. Sample 3 gives 3 * 41,666 = 124,998 plus 3
    // * 16,000,000 / 24,000,000 = 2, so 125,000 ps. The product is taken in floating point because
    // at high rates it can exceed 64 bits.
    const auto fraction = static_cast<std::uint64_t>(static_cast<long double>(rest) * part / rate_hz);
    return seconds * kPsPerSecond + rest * whole + fraction;
}

// For each byte of a sample and each of its values, the pin bits it sets;
// `mapped` the pin bits some channel carries.
struct sample_pins {
    std::array<std::array<std::uint32_t, 256>, 8> set{};
    std::uint32_t mapped = 0;
};

// Builds the table once so that replay_sr needs one lookup per byte instead of one test per
// channel. Channel 9 is bit 1 of byte 1. With channel 0 on pin 3 and channel 1 on pin 5, byte 0
// with value 3 yields the bits 0x28.
sample_pins pins_of_samples(const channel_pins& pins)
{
    sample_pins table;
    for (std::size_t channel = 0; channel < pins.size(); ++channel) {
        if (pins[channel] == kNoPin) continue;
        const std::uint32_t bit = std::uint32_t{1} << pins[channel];
        table.mapped |= bit;
        for (unsigned value = 0; value < 256; ++value) {
            if ((value >> (channel % 8) & 1) != 0) table.set[channel / 8][value] |= bit;
        }
    }
    return table;
}

}  // namespace

sr_header read_sr_header(std::span<const std::uint8_t> archive)
{
    sr_session session = open_session(archive);
    sr_header header;
    header.failure = session.failure;
    if (session.failure.error != capture_error::none) return header;
    header.channels.names = std::move(session.names);
    header.channels.resolution_ps = sample_period_ps(session.rate_hz);
    return header;
}

capture_failure replay_sr(std::span<const std::uint8_t> archive, const channel_pins& pins,
                          const pin_sink& sink)
{
    const sr_session session = open_session(archive);
    if (session.failure.error != capture_error::none) return session.failure;
    // The table is built from pins and has 8 bytes of 8 channels; equal lengths keep the channel
    // index within the 64 that the metadata allows.
    if (pins.size() != session.names.size()) return fails(capture_error::no_channels);
    const sample_pins table = pins_of_samples(pins);
    const unsigned unit = session.unit_bytes;
    std::vector<std::uint8_t> samples;
    std::uint64_t index = 0;
    std::uint32_t shown = 0;
    bool any = false;
    for (const zip_entry* chunk : session.chunks) {
        if (const capture_error error = zip_entry_bytes(archive, *chunk, samples);
            error != capture_error::none)
            return fails(error);
        // index runs on across the chunks, since sample times count from the start of the capture.
        for (std::size_t at = 0; at < samples.size(); at += unit, ++index) {
            // Pins without a channel keep their idle level. Mapped ones start at 0 and are raised
            // by the table, so a low sample bit really reads as low.
            std::uint32_t level = kIdlePins & ~table.mapped;
            for (unsigned b = 0; b < unit; ++b) level |= table.set[b][samples[at + b]];
            // The first sample is passed on whatever its level, which gives the sink a starting
            // state; after that only changes are.
            if (any && level == shown) continue;
            const std::optional<std::uint64_t> time = sample_time_ps(index, session.rate_hz);
            if (!time) return fails(capture_error::time_overflow);
            any = true;
            shown = level;
            // A stop asked for by the sink is reported as success.
            if (!sink(*time, level)) return {};
        }
    }
    return {};
}
