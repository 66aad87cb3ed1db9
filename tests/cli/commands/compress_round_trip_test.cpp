// Every pixel mode, layout and output of s1dpack, compressed with each
// scheme (and auto) and decoded again by the firmware's decoders as the C
// compiler builds them: the bytes must be those that the same command
// writes without --compress, and a screen's each layer those of its plain
// array.

#include "tests/bmp_builder.h"
#include "tests/cli/cli_fixtures.h"
#include "tests/compress/compress_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

/// The bytes of the arrays that a C source defines, one after the other
/// (a plane each with --layout planes): the hex numbers between each "= {"
/// and its "};".
std::vector<std::uint8_t> array_bytes(const std::string& source)
{
    std::vector<std::uint8_t> bytes;
    const std::regex hex("0x([0-9a-f]{2})");
    for (std::size_t begin = source.find("= {"); begin != std::string::npos;
         begin = source.find("= {", begin)) {
        const std::size_t end = source.find("};", begin);
        const std::string body = source.substr(begin, end - begin);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator();
             ++it) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul((*it)[1].str(), nullptr, 16)));
        }
        begin = end;
    }
    return bytes;
}

/// The bytes of the array `name` that a C source defines.
std::vector<std::uint8_t> array_named(const std::string& source, const std::string& name)
{
    const std::size_t at = source.find("const uint8_t " + name + "[");
    if (at == std::string::npos) return {};
    const std::size_t end = source.find("};", at);
    return array_bytes(source.substr(at, end + 2 - at));
}

std::vector<std::uint8_t> bytes_of(const std::string& text)
{
    return {text.begin(), text.end()};
}

/// The number a header defines as `name` (a screen's with a u), or -1.
long defined(const std::string& header, const std::string& name)
{
    std::smatch found;
    if (!std::regex_search(header, found, std::regex("#define " + name + " ([0-9]+)u?\\s"))) return -1;
    return std::stol(found[1].str());
}

/// Random colours: nothing repeats, every literal path is taken.
std::string random_picture()
{
    std::mt19937 random(11);
    std::vector<std::vector<rgb>> rows(13, std::vector<rgb>(37));
    for (auto& row : rows) {
        for (auto& pixel : row) {
            const auto value = static_cast<std::uint32_t>(random());
            pixel = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value >> 16)};
        }
    }
    return make_bmp({.rows = rows});
}

/// A photo-like picture: a sky gradient, a shaded disc and a flat ground,
/// the repeats a real picture's rows have.
std::string photo_picture()
{
    return make_bmp(96, 40, [](std::uint32_t x, std::uint32_t y) {
        const double dx = static_cast<double>(x) - 60.0;
        const double dy = static_cast<double>(y) - 18.0;
        double v = y < 28 ? 230.0 - 4.0 * y : 90.0;
        if (dx * dx + dy * dy < 144.0) v = 40.0 + 12.0 * std::sqrt(dx * dx + dy * dy);
        const auto level = static_cast<std::uint8_t>(v);
        return rgb{level, level, level};
    });
}

struct round_trip_case {
    std::string name;
    std::vector<std::string> command;  // without -f, -o, --compress
    std::string format;                // bin or c
};

std::vector<round_trip_case> round_trip_cases()
{
    std::vector<round_trip_case> cases;
    for (const char* picture : {"random", "photo"}) {
        for (const char* bpp : {"1", "2", "4"}) {
            for (const char* format : {"bin", "c"}) {
                const std::string name = std::string(picture) + "_" + bpp + "bpp_" + format;
                const std::vector<std::string> image{"image", "--bpp", bpp, std::string(picture) + ".bmp"};
                auto with = [&](std::vector<std::string> extra) {
                    std::vector<std::string> command = image;
                    command.insert(command.begin() + 1, extra.begin(), extra.end());
                    return command;
                };
                cases.push_back({name + "_packed", image, format});
                cases.push_back({name + "_planes", with({"--layout", "planes"}), format});
                cases.push_back({name + "_stride_50", with({"--stride", "50"}), format});
            }
        }
    }
    for (const char* bpp : {"1", "2", "4"}) {
        cases.push_back({std::string("font_") + bpp + "bpp_c", {"font", "--bpp", bpp}, "c"});
        for (const char* format : {"bin", "c"}) {
            const std::string name = std::string("screen_") + bpp + "bpp_" + format;
            // Two layers at 1 bit a pixel; the controller shows one at 2 and 4.
            std::vector<std::string> screen{"screen", "--panel",  "96x40",    "--bpp",
                                            bpp,      "--layer1", "photo.bmp"};
            if (std::string(bpp) == "1") screen.insert(screen.end(), {"--layer2", "random.bmp"});
            std::vector<std::string> strided = screen;
            strided.insert(strided.end(), {"--stride", "60"});
            cases.push_back({name, screen, format});
            cases.push_back({name + "_stride_60", strided, format});
        }
    }
    return cases;
}

/// A stream of a compressed output, the scheme it is in, and the bytes
/// it must give.
struct stream_of {
    std::vector<std::uint8_t> stream;
    compression scheme;
    std::vector<std::uint8_t> expected;
};

/// The streams of the output of `c` with --compress `scheme`, written as
/// `name`, against the plain output `plain` (a source or a bin file).
std::vector<stream_of> streams_of(const round_trip_case& c, compression scheme, const std::string& name,
                                  const std::string& plain)
{
    const bool screen = c.command.front() == "screen";
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::vector<stream_of> streams;
    if (c.format == "bin") {
        std::vector<std::uint8_t> stream = bytes_of(file_bytes(name + (screen ? ".vram" : ".bin")));
        compression in = scheme;
        if (scheme == compression::automatic) {
            // The first byte names the scheme.
            in = compression_of_number(stream.empty() ? -1 : stream.front()).value_or(compression::automatic);
            if (!stream.empty()) stream.erase(stream.begin());
        }
        streams.push_back({stream, in, bytes_of(plain)});
        return streams;
    }
    const std::string source = file_bytes(name + ".c");
    const std::string header = file_bytes(name + ".h");
    if (!screen) {
        const compression in =
            scheme == compression::automatic
                ? compression_of_number(static_cast<int>(defined(header, upper + "_COMPRESSION")))
                      .value_or(compression::automatic)
                : scheme;
        const std::vector<std::uint8_t> stream = array_bytes(source);
        EXPECT_EQ(defined(header, upper + "_COMPRESSED_BYTES"), static_cast<long>(stream.size())) << name;
        EXPECT_EQ(defined(header, upper + "_COMPRESSION"), compression_number(in)) << name;
        streams.push_back({stream, in, array_bytes(plain)});
        EXPECT_EQ(defined(header, upper + "_BYTES"), static_cast<long>(streams.back().expected.size()))
            << name;
        return streams;
    }
    const bool two = std::find(c.command.begin(), c.command.end(), "--layer2") != c.command.end();
    for (const std::string layer : {"1", "2"}) {
        if (layer == "2" && !two) break;
        const std::string macro = upper + "_LAYER" + layer;
        const long number = scheme == compression::automatic ? defined(header, macro + "_COMPRESSION")
                                                             : defined(header, upper + "_COMPRESSION");
        const compression in =
            compression_of_number(static_cast<int>(number)).value_or(compression::automatic);
        if (scheme != compression::automatic) {
            EXPECT_EQ(in, scheme) << name;
        }
        const std::vector<std::uint8_t> stream = array_named(source, name + "_layer" + layer);
        EXPECT_EQ(defined(header, macro + "_COMPRESSED_BYTES"), static_cast<long>(stream.size())) << name;
        streams.push_back({stream, in, array_named(plain, std::string("plain_layer") + layer)});
    }
    return streams;
}

class compress_round_trip : public in_scratch_dir, public testing::WithParamInterface<round_trip_case> {};

TEST_P(compress_round_trip, decodes_to_the_uncompressed_output)
{
    const round_trip_case& c = GetParam();
    write_file("random.bmp", random_picture());
    write_file("photo.bmp", photo_picture());
    const bool screen = c.command.front() == "screen";
    const std::string plain_file = c.format == "c" ? "plain.c" : screen ? "plain.vram" : "plain.bin";
    std::vector<std::string> plain = c.command;
    plain.insert(plain.begin() + 1, {"-f", c.format, "-n", "plain", "-o", plain_file});
    const run_result plain_run = run(plain);
    ASSERT_EQ(plain_run.status, 0);
    const std::string plain_text = file_bytes(plain_file);
    ASSERT_FALSE(plain_text.empty());
    for (compression scheme : {compression::lz, compression::rle, compression::lzb, compression::automatic}) {
        const std::string name = "packed_" + std::string(compression_name(scheme));
        const std::string packed_file = name + (c.format == "c" ? ".c" : screen ? ".vram" : ".bin");
        std::vector<std::string> packed = c.command;
        packed.insert(packed.begin() + 1, {"-f", c.format, "-n", name, "--compress",
                                           std::string(compression_name(scheme)), "-o", packed_file});
        const run_result result = run(packed);
        ASSERT_EQ(result.status, 0) << name << result.err;
        // auto never takes a scheme that makes the bytes larger: no note
        // of its own, only what the plain run says of the picture (a
        // one-bit picture the menu's thresholds flatten).
        if (scheme == compression::automatic) {
            EXPECT_EQ(result.err, plain_run.err) << name;
        }
        for (const stream_of& s : streams_of(c, scheme, name, plain_text)) {
            ASSERT_FALSE(s.expected.empty()) << name;
            ASSERT_NE(s.scheme, compression::automatic) << name;
            if (scheme == compression::automatic) {
                // The smallest of the schemes, the bytes as they are unless smaller.
                EXPECT_LE(s.stream.size(), s.expected.size()) << name;
                for (compression other : {compression::lz, compression::rle, compression::lzb})
                    EXPECT_LE(s.stream.size(), compress_bytes(other, s.expected).size()) << name;
            }
            if (s.scheme == compression::none) {
                EXPECT_EQ(s.stream, s.expected) << name;
                continue;
            }
            const decoded in_c = decode_in_c(s.scheme, s.stream, s.expected.size());
            EXPECT_EQ(in_c.status, 0) << name;
            EXPECT_FALSE(in_c.overflowed) << name;
            EXPECT_EQ(in_c.bytes, s.expected) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(cases, compress_round_trip, testing::ValuesIn(round_trip_cases()),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
