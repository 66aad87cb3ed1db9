#include "cli/s1dpack.h"
#include "tests/test_support.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using stated_size = in_scratch_dir;

struct run_result {
    int status;
    std::string err;
};

run_result run(const std::vector<std::string>& args)
{
    write_file("stdin.bin", "");
    std::FILE* in = std::fopen("stdin.bin", "rb");
    std::FILE* out = std::fopen("stdout.txt", "w");
    std::ostringstream err;
    const int status = run_s1dpack(args, {in, out, err});
    std::fclose(in);
    std::fclose(out);
    return {status, err.str()};
}

std::string little_endian(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

std::string big_endian(std::uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
    return out;
}

// Headers of a 65535 x 2048 picture, 24-bit BMP and 8-bit RGBA PNG, and
// nothing of their pixels: decoding either ends in an error of the file.
std::string bmp_header_only()
{
    return "BM" + little_endian(54, 4) + little_endian(0, 4) + little_endian(54, 4) + little_endian(40, 4) +
           little_endian(65535, 4) + little_endian(2048, 4) + little_endian(1, 2) + little_endian(24, 2) +
           std::string(24, '\0');
}

std::string png_header_only()
{
    const std::string ihdr = big_endian(65535) + big_endian(2048) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1A\n", 8) + big_endian(13) + "IHDR" + ihdr + big_endian(0) +
           big_endian(0) + "IEND" + big_endian(0);
}

// A preview or a resize past the size limit is refused from the header's
// size, as a usage error before any decoding: the files hold no pixels, so
// a decoded picture would have been refused as damaged instead.
TEST_F(stated_size, previews_and_resizes_past_the_limit_are_refused_before_decoding)
{
    write_file("wide.bmp", bmp_header_only());
    write_file("wide.png", png_header_only());
    const std::string help = "\nHilfe: s1dpack --help\n";
    struct {
        const char* comment;
        std::vector<std::string> args;
        int status;
        std::string err;
    } const cases[] = {
        // 65535 x 16 and 2048 x 16 are past 65535 a side.
        {"BMP, preview 16 times",
         {"image", "--preview", "p.png", "--preview-scale", "16", "wide.bmp"},
         2,
         "s1dpack: wide.bmp: Vorschau waere zu gross" + help},
        {"PNG, preview 16 times",
         {"image", "--preview", "p.png", "--preview-scale", "16", "wide.png"},
         2,
         "s1dpack: wide.png: Vorschau waere zu gross" + help},
        // Twice the height at the same aspect ratio: 131070 x 4096.
        {"PNG, resize",
         {"image", "--resize", "x4096", "wide.png"},
         2,
         "s1dpack: wide.png: Ergebnis waere zu gross (131070 x 4096 Pixel; hoechstens 65535 x 65535 und "
         "134217728 Pixel insgesamt)" +
             help},
        // The preview is of the cropped picture, 256 x 1 times 16: it fits,
        // so the file is decoded, and found short.
        {"PNG, preview of a crop that fits",
         {"image", "--crop", "0,0,256,1", "--preview", "p.png", "--preview-scale", "16", "wide.png"},
         1,
         "s1dpack: wide.png: Datei ist beschaedigt oder unvollstaendig\n"},
        {"BMP, preview of a crop that fits",
         {"image", "--crop", "0,0,256,1", "--preview", "p.png", "--preview-scale", "16", "wide.bmp"},
         1,
         "s1dpack: wide.bmp: Datei endet vor dem Ende der Palette oder der Bilddaten\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        const run_result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(std::filesystem::exists("p.png"));
        EXPECT_FALSE(std::filesystem::exists("wide.c"));
    }
}

}  // namespace
