/*
 * Builds bus captures as a list of pin words at rising times and turns them into capture files.
 * Writes become steps with chosen timings, optionally after a reset pulse; the steps are then
 * either written as a VCD, which records changes, or sampled at a fixed rate into a sigrok
 * session, which is a zip archive made here too. Bit k of a pin word is channel k of
 * kBuilderChannels throughout, so the pin masks, the VCD wires and the session's probes must keep
 * the same order.
 */
#include "tests/capture/capture_builder.h"

#include <algorithm>
#include <cstdlib>

// stb_image_write's deflate, compiled with its PNG writer
// (image/stb_implementation.cpp) but not declared in its header.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace {

// Thirteen pins, bits 0 to 12, all high (0x1FFF). The control pins are active low, so high means
// that no access and no reset is going on.
constexpr std::uint32_t kIdle = (1u << 13) - 1;
constexpr std::uint32_t kA0 = 1u << 8, kWr = 1u << 9, kCs = 1u << 10, kRes = 1u << 12;

// Lowest byte first: 0x04034B50 in 4 bytes gives 50 4B 03 04. `bytes` is at most 4, as a shift by
// 32 or more is undefined; higher bytes of the value are dropped.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Zip's method 8 holds bare deflate data, so the zlib wrapping is cut off. The input is copied
// because the compressor takes a pointer to data that is not const.
std::vector<std::uint8_t> raw_deflate(const std::vector<std::uint8_t>& bytes)
{
    int length = 0;
    std::vector<std::uint8_t> copy = bytes;
    unsigned char* zlib = stbi_zlib_compress(copy.data(), static_cast<int>(copy.size()), &length, 8);
    // A zlib stream: two header bytes, the deflate data, four of Adler-32.
    std::vector<std::uint8_t> deflated(zlib + 2, zlib + length - 4);
    // The compressor's buffer belongs to the caller; it is freed only after the deflate data has
    // been copied out.
    std::free(zlib);
    return deflated;
}

}  // namespace

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::vector<bus_write> command(std::uint8_t code, std::vector<std::uint8_t> parameters)
{
    std::vector<bus_write> writes{{true, code}};
    for (const std::uint8_t p : parameters) writes.emplace_back(false, p);
    return writes;
}

// With the default timing and start, the first write's data appears at 1.0 us, the strobe falls at
// 1.1 and rises at 1.4, the data goes at 1.5 and the next write begins at 1.7 us. A setup_ps other
// than 0 must not exceed strobe_ps, or the step that brings the byte would lie before the strobe's
// start and break the time order.
std::vector<pin_step> steps_of_writes(const std::vector<bus_write>& writes, const write_timing& timing,
                                      std::uint64_t start_ps)
{
    std::vector<pin_step> steps{{0, kIdle}};
    std::uint64_t t = start_ps;
    for (const auto& [a0, byte] : writes) {
        // Clears the data bits and A0 and leaves the control pins high: command 0x40 gives 0x1F40,
        // parameter 0x30 gives 0x1E30.
        const std::uint32_t data = (kIdle & ~0x1FFu) | byte | (a0 ? kA0 : 0);
        // Flipping the eight data bits makes each data line change when the byte arrives, so the
        // setup counts from that later step. A0 has its final level from the start.
        const std::uint32_t early = timing.setup_ps == 0 ? data : data ^ 0xFFu;
        steps.push_back({t, early});
        t += timing.lead_ps;
        steps.push_back({t, early & ~(kWr | kCs)});
        // With a strobe of 300 ns and a setup of 100 ns, the byte appears 200 ns into the strobe.
        if (timing.setup_ps != 0)
            steps.push_back({t + timing.strobe_ps - timing.setup_ps, data & ~(kWr | kCs)});
        t += timing.strobe_ps;
        steps.push_back({t, data});
        t += timing.hold_ps;
        // Ends the hold by clearing the data bits; A0 stays until the next write. For a byte of
        // 00h the word does not change here.
        steps.push_back({t, (data & ~0xFFu)});
        t += timing.gap_ps;
    }
    return steps;
}

std::vector<pin_step> steps_with_reset(const std::vector<bus_write>& writes, const write_timing& timing,
                                       std::uint64_t low_ps, std::uint64_t wait_ps, std::uint64_t start_ps)
{
    std::vector<pin_step> steps{{0, kIdle}, {start_ps, kIdle & ~kRes}, {start_ps + low_ps, kIdle}};
    const std::vector<pin_step> rest = steps_of_writes(writes, timing, start_ps + low_ps + wait_ps);
    // Skips the idle step at time 0 that steps_of_writes puts first, which would send the time
    // backwards after the reset.
    steps.insert(steps.end(), rest.begin() + 1, rest.end());
    return steps;
}

std::string vcd_of(const std::vector<pin_step>& steps, std::uint64_t timescale_ps)
{
    static constexpr std::string_view kUnits[] = {"ps", "ns", "us", "ms", "s"};
    std::uint64_t count = timescale_ps;
    std::size_t unit = 0;
    // Finds the largest unit that fits: 10,000 ps becomes "10 ns". The division drops remainders,
    // so only powers of ten come out right.
    while (count >= 1000) {
        count /= 1000;
        ++unit;
    }
    std::string text = "$date today $end\n$timescale " + std::to_string(count) + " " +
                       std::string(kUnits[unit]) + " $end\n$scope module bus $end\n";
    // The wires' identifiers are single characters from '!' for D0 up to '-' for RES#; the value
    // changes below use the same ones.
    for (std::size_t k = 0; k < std::size(kBuilderChannels); ++k)
        text += "$var wire 1 " + std::string(1, static_cast<char>('!' + k)) + " " +
                std::string(kBuilderChannels[k]) + " $end\n";
    text += "$upscope $end\n$enddefinitions $end\n";
    // The start value does not matter: the first step writes the level of each pin, changed or
    // not.
    std::uint32_t shown = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        text += "#" + std::to_string(steps[i].time_ps / timescale_ps) + "\n";
        if (i == 0) text += "$dumpvars\n";
        for (std::size_t k = 0; k < std::size(kBuilderChannels); ++k) {
            // Whether pin k changed, from the two words' difference: GCC 12
            // for 32-bit MinGW, from -O1 on, compiled the comparison of the
            // pin's two levels as bools as if only the old level counted,
            // so that a pin rising was left out of the capture.
            const bool level = (steps[i].pins >> k & 1) != 0;
            const bool changed = ((steps[i].pins ^ shown) >> k & 1) != 0;
            if (i == 0 || changed) text += std::string(level ? "1" : "0") + static_cast<char>('!' + k) + "\n";
        }
        if (i == 0) text += "$end\n";
        shown = steps[i].pins;
    }
    return text;
}

std::string sr_metadata(std::string_view samplerate)
{
    std::string text =
        "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=13\nsamplerate=" +
        std::string(samplerate) + "\ntotal analog=0\n";
    for (std::size_t k = 0; k < std::size(kBuilderChannels); ++k)
        text += "probe" + std::to_string(k + 1) + "=" + std::string(kBuilderChannels[k]) + "\n";
    // Thirteen channels need two bytes a sample, which is the width sr_of writes.
    return text + "unitsize=2\n";
}

// `steps` must not be empty and `rate_hz` not 0. A sample shows the latest step at or before its
// time, so a level shorter than a sample period can be missed.
std::vector<std::uint8_t> sr_of(const std::vector<pin_step>& steps, std::uint64_t rate_hz, bool deflate,
                                std::size_t chunk_samples)
{
    std::vector<zip_item> items{
        {"version", bytes_of("2"), false},
        {"metadata", bytes_of(sr_metadata(std::to_string(rate_hz) + " Hz")), deflate}};
    const std::uint64_t end = steps.back().time_ps;
    std::vector<std::uint8_t> chunk;
    std::size_t step = 0, chunks = 0;
    // Each time is worked out from i, so rounding does not add up: at 24 MHz sample 1 is at 41,666
    // ps and sample 3 at 125,000 ps.
    for (std::uint64_t i = 0;; ++i) {
        // Sample i at i / rate seconds, exactly.
        const std::uint64_t t = i * 1'000'000'000'000 / rate_hz;
        // A sample exactly at the last step is still taken: at 1 MHz with the last step at 2 us
        // there are three.
        if (t > end) break;
        while (step + 1 < steps.size() && steps[step + 1].time_ps <= t) ++step;
        put_le(chunk, steps[step].pins, 2);
        if (chunk.size() == chunk_samples * 2) {
            items.push_back({"logic-1-" + std::to_string(++chunks), chunk, deflate});
            chunk.clear();
        }
    }
    // The rest goes into a shorter last entry; when the samples fill the chunks exactly, no empty
    // entry is added.
    if (!chunk.empty()) items.push_back({"logic-1-" + std::to_string(++chunks), chunk, deflate});
    return zip_of(items);
}

std::vector<std::uint8_t> zip_of(const std::vector<zip_item>& items)
{
    std::vector<std::uint8_t> zip, directory;
    for (const zip_item& item : items) {
        const std::vector<std::uint8_t> data = item.deflate ? raw_deflate(item.bytes) : item.bytes;
        // Taken before the local header is appended, since the central record must point at that
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t method = item.deflate ? 8 : 0;
        const auto name_bytes = static_cast<std::uint32_t>(item.name.size());
        // Local header: signature, version 2.0, flags, method, time, date,
        // CRC-32 (left 0: the reader does not check it), sizes, name, extra.
        put_le(zip, 0x04034B50, 4);
        put_le(zip, 20, 2);
        put_le(zip, 0, 2);
        put_le(zip, method, 2);
        put_le(zip, 0, 4);
        put_le(zip, 0, 4);
        put_le(zip, static_cast<std::uint32_t>(data.size()), 4);
        put_le(zip, static_cast<std::uint32_t>(item.bytes.size()), 4);
        put_le(zip, name_bytes, 2);
        put_le(zip, 0, 2);
        zip.insert(zip.end(), item.name.begin(), item.name.end());
        zip.insert(zip.end(), data.begin(), data.end());
        // Central record: signature, made by, needed, flags, method, time,
        // date, CRC, sizes, name, extra, comment, disk, attributes, offset.
        put_le(directory, 0x02014B50, 4);
        put_le(directory, 20, 2);
        put_le(directory, 20, 2);
        put_le(directory, 0, 2);
        put_le(directory, method, 2);
        put_le(directory, 0, 4);
        put_le(directory, 0, 4);
        put_le(directory, static_cast<std::uint32_t>(data.size()), 4);
        put_le(directory, static_cast<std::uint32_t>(item.bytes.size()), 4);
        put_le(directory, name_bytes, 2);
        put_le(directory, 0, 2);
        put_le(directory, 0, 2);
        put_le(directory, 0, 2);
        put_le(directory, 0, 2);
        put_le(directory, 0, 4);
        put_le(directory, offset, 4);
        directory.insert(directory.end(), item.name.begin(), item.name.end());
    }
    // Also taken before appending: the end record needs the place where the directory starts.
    const auto directory_offset = static_cast<std::uint32_t>(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    put_le(zip, 0x06054B50, 4);
    put_le(zip, 0, 4);  // disk numbers
    // The entry count goes in twice, for this disk and for the whole archive, in 16 bits each.
    put_le(zip, static_cast<std::uint32_t>(items.size()), 2);
    put_le(zip, static_cast<std::uint32_t>(items.size()), 2);
    put_le(zip, static_cast<std::uint32_t>(directory.size()), 4);
    put_le(zip, directory_offset, 4);
    put_le(zip, 0, 2);
    return zip;
}
