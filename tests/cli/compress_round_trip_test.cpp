// Every pixel mode, layout and output of s1dpack, compressed and decoded
// again by the firmware's decoders as the C compiler builds them: the bytes
// must be those that the same command writes without --compress.

#include "tests/bmp_builder.h"
#include "tests/cli/cli_fixtures.h"
#include "tests/compress/compress_fixtures.h"

#include <gtest/gtest.h>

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

std::vector<std::uint8_t> bytes_of(const std::string& text)
{
    return {text.begin(), text.end()};
}

/// The number a header defines as `name`, or -1.
long defined(const std::string& header, const std::string& name)
{
    std::smatch found;
    if (!std::regex_search(header, found, std::regex("#define " + name + " ([0-9]+)\\s"))) return -1;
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
    }
    return cases;
}

class compress_round_trip : public in_scratch_dir, public testing::WithParamInterface<round_trip_case> {};

TEST_P(compress_round_trip, decodes_to_the_uncompressed_output)
{
    const round_trip_case& c = GetParam();
    write_file("random.bmp", random_picture());
    write_file("photo.bmp", photo_picture());
    const std::string plain_file = c.format == "c" ? "plain.c" : "plain.bin";
    std::vector<std::string> plain = c.command;
    plain.insert(plain.begin() + 1, {"-f", c.format, "-n", "plain", "-o", plain_file});
    ASSERT_EQ(run(plain).status, 0);
    const std::vector<std::uint8_t> expected =
        c.format == "c" ? array_bytes(file_bytes("plain.c")) : bytes_of(file_bytes("plain.bin"));
    ASSERT_FALSE(expected.empty());
    for (compression scheme : {compression::lz, compression::rle}) {
        const std::string name(compression_name(scheme));
        const std::string packed_file = c.format == "c" ? name + ".c" : name + ".bin";
        std::vector<std::string> packed = c.command;
        packed.insert(packed.begin() + 1,
                      {"-f", c.format, "-n", name, "--compress", name, "-o", packed_file});
        ASSERT_EQ(run(packed).status, 0) << name;
        std::vector<std::uint8_t> stream;
        if (c.format == "c") {
            const std::string header = file_bytes(name + ".h");
            stream = array_bytes(file_bytes(packed_file));
            const std::string upper = name == "lz" ? "LZ" : "RLE";
            EXPECT_EQ(defined(header, upper + "_BYTES"), static_cast<long>(expected.size())) << name;
            EXPECT_EQ(defined(header, upper + "_COMPRESSED_BYTES"), static_cast<long>(stream.size())) << name;
            EXPECT_EQ(defined(header, upper + "_COMPRESSION"), compression_number(scheme)) << name;
        } else {
            stream = bytes_of(file_bytes(packed_file));
        }
        const decoded in_c = decode_in_c(scheme, stream, expected.size());
        EXPECT_EQ(in_c.status, 0) << name;
        EXPECT_FALSE(in_c.overflowed) << name;
        EXPECT_EQ(in_c.bytes, expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, compress_round_trip, testing::ValuesIn(round_trip_cases()),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
