#include "capture/sr_reader.h"
#include "capture/zip_reader.h"

#include "tests/capture/capture_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct replayed {
    capture_failure failure;
    std::vector<pin_step> steps;
};

const channel_pins kBuilderPins{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

replayed replay(const std::vector<std::uint8_t>& archive, const channel_pins& pins = kBuilderPins)
{
    replayed out;
    out.failure = replay_sr(archive, pins, [&](std::uint64_t time, std::uint32_t levels) {
        out.steps.push_back({time, levels});
        return true;
    });
    return out;
}

capture_error error_of(const std::vector<std::uint8_t>& archive)
{
    const sr_header header = read_sr_header(archive);
    if (header.failure.error != capture_error::none) return header.failure.error;
    return replay(archive, channel_pins(header.channels.names.size(), kNoPin)).failure.error;
}

const std::vector<pin_step> kSteps = steps_of_writes({{true, 0x40}, {false, 0xA5}}, {});

TEST(sr_reader, a_session_gives_back_the_steps_at_its_sample_times)
{
    // At 10 MHz a sample every 100 ns; the builder's steps fall on multiples
    // of 100 ns, so each is seen at its own time. Stored and deflated, in
    // chunks of 7 samples (so a chunk ends mid-write) and in one.
    for (const bool deflate : {false, true}) {
        for (const std::size_t chunk : {std::size_t{7}, std::size_t{100000}}) {
            SCOPED_TRACE(std::to_string(deflate) + " " + std::to_string(chunk));
            const std::vector<std::uint8_t> archive = sr_of(kSteps, 10'000'000, deflate, chunk);
            const sr_header header = read_sr_header(archive);
            ASSERT_EQ(header.failure.error, capture_error::none);
            EXPECT_EQ(header.channels.names,
                      std::vector<std::string>(std::begin(kBuilderChannels), std::end(kBuilderChannels)));
            EXPECT_EQ(header.channels.resolution_ps, 100'000u);
            const replayed out = replay(archive);
            ASSERT_EQ(out.failure.error, capture_error::none);
            ASSERT_EQ(out.steps.size(), kSteps.size());
            for (std::size_t i = 0; i < kSteps.size(); ++i) {
                EXPECT_EQ(out.steps[i].time_ps, kSteps[i].time_ps) << i;
                EXPECT_EQ(out.steps[i].pins, kSteps[i].pins) << i;
            }
        }
    }
}

TEST(sr_reader, sample_times_at_a_rate_that_does_not_divide_a_second)
{
    // 3 Hz: sample 4 is at 4/3 s = 1333333333333.33 ps, cut to the ps.
    // Five samples of two bytes each, the low byte first: 0, 0, 0, 0, 1.
    const std::vector<std::uint8_t> samples{0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    const std::vector<std::uint8_t> archive =
        zip_of({{"metadata", bytes_of(sr_metadata("3 Hz")), false}, {"logic-1-1", samples, false}});
    const replayed out = replay(archive);
    ASSERT_EQ(out.failure.error, capture_error::none);
    ASSERT_EQ(out.steps.size(), 2u);
    EXPECT_EQ(out.steps[1].time_ps, 1'333'333'333'333u);
}

TEST(sr_reader, sample_rates)
{
    const std::vector<std::pair<std::string, std::uint64_t>> rates{
        {"1 Hz", 1},          {"24 MHz", 24'000'000},       {"24MHz", 24'000'000}, {"1.5 GHz", 1'500'000'000},
        {"100 kHz", 100'000}, {"100 GHz", 100'000'000'000},
    };
    for (const auto& [text, hertz] : rates) EXPECT_EQ(parse_sample_rate(text), hertz) << text;
    for (const std::string text :
         {"0 Hz", "101 GHz", "MHz", "1 THz", "-1 Hz", "99999999999999999999 Hz", "1e6 Hz", ""})
        EXPECT_EQ(parse_sample_rate(text), std::nullopt) << text;
}

struct hostile_case {
    const char* name;
    std::vector<std::uint8_t> archive;
    capture_error error;
};

std::vector<std::uint8_t> with_samples(std::string_view metadata, std::vector<zip_item> chunks)
{
    chunks.insert(chunks.begin(), {"metadata", bytes_of(metadata), false});
    return zip_of(chunks);
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// Where the central directory begins: the end record's offset of it, four
// bytes, the low byte first, from six bytes before the archive's end.
std::size_t directory_offset(const std::vector<std::uint8_t>& archive)
{
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 4; ++i) offset |= std::size_t{archive[archive.size() - 6 + i]} << (8 * i);
    return offset;
}

// A zip whose one entry of `samples`, deflated, states `size` bytes inflated.
std::vector<std::uint8_t> stating_size(std::uint32_t size, std::vector<std::uint8_t> samples = {0, 0})
{
    std::vector<std::uint8_t> archive = with_samples(sr_metadata("1 MHz"), {{"logic-1-1", samples, true}});
    // The last central record's inflated size: 24 bytes into it; it is
    // the second record, 46 + 8 bytes ("metadata") after the first.
    const std::size_t directory = directory_offset(archive);
    const std::size_t field = directory + 46 + 8 + 24;
    for (unsigned i = 0; i < 4; ++i) archive[field + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return archive;
}

TEST(sr_reader, hostile_sessions_are_refused)
{
    const std::vector<std::uint8_t> good = sr_of(kSteps, 10'000'000, true);
    const std::string meta = sr_metadata("1 MHz");
    const std::vector<std::uint8_t> two_samples{0, 0, 1, 0};
    // A deflated gigabyte of zeros would be a megabyte: the directory
    // stating it is enough to refuse it unread.
    const std::vector<hostile_case> cases{
        {"empty", {}, capture_error::zip_malformed},
        {"truncated to half", cut(good, good.size() / 2), capture_error::zip_malformed},
        {"truncated by one byte", cut(good, good.size() - 1), capture_error::zip_malformed},
        {"no metadata", zip_of({{"logic-1-1", two_samples, false}}), capture_error::sr_no_metadata},
        {"no device", with_samples("[global]\n", {}), capture_error::sr_no_metadata},
        {"no samplerate", with_samples("[device 1]\ncapturefile=logic-1\ntotal probes=1\nunitsize=1\n", {}),
         capture_error::sr_bad_samplerate},
        {"samplerate 0", with_samples("[device 1]\ncapturefile=logic-1\nsamplerate=0 Hz\n", {}),
         capture_error::sr_bad_samplerate},
        {"samplerate 1 THz", with_samples("[device 1]\ncapturefile=logic-1\nsamplerate=1000 GHz\n", {}),
         capture_error::sr_bad_samplerate},
        {"unitsize 9",
         with_samples("[device 1]\ncapturefile=logic-1\nsamplerate=1 MHz\ntotal probes=8\nunitsize=9\n", {}),
         capture_error::sr_bad_metadata},
        {"more probes than the unit holds",
         with_samples("[device 1]\ncapturefile=logic-1\nsamplerate=1 MHz\ntotal probes=9\nunitsize=1\n", {}),
         capture_error::sr_bad_metadata},
        {"a probe beyond the count",
         with_samples(
             "[device 1]\ncapturefile=logic-1\nsamplerate=1 MHz\ntotal probes=1\nunitsize=1\nprobe2=X\n",
             {{"logic-1-1", {0}, false}}),
         capture_error::sr_bad_metadata},
        {"no samples", with_samples(meta, {}), capture_error::sr_missing_chunk},
        {"a chunk missing",
         with_samples(meta, {{"logic-1-1", two_samples, false}, {"logic-1-3", two_samples, false}}),
         capture_error::sr_missing_chunk},
        {"half a sample", with_samples(meta, {{"logic-1-1", {0, 0, 1}, false}}),
         capture_error::sr_bad_metadata},
        {"zip bomb: an entry stating 1 GiB", stating_size(1u << 30), capture_error::zip_too_large},
        {"an entry inflating to less than it states", stating_size(4), capture_error::zip_inflate},
        // Its 4 bytes inflate into a room of the stated 2 and one more: a
        // stream never writes past what its entry states.
        {"an entry inflating past what it states", stating_size(2, {0, 0, 1, 0}), capture_error::zip_inflate},
        {"stored samples are taken as they are",
         with_samples(meta, {{"logic-1-1", std::vector<std::uint8_t>(64, 0xFF), false}}),
         capture_error::none},
    };
    for (const hostile_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.archive), c.error);
    }
}

TEST(sr_reader, a_corrupt_deflate_stream_and_zip64_are_refused)
{
    std::vector<std::uint8_t> archive = sr_of(kSteps, 10'000'000, true, 100000);
    // The last entry's data ends just before the central directory: break its end.
    const std::size_t directory = directory_offset(archive);
    for (std::size_t i = directory - 8; i < directory; ++i) archive[i] = 0xFF;
    EXPECT_EQ(error_of(archive), capture_error::zip_inflate);
    // ZIP64: the end record's directory offset 0xFFFFFFFF.
    std::vector<std::uint8_t> zip64 = sr_of(kSteps, 10'000'000, false);
    for (std::size_t i = zip64.size() - 6; i < zip64.size() - 2; ++i) zip64[i] = 0xFF;
    EXPECT_EQ(error_of(zip64), capture_error::zip_unsupported);
}

TEST(sr_reader, an_entry_takes_its_own_size_and_a_byte)
{
    // fuzz_sr found the room of a deflated entry grown from its size to one
    // byte more, which let the vector double it: 64 MiB became 128.
    const std::vector<std::uint8_t> samples(100'000, 0x5A);
    const std::vector<std::uint8_t> archive = zip_of({{"logic-1-1", samples, true}});
    const zip_directory directory = read_zip_directory(archive);
    ASSERT_EQ(directory.error, capture_error::none);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(zip_entry_bytes(archive, directory.entries[0], out), capture_error::none);
    EXPECT_EQ(out, samples);
    EXPECT_LE(out.capacity(), samples.size() + 1);
}

TEST(sr_reader, the_whole_session_may_not_inflate_past_4_gib)
{
    // 65 entries each stating 64 MiB: 4160 MiB > 4096 MiB, refused before
    // any is inflated.
    std::vector<zip_item> chunks;
    for (int k = 1; k <= 65; ++k) chunks.push_back({"logic-1-" + std::to_string(k), {0, 0}, false});
    std::vector<std::uint8_t> archive = with_samples(sr_metadata("1 MHz"), chunks);
    const zip_directory directory = read_zip_directory(archive);
    ASSERT_EQ(directory.error, capture_error::none);
    // Each central record of "logic-1-N" (9 or 10 characters) states its
    // inflated size 24 bytes into it.
    const std::size_t first = directory_offset(archive);
    std::size_t at = first + 46 + 8;  // past "metadata"'s record
    for (int k = 1; k <= 65; ++k) {
        const std::size_t name = k < 10 ? 9 : 10;
        const std::uint32_t size = 64u << 20;
        for (unsigned i = 0; i < 4; ++i) archive[at + 24 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        at += 46 + name;
    }
    EXPECT_EQ(error_of(archive), capture_error::zip_too_large);
}

}  // namespace
